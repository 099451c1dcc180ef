/*
 * Runs the server on one background thread, which accepts a connection, reads the request, records
 * it and then answers, stalls or closes as the current reply says. Test threads share the reply
 * and the request list with it under a mutex, and steer stalls through two atomics. A reply has to
 * be set before the request it is meant for has been read.
 */
#include "support/LoopbackHttpServer.h"

namespace vexla::test
{
namespace
{
constexpr int pollMs = 10;
constexpr int readTimeoutMs = 5000;
constexpr int maximumRequestBytes = 8 * 1024 * 1024;

bool writeAll (juce::StreamingSocket& socket, const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    const auto size = (int)std::strlen (data);
    return socket.write (data, size) == size;
}
} // namespace

juce::String LoopbackHttpServer::Request::header (const juce::String& name) const
{
    for (const auto& line : headerLines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

LoopbackHttpServer::LoopbackHttpServer (const juce::String& addressToUse)
    : juce::Thread ("LoopbackHttpServer"),
      address (addressToUse)
{
    // Port 0 lets the system pick a free port. If binding fails, port stays 0, isListening() is
    // false and no thread starts.
    if (listener.createListener (0, address))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The exit flag also ends a stall, so the unlimited wait needs no releaseStalls(). The
    // listener is closed last because the thread uses it until it ends.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    listener.close();
}

juce::String LoopbackHttpServer::url (const juce::String& path) const
{
    return "http://" + address + ":" + juce::String (port) + path;
}

void LoopbackHttpServer::setReply (Reply newReply)
{
    std::lock_guard<std::mutex> guard (lock);
    reply = std::move (newReply);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return requests;
}

bool LoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    // The count is checked before the clock, so requests already there succeed even with a timeout
    // of 0. They are recorded before the reply is sent, so the client may still be waiting for it.
    while (getRequests().size() < count)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (pollMs);
    }
    return true;
}

void LoopbackHttpServer::run()
{
    while (!threadShouldExit())
    {
        // The short wait lets the loop notice the exit flag when no client connects.
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection != nullptr)
            serve (*connection);
    }
}

void LoopbackHttpServer::serve (juce::StreamingSocket& connection)
{
    Request request;
    if (!readRequest (connection, request))
        return;

    // Recording and copying the reply share one lock, which is released before any writing or
    // stalling, so tests can call setReply and getRequests during a stall.
    Reply current;
    {
        std::lock_guard<std::mutex> guard (lock);
        requests.push_back (request);
        current = reply;
    }

    switch (current.action)
    {
        case Reply::Action::close:
            break;
        case Reply::Action::stall:
            holdUntilReleased();
            break;
        case Reply::Action::answer:
        {
            juce::String head;
            head << "HTTP/1.1 " << current.status << " Scripted\r\n"
                 << "Content-Type: application/json\r\n"
                 << "Content-Length: " << (int)current.body.getNumBytesAsUTF8() << "\r\n"
                 << "Connection: close\r\n\r\n";
            writeAll (connection, head + current.body);
            break;
        }
    }
    connection.close();
}

bool LoopbackHttpServer::readRequest (juce::StreamingSocket& connection, Request& request)
{
    juce::MemoryBlock received;
    auto readSome = [&]
    {
        if (connection.waitUntilReady (true, readTimeoutMs) != 1)
            return false;
        char buffer[4096];
        const int got = connection.read (buffer, (int)sizeof (buffer), false);
        if (got <= 0 || (int)received.getSize() + got > maximumRequestBytes)
            return false;
        received.append (buffer, (size_t)got);
        return true;
    };
    auto text = [&]
    { return juce::String::fromUTF8 (static_cast<const char*> (received.getData()), (int)received.getSize()); };

    while (!text().contains ("\r\n\r\n"))
        if (!readSome())
            return false;

    const auto head = text().upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    // Both characters are separators, so each CR LF pair leaves an empty string, which is removed
    // next.
    auto lines = juce::StringArray::fromTokens (head, "\r\n", {});
    lines.removeEmptyStrings();
    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
    request.method = requestLine[0];
    request.path = requestLine[1];
    lines.remove (0);
    request.headerLines = lines;

    // The 4 is the blank line's CR LF CR LF, which head leaves out: after "GET / HTTP/1.1" (14
    // bytes) the body starts at byte 18.
    const auto headBytes = (size_t)head.getNumBytesAsUTF8() + 4;
    const auto contentLength = (size_t)request.header ("Content-Length").getLargeIntValue();

    // Such a client holds its body back until it gets this interim answer, so it must go out
    // before the body is read.
    if (request.header ("Expect").equalsIgnoreCase ("100-continue"))
        writeAll (connection, "HTTP/1.1 100 Continue\r\n\r\n");

    // Part of the body may have arrived with the head, so the total is counted from the first
    // byte.
    while (received.getSize() < headBytes + contentLength)
        if (!readSome())
            return false;

    request.body = juce::String::fromUTF8 (static_cast<const char*> (received.getData()) + headBytes, (int)contentLength);
    return true;
}

void LoopbackHttpServer::holdUntilReleased()
{
    // The count is read before stalling turns true, so a release by a test that has seen
    // isStalling() is not missed, while earlier releases do not end this stall.
    const int releasesAtStart = stallReleases;
    stalling = true;
    while (!threadShouldExit() && stallReleases == releasesAtStart)
        juce::Thread::sleep (pollMs);
    stalling = false;
}
} // namespace vexla::test
