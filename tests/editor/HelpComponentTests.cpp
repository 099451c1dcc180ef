/*
 * Checks the wording and structure of the help dialog by reading the configuration it is built
 * from, without showing it. One test covers the sections, their rows and the shortcut table, the
 * other the version, the assistant note, the credit and the guide link. Most texts are compared
 * word for word, so a change to the help has to be made here as well.
 */
#include "editor/HelpComponent.h"
#include "support/VersionFile.h"
#include "trovik/services/ServiceEndpoints.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray labelsOf (const trovik::HelpDialogConfig::Section& section)
{
    juce::StringArray labels;
    for (const auto& item : section.items)
        labels.add (item.label);
    return labels;
}
} // namespace

TEST (HelpComponent, SevenSectionsInOrderWithRowsOnlyForKitsAndShortcuts)
{
    HelpComponent help;
    const auto& config = help.getConfig();

    juce::StringArray titles;
    for (const auto& section : config.sections)
        titles.add (section.title);
    // Joined into one string, so a missing, added or moved title fails in a single comparison that
    // shows the whole list. The fixed indices used further down rely on this order.
    EXPECT_EQ (titles.joinIntoString ("|"), "Quick start|MIDI Kits|Patterns|Sections|Save & export|Shortcuts|Trivia: five timbres, six rows");

    for (const auto& section : config.sections)
    {
        SCOPED_TRACE (section.title);
        const bool hasRows = section.title == "MIDI Kits" || section.title == "Shortcuts";
        // A section has either body text or rows, and exactly one of the two: the kits and
        // shortcuts have rows, the other five have text.
        EXPECT_EQ (section.body.isEmpty(), hasRows);
        EXPECT_EQ (section.items.empty(), !hasRows);
    }

    EXPECT_EQ (labelsOf (config.sections[1]).joinIntoString ("|"), "Load a kit|Customize|Add a sound|Change a sound|Save");

    // Keys are named as this platform's keyboards label them, as the editor's key handling reads them.
    const auto& shortcuts = config.sections[5].items;
    // Has to hold before the loop, which takes its bound from the shortcuts and would read past
    // the end of the table below if there were more than 11.
    ASSERT_EQ (shortcuts.size(), 11u);
    const std::pair<const char*, const char*> expected[]{
        {"Click", "Normal hit"},
        {"Ctrl + click / Shift + click", "Calm / accent hit"},
        {"Right-click", "Remove hit"},
        {"Ctrl + right-click", "Revert step"},
        {"Left-drag / right-drag", "Paint / erase along a row"},
        {"Scroll / vertical drag", "Add or remove ratchet sub-hits"},
        {"Alt + vertical drag", "Chance: 0-100% in 5% steps; hover to check"},
        {"Ctrl + S", "Write project edits"},
        {"Ctrl + Shift + S", "Revert project edits"},
        {"Ctrl + Z", "Undo"},
        {"Ctrl + Shift + Z", "Redo"},
    };
    for (size_t i = 0; i < shortcuts.size(); ++i)
    {
        EXPECT_EQ (shortcuts[i].label, expected[i].first);
        EXPECT_EQ (shortcuts[i].description, expected[i].second);
    }

    // Index 4 is "Save & export" in the order checked above, and index 0 is "Quick start", whose
    // text must come to four lines.
    EXPECT_TRUE (config.sections[4].body.contains ("Hold Alt while exporting"));
    EXPECT_EQ (juce::StringArray::fromLines (config.sections[0].body).size(), 4);
    EXPECT_TRUE (config.sections[0].body.startsWith ("1. Route Vexla's MIDI output"));
}

TEST (HelpComponent, FooterVersionAssistantNoteAndCredit)
{
    HelpComponent help;
    const auto& config = help.getConfig();
    EXPECT_EQ (help.getVersionText(), "v" + vexla::test::versionFileText());
    // The line above ties the text to the version file, this one to a fixed number, so raising the
    // version means changing this line too.
    EXPECT_EQ (help.getVersionText(), "v1.3.8");
    EXPECT_EQ (config.productName, "Vexla");
    EXPECT_EQ (config.mcpNote, "Connect an AI assistant to edit Vexla. Copy this instance ID so it can find your plugin.");
    // The factory patterns draw on no public collection: nothing to credit but JUCE.
    EXPECT_TRUE (config.creditText.isEmpty());
    EXPECT_TRUE (config.creditLinkUrl.isEmpty());
    // Without a web service in the build there is no guide to link to.
    EXPECT_EQ (config.guideUrl.isEmpty(), trovik::services::getServiceBaseUrl().isEmpty());
}
