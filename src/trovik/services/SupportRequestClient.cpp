/*
 * Posts a support request as JSON from a worker thread and turns the answer into a message for the
 * user. send claims the busy flag, parks the request and its callback under the lock and starts
 * the thread; run builds the payload, performs the POST and reads the reply; complete passes the
 * outcome to the message thread. The busy flag stays set until run returns, which keeps requests
 * from overlapping. A cancelled run ends without calling complete.
 */
#include "trovik/services/SupportRequestClient.h"

#include "trovik/core/JsonText.h"
#include "trovik/services/ServiceEndpoints.h"

namespace trovik
{
namespace
{
constexpr const char* couldNotReachText = "Could not reach TROVIK support. Check your connection and try again.";
constexpr const char* rateLimitedText = "Too many support requests. Please wait a minute and try again.";
constexpr const char* sentText = "Message sent.";
constexpr const char* notSentText = "The support request could not be sent.";
constexpr const char* unavailableText = "TROVIK support is temporarily unavailable. Please try again.";

constexpr size_t maximumAnswerBytes = 1024 * 1024;

// Used when the server supplies no message of its own. 429 and 5xx are tested first, so ok decides
// just the rest: 404 gives notSentText, and so does a 200 whose body does not confirm success.
juce::String fallbackText (int status, bool ok)
{
    if (status == 429)
        return rateLimitedText;
    if (status >= 500)
        return unavailableText;
    return ok ? sentText : notSentText;
}
} // namespace

SupportRequestClient::SupportRequestClient()
    : SupportRequestClient (Config{services::getSupportEndpointUrl(), 10000})
{
}

SupportRequestClient::SupportRequestClient (Config config)
    : juce::Thread ("TrovikSupportRequest"),
      endpointUrl (std::move (config.endpointUrl)),
      timeoutMs (config.timeoutMs)
{
}

SupportRequestClient::~SupportRequestClient()
{
    // Joined, never killed: the cancelled connection makes the worker return promptly.
    cancel();
    waitForThreadToExit (-1);
}

bool SupportRequestClient::send (SupportRequest requestToSend, Completion onComplete)
{
    // The null check comes first so that a refused call leaves busy alone. The exchange tests and
    // claims in one step, so two callers cannot both get past it.
    if (onComplete == nullptr || busy.exchange (true))
        return false;

    // A worker that has delivered its response may still be ending: let it end, so that this
    // request is not refused for the last moments of the previous one.
    if (isThreadRunning() && !waitForThreadToExit (1000))
    {
        busy = false;
        return false;
    }

    {
        const juce::ScopedLock guard (lock);
        pendingRequest = std::move (requestToSend);
        pendingCompletion = std::move (onComplete);
    }

    if (startThread())
        return true;

    // No run will follow to clear busy or take the callback, so both are undone here; otherwise
    // later sends would be refused.
    const juce::ScopedLock guard (lock);
    pendingCompletion = nullptr;
    busy = false;
    return false;
}

void SupportRequestClient::cancel()
{
    // The exit flag goes up before the connection is cancelled, so that run already sees it when
    // perform returns and does not report a connection failure.
    signalThreadShouldExit();
    request.cancel();
}

void SupportRequestClient::run()
{
    // Declared first so that busy is cleared last, on each way out of run.
    const juce::ScopeGuard endOfRun{[this]
                                    { busy = false; }};

    SupportRequest toSend;
    {
        const juce::ScopedLock guard (lock);
        toSend = pendingRequest;
    }

    ServiceRequest::Options options;
    options.postBody = createPayloadJson (toSend);
    options.extraHeaders = "Accept: application/json\r\nContent-Type: application/json\r\nX-Trovik-Client: plugin-support/1\r\n";
    options.timeoutMs = timeoutMs;
    options.maxResponseBytes = maximumAnswerBytes;

    const auto answer = request.perform (endpointUrl, options, [this]
                                         { return threadShouldExit(); });
    if (threadShouldExit())
        return;

    if (!answer.connected)
    {
        complete ({false, answer.status, couldNotReachText, {}});
        return;
    }

    juce::var body;
    // A cut-off or unparsable body becomes a void var, from which the lookups below read their
    // defaults: ok is false and the texts are empty.
    if (!answer.bodyComplete || json::parse (answer.getBodyText(), body).failed())
        body = juce::var();

    const bool isObject = body.getDynamicObject() != nullptr;
    const auto okValue = body.getProperty ("ok", {});
    // Success needs both a success status and a JSON boolean true; an "ok" of 1 or of "true" as
    // text does not count.
    const bool ok = answer.isSuccess() && okValue.isBool() && (bool)okValue;
    const auto serverMessage = isObject ? body.getProperty ("message", {}).toString().trim() : juce::String();

    SupportResponse response;
    response.ok = ok;
    response.status = answer.status;
    response.message = serverMessage.isNotEmpty() ? serverMessage : fallbackText (answer.status, ok);
    response.requestId = body.getProperty ("requestId", {}).toString().trim();
    complete (std::move (response));
}

void SupportRequestClient::complete (SupportResponse response)
{
    Completion completion;
    {
        const juce::ScopedLock guard (lock);
        // Swapping the callback out means it is handed over at most once. The lambda below holds
        // copies and not the client, so it can still run after the client is gone.
        std::swap (completion, pendingCompletion);
    }

    if (completion != nullptr)
        juce::MessageManager::callAsync ([completion, response]
                                         { completion (response); });
}

juce::String SupportRequestClient::createPayloadJson (const SupportRequest& request)
{
    auto* payload = new juce::DynamicObject();
    const juce::var root (payload);
    auto addTrimmedIfPresent = [payload] (const char* key, const juce::String& value)
    {
        if (value.trim().isNotEmpty())
            payload->setProperty (key, value.trim());
    };

    payload->setProperty ("schema", 1);
    payload->setProperty ("reply_email", request.replyEmail.trim());
    payload->setProperty ("message", request.message.trim());
    payload->setProperty ("product", request.product.trim().toLowerCase());
    payload->setProperty ("product_name", request.productName.trim());
    payload->setProperty ("version", request.version.trim());
    payload->setProperty ("platform", request.platform.trim().toLowerCase());
    payload->setProperty ("format", request.format.trim().toLowerCase());
    addTrimmedIfPresent ("daw", request.daw);
    addTrimmedIfPresent ("daw_version", request.dawVersion);
    // Sent as a string holding JSON text, not as a nested object, and left untrimmed.
    if (request.projectJson.isNotEmpty())
        payload->setProperty ("project_json", request.projectJson);

    return json::toText (root, json::Layout::multiLine);
}

// Drops characters outside the list, then leading punctuation, then cuts to 32 characters: "(12.1)
// Suite/64" becomes "12.1) Suite64". The last trim removes a space that the cut may leave at the
// end.
juce::String SupportRequestClient::sanitiseHostVersion (const juce::String& version)
{
    return version.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._()+-")
        .trim()
        .trimCharactersAtStart ("._()+-")
        .substring (0, 32)
        .trim();
}

juce::String SupportRequestClient::getHostApplicationVersion()
{
    // Linux hosts publish no version that a plug-in can read; the request then has no
    // "daw_version".
    return sanitiseHostVersion ({});
}

juce::String SupportRequestClient::getPlatformName() { return "linux"; }

bool SupportRequestClient::isValidReplyEmail (const juce::String& address)
{
    const auto text = address.trim();
    const int at = text.indexOfChar ('@');
    const int lastDot = text.lastIndexOfChar ('.');
    return at > 0 && lastDot > at + 1 && !text.endsWithChar ('.');
}
} // namespace trovik
