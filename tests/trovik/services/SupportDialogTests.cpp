/*
 * Runs the support dialog against a local HTTP server and checks what the user sees next to what
 * is actually sent. The fixture opens the dialog inside a parent component; a test then fills the
 * fields, calls sendRequest and runs the message loop until the worker thread has finished and its
 * result has reached the dialog. Refused input is checked at once, since validation answers before
 * anything is sent. Payloads are read back from the server's recorded requests.
 */
#include "SupportDialogTestAccess.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using trovik::SupportDialog;
using vexla::test::LoopbackHttpServer;
using Access = trovik::SupportDialogTestAccess;

constexpr const char* invalidEmail = "Enter a valid reply email.";

struct SupportDialogTest : ::testing::Test
{
    // Declared before the dialog, and so destroyed after it: the server and the parent component
    // outlive the dialog that uses them.
    LoopbackHttpServer server;
    juce::String dawName = "Bitwig Studio";
    juce::Component editor;
    std::unique_ptr<SupportDialog> dialog;
    int closes = 0;

    SupportDialogTest()
    {
        // The default answer is a success; tests that need a failure or a stalled server replace
        // it before sending.
        server.setReply (201, R"({"ok": true, "requestId": "R-42"})");
        // The host name comes through a callback that reads dawName when called, so a test can
        // change it after the dialog has been built.
        SupportDialog::Config config{"vexla", "Vexla", "1.3.8", "vst3", "Include current project JSON",
                                     server.url ("/api/plugin-support"), [this]
                                     { return dawName; }};
        dialog = std::make_unique<SupportDialog> (config);
        dialog->onClosed = [this]
        { ++closes; };
        editor.setSize (960, 518);
        editor.addChildComponent (*dialog);
        dialog->setBounds (editor.getLocalBounds());
        dialog->open ("  user@example.com ");
    }

    void fill (const juce::String& email, const juce::String& text)
    {
        Access::email (*dialog).setText (email);
        Access::message (*dialog).setText (text);
    }

    // Both conditions are needed: the thread may have ended while its result still waits in the
    // message queue, and then the status has not changed yet. Returns false if that takes more
    // than ten seconds.
    bool waitUntilIdle()
    {
        return vexla::test::runMessageLoopUntil ([this]
                                                 { return !Access::sending (*dialog) && Access::status (*dialog) != "Sending securely..."; },
                                                 10000);
    }

    // With no recorded request this is a void var, whose properties read as void too, so a
    // comparison fails instead of crashing.
    juce::var lastPayload() const
    {
        const auto requests = server.getRequests();
        return requests.empty() ? juce::var() : juce::JSON::parse (requests.back().body);
    }
};
} // namespace

TEST_F (SupportDialogTest, OpenStartsFreshWithTheTrimmedAddress)
{
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (Access::email (*dialog).getText(), "user@example.com");
    // The card is centred in the 960 by 518 parent: (960 - 520) / 2 = 220 and (518 - 314) / 2 =
    // 102.
    EXPECT_EQ (dialog->getDialogBounds(), juce::Rectangle<int> (220, 102, 520, 314));
    // The content is 520 less 16 on each side, 488 wide, and the button is flush with its right
    // edge: x is 608 and y is 380. Cancel then ends at 600, eight pixels to the left.
    EXPECT_EQ (Access::send (*dialog).getBounds(), juce::Rectangle<int> (220 + 16 + 488 - 116, 102 + 314 - 42 + 6, 116, 30));
    EXPECT_EQ (Access::cancel (*dialog).getRight(), Access::send (*dialog).getX() - 8);
    EXPECT_EQ (Access::cancel (*dialog).getWidth(), 76);
}

TEST_F (SupportDialogTest, BadAddressesAreRefusedWithTheFocusInTheField)
{
    // Each address breaks the rule in one way: nothing before the @, a dot directly after it, no
    // dot after it, a dot at the very end, no @, and no text.
    for (const auto* address : {"@a.b", "a@.b", "a@b", "a@b.", "ab.cd", ""})
    {
        SCOPED_TRACE (address);
        fill (address, "The pattern stops after bar two.");
        dialog->sendRequest();
        EXPECT_EQ (Access::status (*dialog), invalidEmail);
        EXPECT_TRUE (Access::statusIsError (*dialog));
        EXPECT_FALSE (Access::sending (*dialog));
    }
    // The bad addresses were stopped in the dialog, so the server saw no request from the loop.
    EXPECT_TRUE (server.getRequests().empty());

    fill (" a@b.co ", "The pattern stops after bar two.");
    dialog->sendRequest();
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (lastPayload()["reply_email"], juce::var ("a@b.co"));
}

TEST_F (SupportDialogTest, TheDescriptionNeedsTenCharacters)
{
    // The length is counted after trimming: this text has 13 characters with its spaces but only 9
    // without, one too few.
    fill ("a@b.co", "  123456789  ");
    dialog->sendRequest();
    EXPECT_EQ (Access::status (*dialog), "Describe the issue in at least 10 characters.");
    EXPECT_TRUE (server.getRequests().empty());

    fill ("a@b.co", "  1234567890  ");
    dialog->sendRequest();
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (lastPayload()["message"], juce::var ("1234567890"));
}

TEST_F (SupportDialogTest, AnAttachedProjectMustBeCaptured)
{
    fill ("a@b.co", "The pattern stops after bar two.");
    Access::attach (*dialog).setToggleState (true, juce::dontSendNotification);

    // A missing provider and one that returns only whitespace end in the same error. Sending
    // without the project would drop something the user asked to attach.
    for (auto provider : std::vector<std::function<juce::String()>>{nullptr, []
                                                                    { return juce::String ("  \n "); }})
    {
        dialog->projectJsonProvider = provider;
        dialog->sendRequest();
        EXPECT_EQ (Access::status (*dialog), "The current project could not be captured.");
        EXPECT_TRUE (Access::statusIsError (*dialog));
    }
    EXPECT_TRUE (server.getRequests().empty());

    dialog->projectJsonProvider = []
    { return juce::String (" {\"name\":\"Song\"} "); };
    dialog->sendRequest();
    ASSERT_TRUE (waitUntilIdle());
    // The project travels as a string holding JSON, not as a nested object, and the dialog has
    // trimmed the outer spaces.
    EXPECT_EQ (lastPayload()["project_json"], juce::var ("{\"name\":\"Song\"}"));
}

TEST_F (SupportDialogTest, TheRequestCarriesTheProductAndTheHost)
{
    struct Case
    {
        juce::String daw;
        const char* sentDaw;
    };
    for (const auto& c : {Case{"Standalone", "Standalone"}, Case{"   ", "Unknown"}, Case{"", "Unknown"}, Case{" Bitwig Studio ", "Bitwig Studio"}})
    {
        SCOPED_TRACE (c.daw);
        // After a success the dialog refuses to send until it is opened again, so each case has to
        // reopen it. Reopening clears the fields, hence fill comes afterwards.
        dialog->open ({});
        // Changed after opening, which shows that the host name is fetched no earlier than the
        // send.
        dawName = c.daw;
        fill ("a@b.co", "The pattern stops after bar two.");
        dialog->sendRequest();
        ASSERT_TRUE (waitUntilIdle());
        const auto payload = lastPayload();
        EXPECT_EQ (payload["daw"], juce::var (c.sentDaw));
        EXPECT_EQ (payload["product"], juce::var ("vexla"));
        EXPECT_EQ (payload["version"], juce::var ("1.3.8"));
        EXPECT_EQ (payload["format"], juce::var ("vst3"));
        EXPECT_EQ (payload["platform"], juce::var ("linux"));
        EXPECT_FALSE (payload.hasProperty ("project_json"));
        // Run as a standalone program there is no host, so no host version may be sent.
        if (c.daw == "Standalone")
        {
            EXPECT_FALSE (payload.hasProperty ("daw_version"));
        }
    }
}

TEST_F (SupportDialogTest, ASuccessShowsTheReferenceAndKeepsSendDisabled)
{
    fill ("a@b.co", "The pattern stops after bar two.");
    dialog->sendRequest();
    // The status and the disabled controls are set inside sendRequest itself, before the message
    // loop runs, which leaves no gap for a second click.
    EXPECT_EQ (Access::status (*dialog), "Sending securely...");
    EXPECT_FALSE (Access::send (*dialog).isEnabled());
    EXPECT_FALSE (Access::email (*dialog).isEnabled());
    ASSERT_TRUE (waitUntilIdle());

    EXPECT_EQ (Access::status (*dialog), "Message sent. Reference: R-42");
    EXPECT_FALSE (Access::statusIsError (*dialog));
    EXPECT_EQ (Access::send (*dialog).getButtonText(), "Sent");
    EXPECT_EQ (Access::cancel (*dialog).getButtonText(), "Close");
    // The casts give the list a single element type, as the controls are of different classes.
    for (juce::Component* c : {(juce::Component*)&Access::send (*dialog), (juce::Component*)&Access::email (*dialog),
                               (juce::Component*)&Access::message (*dialog), (juce::Component*)&Access::attach (*dialog)})
        EXPECT_FALSE (c->isEnabled());

    // A second send does nothing until the card is opened again.
    dialog->sendRequest();
    // Gives a wrongly started request time to arrive before the count is checked.
    vexla::test::runMessageLoopFor (50);
    EXPECT_EQ (server.getRequests().size(), 1u);

    dialog->open ("x@y.z");
    EXPECT_TRUE (Access::send (*dialog).isEnabled());
    EXPECT_EQ (Access::send (*dialog).getButtonText(), "Send to TROVIK");
    EXPECT_EQ (Access::cancel (*dialog).getButtonText(), "Cancel");
    EXPECT_TRUE (Access::status (*dialog).isEmpty());
    EXPECT_TRUE (Access::message (*dialog).isEmpty());
}

TEST_F (SupportDialogTest, AFailureReEnablesSendingAndKeepsTheText)
{
    server.setReply (503, "{}");
    fill ("a@b.co", "The pattern stops after bar two.");
    dialog->sendRequest();
    ASSERT_TRUE (waitUntilIdle());

    EXPECT_EQ (Access::status (*dialog), "TROVIK support is temporarily unavailable. Please try again.");
    EXPECT_TRUE (Access::statusIsError (*dialog));
    // The user can try again without retyping: the controls come back and both texts are kept,
    // unlike after a success.
    EXPECT_TRUE (Access::send (*dialog).isEnabled());
    EXPECT_TRUE (Access::message (*dialog).isEnabled());
    EXPECT_EQ (Access::email (*dialog).getText(), "a@b.co");
    EXPECT_EQ (Access::message (*dialog).getText(), "The pattern stops after bar two.");
    EXPECT_EQ (Access::send (*dialog).getButtonText(), "Send to TROVIK");
}

TEST_F (SupportDialogTest, EscapeWhileSendingCancelsAndOpenResets)
{
    // A stalled server never answers by itself, so the dialog is certain to be in the middle of
    // sending when Escape arrives.
    server.setReply ({0, {}, LoopbackHttpServer::Reply::Action::stall});
    fill ("a@b.co", "The pattern stops after bar two.");
    Access::attach (*dialog).setToggleState (true, juce::dontSendNotification);
    dialog->projectJsonProvider = []
    { return juce::String ("{}"); };
    dialog->sendRequest();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return server.isStalling(); },
                                                   5000));

    // Keys other than Escape are reported as unhandled, so they can travel on to the parent.
    EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_EQ (closes, 1);
    // The worker has to end while the server still holds the connection, so the stall is released
    // only after this wait. Released earlier, the thread could end simply because the connection
    // did.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return !Access::sending (*dialog); },
                                                   5000));
    server.releaseStalls();

    dialog->open ({});
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (Access::message (*dialog).isEmpty());
    // The attach choice is reset as well, so a project is not sent along with the next message
    // unless the user asks again.
    EXPECT_FALSE (Access::attach (*dialog).getToggleState());
    EXPECT_TRUE (Access::status (*dialog).isEmpty());
    EXPECT_TRUE (Access::email (*dialog).isEnabled());
    // No late response writes over the fresh card.
    vexla::test::runMessageLoopFor (200);
    EXPECT_TRUE (Access::status (*dialog).isEmpty());
}

TEST_F (SupportDialogTest, CancelClosesAndABackdropIsTakenOnlyWhileOpening)
{
    editor.setOpaque (true);
    // The fixture has already opened the dialog, so it is hidden first to put it in the state
    // where a backdrop is taken. Over an opaque parent the capture makes the dialog opaque.
    dialog->setVisible (false);
    dialog->captureBackdrop();
    EXPECT_TRUE (dialog->isOpaque());

    Access::cancel (*dialog).triggerClick();
    // triggerClick posts the click instead of running it, so nothing closes until the message loop
    // has run.
    vexla::test::runMessageLoopUntil ([this]
                                      { return closes > 0; },
                                      2000);
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (dialog->isVisible());
    // Closing drops the backdrop, and with it the opaque flag.
    EXPECT_FALSE (dialog->isOpaque());

    dialog->open ({});
    // A change of look and feel while the card is visible must not take a backdrop, as the picture
    // would then include the card itself.
    dialog->sendLookAndFeelChange();
    EXPECT_FALSE (dialog->isOpaque());
}
