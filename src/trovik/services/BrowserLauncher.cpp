#include "trovik/services/BrowserLauncher.h"

#include "trovik/services/ServiceEndpoints.h"

#include <cerrno>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trovik::services
{
namespace
{
void closeInheritedDescriptors()
{
#ifdef SYS_close_range
    if (::syscall (SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    for (int fd = 3; fd < 1024; ++fd)
        ::close (fd);
}

/** Runs xdg-open with the one argument, detached; true when it could be started. */
bool runOpener (const juce::String& target)
{
    // Everything the child needs is prepared before fork: in a multi-threaded host the child
    // may only call async-signal-safe functions.
    std::string opener = "xdg-open";
    std::string argument = target.toStdString();
    char* arguments[] = {opener.data(), argument.data(), nullptr};

    // Two forks: the opener is adopted by init, so no zombie is left in the host's process.
    const pid_t child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        if (::fork() == 0)
        {
            ::setsid();
            closeInheritedDescriptors();
            ::execvp (arguments[0], arguments);
            ::_exit (127);
        }
        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

bool openInBrowser (const juce::String& url)
{
    return isSafeHttpsUrl (url) && runOpener (url);
}

bool openFolder (const juce::File& folder)
{
    // An absolute path cannot be mistaken for an option of the opener.
    return folder.isDirectory() && folder.getFullPathName().startsWithChar ('/') && runOpener (folder.getFullPathName());
}
} // namespace trovik::services
