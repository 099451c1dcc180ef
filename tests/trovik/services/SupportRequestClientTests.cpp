/*
 * Tests the support client from payload to callback against a local HTTP server that can answer,
 * close or stall. A request is turned into JSON, posted from a worker thread, and its outcome is
 * handed to a callback once the message loop runs. The tests also fix the client's rules: one
 * request at a time, no callback after a cancel or destruction, and a readable message for every
 * failure tried here. The text helpers for addresses and host versions are checked without a
 * server.
 */
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "trovik/core/JsonText.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/services/SupportRequestClient.h"

#include <gtest/gtest.h>

#include <optional>

using vexla::test::LoopbackHttpServer;

namespace
{
constexpr const char* couldNotReach = "Could not reach TROVIK support. Check your connection and try again.";

// Padding, capitals and blank fields are mixed in on purpose, so a test can see which fields are
// trimmed, put in lower case, left out or passed on untouched.
trovik::SupportRequest makeRequest()
{
    trovik::SupportRequest request;
    request.replyEmail = " user@example.com ";
    request.message = "  The pattern stops after the second bar.  ";
    request.product = " Vexla ";
    request.productName = "Vexla";
    request.version = "1.3.8";
    request.platform = " Linux";
    request.format = "VST3 ";
    request.daw = "   ";
    request.dawVersion = " 7.1 ";
    request.projectJson = " ";
    return request;
}

struct SupportClientTest : ::testing::Test
{
    LoopbackHttpServer server;
    std::unique_ptr<trovik::SupportRequestClient> client =
        std::make_unique<trovik::SupportRequestClient> (trovik::SupportRequestClient::Config{server.url ("/api/plugin-support"), 3000});

    // An empty result means either that send refused the request or that no callback came within
    // ten seconds. The message loop has to run here because the callback is delivered through it.
    std::optional<trovik::SupportResponse> sendAndWait (const trovik::SupportRequest& request = makeRequest())
    {
        std::optional<trovik::SupportResponse> result;
        if (!client->send (request, [&result] (const trovik::SupportResponse& r)
                           { result = r; }))
            return std::nullopt;
        vexla::test::runMessageLoopUntil ([&]
                                          { return result.has_value(); },
                                          10000);
        return result;
    }
};
} // namespace

TEST (SupportRequestPayload, KeysInOrderTrimmedAndBlankOptionalsLeftOut)
{
    const auto text = trovik::SupportRequestClient::createPayloadJson (makeRequest());
    juce::var payload;
    ASSERT_TRUE (trovik::json::parse (text, payload).wasOk());

    juce::StringArray keys;
    for (const auto& property : payload.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    // "daw" is missing because it held only spaces; the order of the other keys is part of what is
    // checked.
    EXPECT_EQ (keys.joinIntoString (","), "schema,reply_email,message,product,product_name,version,platform,format,daw_version,project_json");

    EXPECT_EQ (payload["schema"], juce::var (1));
    EXPECT_EQ (payload["reply_email"], juce::var ("user@example.com"));
    EXPECT_EQ (payload["message"], juce::var ("The pattern stops after the second bar."));
    EXPECT_EQ (payload["product"], juce::var ("vexla"));
    EXPECT_EQ (payload["platform"], juce::var ("linux"));
    EXPECT_EQ (payload["format"], juce::var ("vst3"));
    EXPECT_EQ (payload["daw_version"], juce::var ("7.1"));
    // The project text is passed on exactly as given, even a single space, so trimming it or
    // refusing a blank one is up to the caller.
    EXPECT_EQ (payload["project_json"], juce::var (" "));
    // Shows that the JSON is written over several lines with CRLF endings, not packed into one.
    EXPECT_TRUE (text.contains ("\r\n"));
}

TEST_F (SupportClientTest, AnswersMapToOutcomesAndMessages)
{
    struct Case
    {
        int status;
        const char* body;
        bool ok;
        const char* message;
        const char* requestId;
    };
    // Success takes both a 2xx status and a boolean true in "ok": the string "true" fails, and so
    // does a 400 that says true. A server message is trimmed and replaces the default text, as
    // with the 429 that says "Slow down.". A numeric requestId becomes the text "42". A body that
    // is not an object counts as having no fields.
    const Case cases[]{
        {201, R"({"ok": true, "requestId": "  R-17  "})", true, "Message sent.", "R-17"},
        {201, R"({"ok": true, "message": " Thanks, we will answer soon. "})", true, "Thanks, we will answer soon.", ""},
        {200, "not json", false, "The support request could not be sent.", ""},
        {200, R"({"ok": "true"})", false, "The support request could not be sent.", ""},
        {200, R"({"requestId": 42})", false, "The support request could not be sent.", "42"},
        {400, R"({"ok": true})", false, "The support request could not be sent.", ""},
        {429, "{}", false, "Too many support requests. Please wait a minute and try again.", ""},
        {429, R"({"message": "Slow down."})", false, "Slow down.", ""},
        {503, R"({"ok": true})", false, "TROVIK support is temporarily unavailable. Please try again.", ""},
        {500, R"([{"message": "array"}])", false, "TROVIK support is temporarily unavailable. Please try again.", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.status) + " " + c.body);
        server.setReply (c.status, c.body);
        const auto response = sendAndWait();
        ASSERT_TRUE (response.has_value());
        EXPECT_EQ (response->ok, c.ok);
        EXPECT_EQ (response->status, c.status);
        EXPECT_EQ (response->message, c.message);
        EXPECT_EQ (response->requestId, c.requestId);
    }

    const auto requests = server.getRequests();
    // One recorded request for each case also shows that the client does not retry after a 429 or
    // a 5xx.
    ASSERT_EQ (requests.size(), std::size (cases));
    const auto& first = requests.front();
    EXPECT_EQ (first.method, "POST");
    EXPECT_EQ (first.path, "/api/plugin-support");
    EXPECT_EQ (first.header ("Accept"), "application/json");
    EXPECT_EQ (first.header ("Content-Type"), "application/json");
    EXPECT_EQ (first.header ("X-Trovik-Client"), "plugin-support/1");
    // The body on the wire equals the generated payload, so the payload test above holds for real
    // requests too.
    EXPECT_EQ (first.body, trovik::SupportRequestClient::createPayloadJson (makeRequest()));
}

TEST_F (SupportClientTest, NoAnswerMeansCouldNotReach)
{
    // The server takes the request and hangs up without an answer, so there is no HTTP status to
    // report and it stays 0.
    server.setReply ({200, "", LoopbackHttpServer::Reply::Action::close});
    auto response = sendAndWait();
    ASSERT_TRUE (response.has_value());
    EXPECT_FALSE (response->ok);
    EXPECT_EQ (response->status, 0);
    EXPECT_EQ (response->message, couldNotReach);

    // No service, a plain-http host, a closed port: never reached, nothing sent.
    for (const auto& endpoint : {juce::String(), juce::String ("http://service.example/api/plugin-support"), juce::String ("http://127.0.0.1:1/api")})
    {
        client = std::make_unique<trovik::SupportRequestClient> (trovik::SupportRequestClient::Config{endpoint, 3000});
        response = sendAndWait();
        ASSERT_TRUE (response.has_value()) << endpoint;
        EXPECT_EQ (response->message, couldNotReach);
    }
    // The one request is from the hang-up above; none of the three endpoints in the loop led to
    // another.
    EXPECT_EQ (server.getRequests().size(), 1u);

    // A client built without a config is tried only where the build has no service address, so the
    // test never posts to a real service.
    if (trovik::services::getServiceBaseUrl().isEmpty())
    {
        client = std::make_unique<trovik::SupportRequestClient>();
        response = sendAndWait();
        ASSERT_TRUE (response.has_value());
        EXPECT_EQ (response->message, couldNotReach);
    }
}

TEST_F (SupportClientTest, OneRequestAtATime)
{
    server.setReply ({200, "", LoopbackHttpServer::Reply::Action::stall});
    int firstCalls = 0, secondCalls = 0;
    ASSERT_TRUE (client->send (makeRequest(), [&] (const trovik::SupportResponse&)
                               { ++firstCalls; }));
    // Waiting until the server holds the request makes sure that the client is busy when the next
    // sends are tried.
    ASSERT_TRUE (server.waitForRequests (1, 5000));

    // A refused send returns false and drops its callback; it is not queued, which is why
    // secondCalls stays 0 after the first request has finished.
    EXPECT_FALSE (client->send (makeRequest(), [&] (const trovik::SupportResponse&)
                                { ++secondCalls; }));
    EXPECT_FALSE (client->send (makeRequest(), nullptr));

    // The success reply is set before the stall is released, so it is in place for the send at the
    // end.
    server.setReply (201, R"({"ok": true})");
    server.releaseStalls();
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return firstCalls == 1; },
                                                   10000));
    EXPECT_EQ (secondCalls, 0);

    // Once the first callback has run, the same client accepts a new request.
    const auto response = sendAndWait();
    ASSERT_TRUE (response.has_value());
    EXPECT_TRUE (response->ok);
}

TEST_F (SupportClientTest, CancelledOrDestroyedWhileTheServerStallsEndsPromptlyWithoutAResponse)
{
    server.setReply ({200, "", LoopbackHttpServer::Reply::Action::stall});
    int calls = 0;
    ASSERT_TRUE (client->send (makeRequest(), [&] (const trovik::SupportResponse&)
                               { ++calls; }));
    ASSERT_TRUE (server.waitForRequests (1, 5000));

    client->cancel();
    // The thread has to end although the server is still stalling. The wait also matters for the
    // next send, which would be refused while the old thread was running.
    EXPECT_TRUE (client->waitForThreadToExit (2000));

    ASSERT_TRUE (client->send (makeRequest(), [&] (const trovik::SupportResponse&)
                               { ++calls; }));
    server.releaseStalls();
    // The second request has reached the server before the client is destroyed, so destruction
    // meets a request that was really sent.
    ASSERT_TRUE (server.waitForRequests (2, 5000));
    const auto start = juce::Time::getMillisecondCounter();
    client.reset();
    // The counter is unsigned, so the difference stays right even if it wraps between the two
    // readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);

    // The condition is never true, so the loop runs for the full 200 ms and gives a late callback
    // the chance to show itself.
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      200);
    EXPECT_EQ (calls, 0);
}

TEST (SupportRequestClientText, HostVersionsAreSanitised)
{
    // Characters before the first letter or digit are dropped, which is why the opening bracket
    // goes while the closing one stays. Quotes, angle brackets and non-ASCII letters are removed
    // anywhere, and the result is cut to 32 characters. Nothing but punctuation leaves an empty
    // string.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"(12.0.1 build 5)", "12.0.1 build 5)"},
        {"  -_.v11 \"beta\" <x>", "v11 beta x"},
        {"++--..", ""},
        {juce::String::repeatedString ("1", 40), juce::String::repeatedString ("1", 32)},
        {juce::String::fromUTF8 ("12\xc3\xa9.3"), "12.3"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (trovik::SupportRequestClient::sanitiseHostVersion (input), expected) << input;

    EXPECT_EQ (trovik::SupportRequestClient::getPlatformName(), "linux");
}

TEST (SupportRequestClientText, ReplyAddressesNeedAnAtAfterTheFirstCharacterAndADotAfterIt)
{
    for (auto* good : {"a@b.co", " user@example.com ", "first.last@mail.example.org"})
        EXPECT_TRUE (trovik::SupportRequestClient::isValidReplyEmail (good)) << good;
    // In "a.b@c" the only dot stands before the @, so it does not count.
    for (auto* bad : {"@example.com", "user@.com", "user@example", "user@example.com.", "user.example.com", "", "a.b@c"})
        EXPECT_FALSE (trovik::SupportRequestClient::isValidReplyEmail (bad)) << bad;
}
