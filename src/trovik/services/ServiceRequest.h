#pragma once

#include <JuceHeader.h>

#include <functional>
#include <mutex>

namespace trovik
{
/** One HTTP exchange with the maker's service, run on a worker thread, that another thread can
    abort at any moment: cancel() aborts the open connection instead of waiting for a time-out.
    Only permitted service URLs are contacted and no redirect is followed (it could lead away
    from https); response bodies are read up to a cap. */
class ServiceRequest
{
public:
    struct Options
    {
        juce::String postBody;     ///< sent as a POST when not empty, else the request is a GET
        juce::String extraHeaders; ///< header lines, each ended by "\r\n"
        int timeoutMs = 10000;
        size_t maxResponseBytes = 1024 * 1024;
    };

    struct Response
    {
        bool connected = false; ///< an HTTP answer arrived (false: refused, time-out, cancelled)
        int status = 0;
        juce::MemoryBlock body;
        bool bodyComplete = false; ///< the whole body arrived and fitted under the cap

        bool isSuccess() const noexcept { return connected && status >= 200 && status <= 299; }
        juce::String getBodyText() const;
    };

    /** Blocks until the exchange ends. stopRequested is asked before connecting and while
        reading; cancel() covers the time in between. */
    Response perform (const juce::String& url, const Options& options, const std::function<bool()>& stopRequested);

    /** Aborts the exchange in progress, if any. Any thread. */
    void cancel();

private:
    std::mutex streamLock;
    juce::WebInputStream* openStream = nullptr;
};
} // namespace trovik
