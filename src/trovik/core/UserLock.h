#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** A named lock that excludes other threads of this process and other processes of this user.
    Unlike juce::InterProcessLock (whose file sits in the world-writable /var/tmp) the lock file
    lives in the user's own folder, mode 0600, and is never followed through a link. */
class UserLock
{
public:
    /** lockFolder: the user's product folder that holds the lock file "<name>.lock". */
    UserLock (const juce::File& lockFolder, const juce::String& name);
    ~UserLock();

    /** Waits up to timeoutMs for the lock (-1 waits for ever) while another holder has it.
        Fails at once when the lock file cannot be created or locked. Not re-entrant. */
    bool enter (int timeoutMs = -1);
    void exit();

    bool isHeld() const noexcept { return fd >= 0; }
    juce::File getLockFile() const { return lockFile; }

    /** Holds the lock for a scope; check isLocked() before relying on it. */
    class ScopedHold
    {
    public:
        ScopedHold (UserLock& lockToHold, int timeoutMs = -1) : lock (lockToHold), locked (lock.enter (timeoutMs)) {}
        ~ScopedHold()
        {
            if (locked)
                lock.exit();
        }
        bool isLocked() const noexcept { return locked; }

    private:
        UserLock& lock;
        bool locked;
        JUCE_DECLARE_NON_COPYABLE (ScopedHold)
    };

private:
    enum class Attempt
    {
        locked,
        busy,
        impossible
    };
    Attempt tryLockFile();

    juce::File lockFile;
    std::timed_mutex& threadMutex;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (UserLock)
};
} // namespace trovik
