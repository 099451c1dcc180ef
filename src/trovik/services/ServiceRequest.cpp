/*
 * Runs one blocking HTTP exchange and lets another thread break it off. perform() publishes its
 * local stream in openStream, connects, reads the body in chunks and withdraws the pointer again;
 * cancel() uses that pointer under the same lock. There is a single pointer, so one object can
 * serve one exchange at a time.
 */
#include "trovik/services/ServiceRequest.h"

#include "trovik/services/ServiceEndpoints.h"

namespace trovik
{
juce::String ServiceRequest::Response::getBodyText() const
{
    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int)body.getSize());
}

ServiceRequest::Response ServiceRequest::perform (const juce::String& url, const Options& options, const std::function<bool()>& stopRequested)
{
    Response response;
    // A refused URL gives the default response: not connected, status 0 and an empty body.
    if (!services::isPermittedServiceUrl (url))
        return response;

    const bool post = options.postBody.isNotEmpty();
    auto target = juce::URL (url);
    if (post)
        target = target.withPOSTData (options.postBody);

    juce::WebInputStream stream (target, post);
    stream.withExtraHeaders (options.extraHeaders)
        .withConnectionTimeout (options.timeoutMs)
        .withNumRedirectsToFollow (0);

    {
        // The stop request is checked under the lock that cancel() takes: either cancel() sees
        // this stream, or this sees the stop request that came before cancel().
        std::lock_guard<std::mutex> guard (streamLock);
        if (stopRequested())
            return response;
        openStream = &stream;
    }

    // Connecting blocks, so it happens outside the lock; otherwise cancel() would have to wait for
    // it.
    const bool opened = stream.connect (nullptr) && !stream.isError();
    response.status = stream.getStatusCode();
    response.connected = opened && response.status > 0 && !stopRequested();

    if (response.connected)
    {
        juce::MemoryOutputStream out (response.body, false);
        char buffer[8192];
        bool fits = true;

        while (!stream.isExhausted() && !stopRequested())
        {
            const auto got = stream.read (buffer, (int)sizeof (buffer));
            if (got <= 0)
                break;
            // Tested before writing, so the body never exceeds the cap: with 1044480 bytes held
            // and a cap of 1048576, a chunk of 8192 is dropped whole.
            if (out.getDataSize() + (size_t)got > options.maxResponseBytes)
            {
                fits = false;
                break;
            }
            out.write (buffer, (size_t)got);
        }

        // Trims the memory block to the bytes written, since the stream may have reserved more.
        out.flush();
        response.bodyComplete = fits && stream.isExhausted() && !stream.isError() && !stopRequested();
    }

    // The pointer must be cleared before the local stream is destroyed, or cancel() could reach a
    // dead object.
    std::lock_guard<std::mutex> guard (streamLock);
    openStream = nullptr;
    return response;
}

void ServiceRequest::cancel()
{
    std::lock_guard<std::mutex> guard (streamLock);
    if (openStream != nullptr)
        openStream->cancel();
}
} // namespace trovik
