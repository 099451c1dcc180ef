#include "trovik/core/UserLock.h"

#include "trovik/core/SafeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace trovik
{
namespace
{
// fcntl locks belong to the process, so threads of one process are excluded by a mutex per
// lock file. The map only grows: a mutex must outlive every UserLock that refers to it.
std::timed_mutex& mutexFor (const juce::String& path)
{
    static std::mutex mapGuard;
    static std::map<juce::String, std::unique_ptr<std::timed_mutex>> mutexes;

    std::lock_guard<std::mutex> guard (mapGuard);
    auto& slot = mutexes[path];
    if (slot == nullptr)
        slot = std::make_unique<std::timed_mutex>();
    return *slot;
}
} // namespace

UserLock::UserLock (const juce::File& lockFolder, const juce::String& name)
    : lockFile (lockFolder.getChildFile (name + ".lock")),
      threadMutex (mutexFor (lockFile.getFullPathName()))
{
}

UserLock::~UserLock()
{
    if (isHeld())
        exit();
}

UserLock::Attempt UserLock::tryLockFile()
{
    if (! files::createPrivateFolder (lockFile.getParentDirectory()).wasOk())
        return Attempt::impossible;

    const int handle = ::open (lockFile.getFullPathName().toRawUTF8(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, (mode_t) files::privateFileMode);
    if (handle < 0)
        return errno == EINTR ? Attempt::busy : Attempt::impossible;

    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;

    if (::fcntl (handle, F_SETLK, &request) == 0)
    {
        fd = handle;
        return Attempt::locked;
    }

    const bool heldElsewhere = errno == EACCES || errno == EAGAIN || errno == EINTR;
    ::close (handle);
    return heldElsewhere ? Attempt::busy : Attempt::impossible;
}

bool UserLock::enter (int timeoutMs)
{
    jassert (! isHeld());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto remaining = [&] { return timeoutMs - (int) (juce::Time::getMillisecondCounterHiRes() - start); };

    if (timeoutMs < 0)
        threadMutex.lock();
    else if (! threadMutex.try_lock_for (std::chrono::milliseconds (juce::jmax (0, timeoutMs))))
        return false;

    for (;;)
    {
        // A lock file that cannot be created or locked at all will not become possible by
        // waiting: fail now instead of waiting for ever.
        const auto attempt = tryLockFile();
        if (attempt == Attempt::locked)
            return true;

        if (attempt == Attempt::impossible || (timeoutMs >= 0 && remaining() <= 0))
        {
            threadMutex.unlock();
            return false;
        }

        juce::Thread::sleep (timeoutMs < 0 ? 10 : juce::jlimit (1, 10, remaining()));
    }
}

void UserLock::exit()
{
    if (! isHeld())
        return;

    struct flock request {};
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    ::fcntl (fd, F_SETLK, &request);
    ::close (fd);
    fd = -1;
    threadMutex.unlock();
}
} // namespace trovik
