#pragma once

#include "trovik/services/ServiceRequest.h"

#include <JuceHeader.h>

#include <atomic>
#include <functional>

namespace trovik
{
/** What a support request sends; the support dialog fills it. */
struct SupportRequest
{
    juce::String replyEmail;
    juce::String message;
    juce::String product;
    juce::String productName;
    juce::String version;
    juce::String platform;
    juce::String format;
    juce::String daw;
    juce::String dawVersion;
    juce::String projectJson; ///< empty when no project is attached
};

/** The outcome of a support request, with a message for the user. */
struct SupportResponse
{
    bool ok = false;
    int status = 0; ///< HTTP status, 0 when no answer arrived
    juce::String message;
    juce::String requestId;
};

/** Sends one support request at a time to the maker's support endpoint on a worker thread and
    hands the outcome to the message thread. Nothing is stored and nothing is retried. */
class SupportRequestClient : public juce::Thread
{
public:
    struct Config
    {
        juce::String endpointUrl;
        int timeoutMs = 10000;
    };

    using Completion = std::function<void (const SupportResponse&)>;

    /** The maker's support endpoint (empty when the build names no service) and 10 s. */
    SupportRequestClient();
    explicit SupportRequestClient (Config config);

    /** Aborts a request in progress and waits for the worker to end. */
    ~SupportRequestClient() override;

    /** Starts the request; false while a request is still running or when onComplete is empty.
        onComplete is called on the message thread, unless the request is cancelled. */
    bool send (SupportRequest request, Completion onComplete);

    /** Aborts the running request without waiting; it ends without a response. */
    void cancel();

    static juce::String createPayloadJson (const SupportRequest& request);
    static juce::String sanitiseHostVersion (const juce::String& version);
    static juce::String getHostApplicationVersion();
    static juce::String getPlatformName();

    /** A plausible reply address (trimmed): an "@" after its first character, a "." after the
        "@" with at least one character between them, and no "." at its end. */
    static bool isValidReplyEmail (const juce::String& address);

private:
    void run() override;
    void complete (SupportResponse response);

    const juce::String endpointUrl;
    const int timeoutMs;
    juce::CriticalSection lock;
    SupportRequest pendingRequest;
    Completion pendingCompletion;
    std::atomic<bool> busy{false}; ///< from send until the worker's run has returned
    ServiceRequest request;

    JUCE_DECLARE_NON_COPYABLE (SupportRequestClient)
};
} // namespace trovik
