/*
 * Clicks the help dialog's copy button twice in a shown window and follows the clipboard and the
 * button's label between "Copy ID" and "Copied". The dialog gets its id only after it is shown,
 * and the message loop has to run between steps because the label is set back by a timer.
 */
#include "HelpDialogTestAccess.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

namespace
{
using Access = trovik::HelpDialogTestAccess;

struct HelpDialogWindow : vexla::test::WindowTest
{
};
} // namespace

TEST_F (HelpDialogWindow, CopyIdPutsTheIdOnTheClipboardAndRestoresOneIntervalAfterTheFirstClick)
{
    trovik::HelpDialogConfig config;
    config.productName = "Tester";
    config.version = "1.0.0";
    config.mcpNote = "Connect an assistant.";
    trovik::HelpDialog dialog (config);
    dialog.setSize (960, 518);
    ASSERT_TRUE (show (dialog));
    dialog.setMcpInstanceId ("instance-42");
    // Seeding the clipboard with other text means a later match can only come from the click. The
    // same is done before the second click.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    auto& copy = Access::copyIdButton (dialog);
    const auto firstClick = juce::Time::getMillisecondCounterHiRes();
    vexla::test::click (copy, copy.getLocalBounds().getCentre());
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return copy.getButtonText() == "Copied"; },
                                                   2000));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "instance-42");

    // Half a second falls inside the feedback interval, so the label still reads "Copied" and only
    // the clipboard can show that the second click copied again.
    vexla::test::runMessageLoopFor (500);
    juce::SystemClipboard::copyTextToClipboard ("something else");
    const auto secondClick = juce::Time::getMillisecondCounterHiRes();
    vexla::test::click (copy, copy.getLocalBounds().getCentre());
    EXPECT_EQ (copy.getButtonText(), "Copied");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "instance-42");

    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return copy.getButtonText() == "Copy ID"; },
                                                   3000));
    // Restored an interval after the first click. (JUCE's shared timer thread may fire a fresh timer
    // up to about a tenth early; a loaded machine may deliver it late, so no upper bound is checked.)
    const auto restored = juce::Time::getMillisecondCounterHiRes();
    // The bound allows for the early firing: 1000 ms less a tenth is 900 ms.
    EXPECT_GE (restored - firstClick, 900.0);
    EXPECT_GT (restored, secondClick);
}
