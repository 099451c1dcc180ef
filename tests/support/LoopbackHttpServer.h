#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vexla::test
{
/** A small HTTP/1.1 server on a loopback address inside the test process. It records every
    request and answers with a scripted reply: a status and body, a stall (the connection is
    held open without an answer until released), or an immediate close. One connection at a
    time. */
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method;
        juce::String path;
        juce::StringArray headerLines; ///< as received, without the request line
        juce::String body;

        /** The value of the first header with this name (any case), trimmed. */
        juce::String header (const juce::String& name) const;
    };

    struct Reply
    {
        enum class Action
        {
            answer,
            stall,
            close
        };

        int status = 200;
        juce::String body;
        Action action = Action::answer;
    };

    explicit LoopbackHttpServer (const juce::String& address = "127.0.0.1");
    ~LoopbackHttpServer() override;

    bool isListening() const noexcept { return port > 0; }

    /** "http://<address>:<port>" followed by path. */
    juce::String url (const juce::String& path) const;

    /** The reply for every following request. */
    void setReply (Reply reply);
    void setReply (int status, const juce::String& body) { setReply (Reply{status, body, Reply::Action::answer}); }

    std::vector<Request> getRequests() const;

    /** Waits until at least count requests have arrived. */
    bool waitForRequests (size_t count, int timeoutMs) const;

    /** True while a stalled connection is being held open. */
    bool isStalling() const noexcept { return stalling; }

    /** Closes the stalled connections. */
    void releaseStalls() { ++stallReleases; }

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    bool readRequest (juce::StreamingSocket& connection, Request& request);
    void holdUntilReleased();

    juce::String address;
    juce::StreamingSocket listener;
    int port = 0;

    mutable std::mutex lock;
    Reply reply;
    std::vector<Request> requests;
    std::atomic<bool> stalling{false};
    std::atomic<int> stallReleases{0};
};
} // namespace vexla::test
