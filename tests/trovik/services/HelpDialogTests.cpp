/*
 * Tests the help dialog on three levels: the geometry computed from plain numbers, the content
 * laid out at chosen widths, and keys and clicks sent to the live widgets through
 * HelpDialogTestAccess. A triggered click is only posted, so those tests run the message loop
 * until its effect shows. The fixture's dialog is built from makeConfig(); a test that needs other
 * settings changes a fresh configuration and builds a dialog of its own.
 */
#include "HelpDialogTestAccess.h"
#include "support/MessageLoop.h"
#include "trovik/services/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using trovik::HelpDialog;
using trovik::HelpDialogConfig;
using Access = trovik::HelpDialogTestAccess;

HelpDialogConfig makeConfig()
{
    HelpDialogConfig config;
    config.productName = "Tester";
    config.version = "2.0.1";
    config.guideUrl = "https://example.com/guide";
    // Three shapes of section: a heading with a body, a heading with rows, and a body without a
    // heading.
    config.sections = {{"First", "A body.", {}},
                       {"Keys", {}, {{"A", "Does a"}, {"B", "Does b"}}},
                       {{}, "Untitled body.", {}}};
    config.mcpNote = "Connect an assistant.";
    return config;
}

struct HelpDialogTest : ::testing::Test
{
    // Sizes the dialog before a test reads any position. At 960 by 518 the content is 848 wide,
    // above the widths at which its boxes fold.
    HelpDialogTest() { dialog.setBounds (0, 0, 960, 518); }
    HelpDialog dialog{makeConfig()};
};
} // namespace

TEST (HelpDialogGeometry, CardShrinksIntoSmallDialogsAndIconsFollowTheWidth)
{
    // Room for the full 880 by 680 card, which is centred: (1200 - 880) / 2 = 160 and (900 - 680)
    // / 2 = 110. The close button ends 93 - 68 = 25 left of the card's right edge.
    const auto full = HelpDialog::computeGeometry (1200, 900, true);
    EXPECT_EQ (full.card, juce::Rectangle<int> (160, 110, 880, 680));
    EXPECT_EQ (full.closeButton, juce::Rectangle<int> (160 + 880 - 93, 125, 68, 24));

    // Too small for the full height, so a margin of 40 remains on each side: 518 - 80 = 438. The
    // viewport gives up 55 above, 38 below and 10 all round, which leaves 325 in height; the
    // content is 12 narrower than its 860.
    const auto small = HelpDialog::computeGeometry (960, 518, true);
    EXPECT_EQ (small.card, juce::Rectangle<int> (40, 40, 880, 438));
    EXPECT_EQ (small.viewport, juce::Rectangle<int> (50, 40 + 55 + 10, 860, 438 - 55 - 38 - 20));
    EXPECT_EQ (small.contentWidth, 848);

    // Taking 80 off a width of zero would go negative. The card stops at zero instead, and the
    // content width never falls below 1 here.
    const auto empty = HelpDialog::computeGeometry (0, 0, true);
    EXPECT_EQ (empty.card, juce::Rectangle<int> (0, 0, 0, 0));
    EXPECT_EQ (empty.contentWidth, 1);

    struct Case
    {
        int width; // inner width is this less 80
        bool guide;
        int size, spacing;
    };
    // 639 - 80 = 559 still gets the small icons and 640 - 80 = 560 the large ones. The guide
    // changes the number of icons, not their size.
    for (const auto& c : {Case{639, true, 20, 24}, Case{640, true, 24, 30}, Case{640, false, 24, 30}})
    {
        SCOPED_TRACE (juce::String (c.width) + (c.guide ? " with guide" : " without guide"));
        const auto g = HelpDialog::computeGeometry (c.width, 1000, c.guide);
        const int count = c.guide ? 4 : 3;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ (g.icons[(size_t)i].getWidth(), c.size);
            EXPECT_EQ (g.icons[(size_t)i].getCentreY(), g.closeButton.getCentreY());
            if (i > 0)
            {
                // Spacing runs from left edge to left edge, so the visible gap is 24 - 20 = 4 for
                // small icons and 30 - 24 = 6 for large ones.
                EXPECT_EQ (g.icons[(size_t)i].getX() - g.icons[(size_t)i - 1].getX(), c.spacing);
            }
        }
        // The last icon ends 12 + (spacing - size) left of the close button.
        EXPECT_EQ (g.closeButton.getX() - g.icons[(size_t)count - 1].getRight(), 12 + c.spacing - c.size);
        // Without a guide the other icons move up into slots 0 to 2, and it is the last slot that
        // stays empty.
        EXPECT_TRUE (g.icons[3].isEmpty() == !c.guide);
    }
}

TEST_F (HelpDialogTest, UpdateNoticeAndInstanceBoxFollowTheContentWidth)
{
    // The notice has to be showing, or its box would be empty at any width.
    dialog.setUpdateInfo ("1.4.0", "https://example.com/download");
    auto& content = Access::content (dialog);

    struct Case
    {
        int width;
        int updateHeight;
        juce::Rectangle<int> downloadLink;
        int mcpHeight;
        bool copyBelowLabel;
    };
    // Each pair sits on both sides of a limit. From 520 the link fits beside the text, at 520 -
    // 170 = 350, and the box is 64 high; below that the link moves under the text and the box
    // grows to 90. Under 460 the copy button drops below the ID, which adds 30 to the other box:
    // 58 becomes 88.
    for (const auto& c : {Case{519, 90, {32, 78, 138, 24}, 58, false},
                          Case{520, 64, {520 - 170, 40, 138, 24}, 58, false},
                          Case{459, 90, {32, 78, 138, 24}, 88, true},
                          Case{460, 90, {32, 78, 138, 24}, 58, false}})
    {
        SCOPED_TRACE (c.width);
        // Called directly, so the case sets the content width itself and no dialog size has to be
        // worked out for it.
        content.layoutForWidth (c.width);
        EXPECT_EQ (content.getWidth(), c.width);
        EXPECT_EQ (Access::updateBox (dialog), juce::Rectangle<int> (20, 20, c.width - 40, c.updateHeight));
        EXPECT_EQ (Access::downloadLink (dialog).getBounds(), c.downloadLink);
        EXPECT_EQ (Access::mcpBox (dialog).getHeight(), c.mcpHeight);
        const auto label = Access::instanceIdLabel (dialog).getBounds();
        const auto copy = Access::copyIdButton (dialog).getBounds();
        // The button keeps its distance from the right edge in both arrangements; only its height
        // on the page changes.
        EXPECT_EQ (copy.getX(), c.width - 108);
        EXPECT_EQ (copy.getY() > label.getBottom(), c.copyBelowLabel);
    }
}

TEST_F (HelpDialogTest, SectionsAreLaidOutInOrderWithRowsAtLeastTwentyFourApart)
{
    const auto texts = Access::blockTexts (dialog);
    const auto first = texts.indexOf ("First");
    ASSERT_GE (first, 0);
    EXPECT_EQ (texts[first + 1], "A body.");
    EXPECT_EQ (texts[first + 2], "Keys");
    // Cutting the joined text between the two headings checks the order of the rows and of the
    // next section at once. It also shows that the untitled section adds no empty heading block.
    EXPECT_EQ (texts.joinIntoString ("|").fromFirstOccurrenceOf ("Keys|", false, false).upToFirstOccurrenceOf ("|Trovik MCP", false, false),
               "A|Does a|B|Does b|Untitled body.");

    const auto* a = Access::findBlock (dialog, "A");
    const auto* b = Access::findBlock (dialog, "B");
    const auto* doesA = Access::findBlock (dialog, "Does a");
    ASSERT_TRUE (a != nullptr && b != nullptr && doesA != nullptr);
    // 24 is the least distance between rows, and rows as short as these meet it exactly. The label
    // and its description share one top edge.
    EXPECT_EQ (b->area.getY() - a->area.getY(), 24.0f);
    EXPECT_EQ (doesA->area.getY(), a->area.getY());
    EXPECT_GT (doesA->area.getX(), a->area.getRight());
}

TEST_F (HelpDialogTest, AnEmptyAssistantNoteHidesTheWholeBlock)
{
    auto config = makeConfig();
    // Only the note differs from the fixture's dialog, which serves at the end as the counterpart
    // that does show the block.
    config.mcpNote = {};
    HelpDialog plain (config);
    plain.setBounds (0, 0, 960, 518);

    EXPECT_FALSE (Access::blockTexts (plain).contains ("Trovik MCP"));
    EXPECT_FALSE (Access::blockTexts (plain).contains ("Current instance ID"));
    EXPECT_TRUE (Access::mcpBox (plain).isEmpty());
    // The casts give the list a single element type, which the loop needs, as the three widgets
    // are of different classes.
    for (juce::Component* c : {(juce::Component*)&Access::mcpSetupLink (plain), (juce::Component*)&Access::copyIdButton (plain),
                               (juce::Component*)&Access::instanceIdLabel (plain)})
        EXPECT_FALSE (c->isVisible());

    // The privacy block follows the last section directly.
    const auto texts = Access::blockTexts (plain);
    EXPECT_EQ (texts[texts.indexOf ("Privacy") - 1], "Untitled body.");

    EXPECT_TRUE (Access::blockTexts (dialog).contains ("Trovik MCP"));
    EXPECT_TRUE (Access::mcpSetupLink (dialog).isVisible());
}

TEST (HelpDialogCredit, BuiltWithJuceAloneWhenThereIsNoCredit)
{
    struct Case
    {
        juce::String credit, url, paragraph;
        bool linkShown;
    };
    for (const auto& c : {Case{{}, {}, "Built with JUCE.", false},
                          Case{"Patterns from a collection.", "https://example.com/c", "Built with JUCE. Patterns from a collection.", true}})
    {
        auto config = makeConfig();
        config.creditText = c.credit;
        // Set in both cases, so it is the empty address that hides the link and not an empty text.
        config.creditLinkText = "The collection";
        config.creditLinkUrl = c.url;
        HelpDialog dialog (config);
        dialog.setBounds (0, 0, 960, 518);
        const auto texts = Access::blockTexts (dialog);
        // The paragraph is compared whole: an empty credit must not leave a trailing space behind
        // the JUCE sentence.
        EXPECT_EQ (texts[texts.indexOf ("Third-party notices") + 1], c.paragraph);
        EXPECT_EQ (Access::creditLink (dialog).isVisible(), c.linkShown);
    }
}

TEST_F (HelpDialogTest, OnlyASafeHttpsDownloadPageShowsTheUpdateNotice)
{
    struct Case
    {
        const char* version;
        const char* url;
        bool shown;
    };
    // One dialog takes the cases in turn, starting with the one that shows. The second case
    // therefore also proves that a refused address removes a notice already on display.
    for (const auto& c : {Case{"1.4.0", "https://example.com/download", true},
                          Case{"1.4.0", "javascript:alert(1)", false},
                          Case{"1.4.0", "http://example.com/download", false},
                          Case{"1.4.0", "", false},
                          Case{"", "", false}})
    {
        SCOPED_TRACE (c.url);
        dialog.setUpdateInfo (c.version, c.url);
        // The version is dropped together with a refused address, so no part of the notice stays
        // behind without its link.
        EXPECT_EQ (Access::updateVersion (dialog).isNotEmpty(), c.shown);
        EXPECT_EQ (Access::downloadLink (dialog).isVisible(), c.shown);
        EXPECT_EQ (Access::blockTexts (dialog).contains ("Update available: v1.4.0"), c.shown);
        EXPECT_EQ (Access::updateBox (dialog).isEmpty(), !c.shown);
    }
}

TEST_F (HelpDialogTest, EscapeWithoutModifiersHidesAndReportsTheClose)
{
    int closes = 0;
    dialog.onClose = [&]
    { ++closes; };

    for (auto modifier : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::altModifier})
    {
        // Shown again in each round, so a modifier that did hide the dialog cannot spoil the check
        // of the next one.
        dialog.setVisible (true);
        dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0));
        EXPECT_TRUE (dialog.isVisible());
    }
    EXPECT_EQ (closes, 0);

    // True tells JUCE that the key was used, so it is not passed on to a parent component.
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (closes, 1);

    dialog.setVisible (true);
    Access::closeButton (dialog).triggerClick();
    // Two closes in all: one from Escape above and one from the button, which takes the same path
    // of hiding and reporting.
    vexla::test::runMessageLoopUntil ([&]
                                      { return closes == 2; },
                                      2000);
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (HelpDialogTest, TheToggleReportsClicksButNotTheOwnersSetting)
{
    std::vector<bool> changes;
    dialog.onTelemetryChanged = [&] (bool state)
    { changes.push_back (state); };

    // The owner sets the stored state this way. If that were reported as well, the owner would get
    // its own setting back as a user's change.
    dialog.setTelemetryToggle (true);
    EXPECT_TRUE (Access::telemetryToggle (dialog).getToggleState());
    EXPECT_TRUE (changes.empty());

    Access::telemetryToggle (dialog).triggerClick();
    vexla::test::runMessageLoopUntil ([&]
                                      { return !changes.empty(); },
                                      2000);
    // The click turns the toggle from true to false, and that new state is what the callback
    // receives, once.
    EXPECT_EQ (changes, std::vector<bool>{false});
    EXPECT_EQ (Access::telemetryToggle (dialog).getButtonText(), "Help improve Tester");
}

TEST_F (HelpDialogTest, TheInstanceIdEnablesCopying)
{
    EXPECT_FALSE (Access::copyIdButton (dialog).isEnabled());
    dialog.setMcpInstanceId ("abc-123");
    EXPECT_TRUE (Access::copyIdButton (dialog).isEnabled());
    EXPECT_EQ (Access::instanceIdLabel (dialog).getText(), "abc-123");
    // Clearing the ID has to disable the button again, as there would be nothing to copy.
    dialog.setMcpInstanceId ({});
    EXPECT_FALSE (Access::copyIdButton (dialog).isEnabled());
}

TEST_F (HelpDialogTest, WithoutAGuideTheDocumentationIconHides)
{
    EXPECT_TRUE (Access::documentationButton (dialog).isVisible());
    auto config = makeConfig();
    config.guideUrl = {};
    // No bounds are set, so the icon's visibility is already settled by the constructor and does
    // not wait for a layout.
    HelpDialog noGuide (config);
    EXPECT_FALSE (Access::documentationButton (noGuide).isVisible());
}

TEST_F (HelpDialogTest, TheMakersPageIconsShowOnlyWhenTheBuildNamesTheService)
{
    // The default build names no service: its pages have no address and their icons would do nothing.
    const bool hasService = trovik::services::getServiceBaseUrl().isNotEmpty();
    // The expected value comes from the build's own setting, so the test holds for builds with a
    // service and without one.
    EXPECT_EQ (Access::websiteButton (dialog).isVisible(), hasService);
    EXPECT_EQ (Access::discordButton (dialog).isVisible(), hasService);
    EXPECT_TRUE (Access::emailButton (dialog).isVisible()) << "support is reached through the dialog's own form";
}

TEST_F (HelpDialogTest, AClickedLinkReachesTheOpenerAsItsOneArgument)
{
    // A recording opener first on PATH stands in for the desktop's.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opener", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("arguments.txt");
    const auto opener = folder.getChildFile ("xdg-open");
    // The script writes one argument per line, so an address split in two would show as two lines.
    // It fills a .part file and then renames it, so the record is complete as soon as it exists,
    // which is what the wait below looks for.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName() + ".part\"\nmv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ::chmod (opener.getFullPathName().toRawUTF8(), 0700);
    // Copied into a String, because setenv may invalidate the pointer that getenv returns.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // The & matters: a shell given this address without quotes would cut it there, and the record
    // would end at a=1.
    dialog.setUpdateInfo ("1.4.0", "https://example.com/download?a=1&b=2");
    Access::downloadLink (dialog).triggerClick();
    // PATH must stay changed while the loop runs, since the opener may be started only then. The
    // outcome is kept in a variable so that PATH is restored before the assertion, which would
    // return early on failure.
    const bool recorded = vexla::test::runMessageLoopUntil ([&]
                                                            { return record.existsAsFile(); },
                                                            5000);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (recorded);
    EXPECT_EQ (record.loadFileAsString(), "https://example.com/download?a=1&b=2\n");
    folder.deleteRecursively();
}
