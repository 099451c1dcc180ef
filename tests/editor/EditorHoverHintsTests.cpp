/*
 * Checks the hint texts for controls, section strip items and song row items. The text functions
 * take plain values and return a string, so no editor is built: each test fills a table of inputs
 * and expected texts and walks through it. The two helpers make patterns and sections with just
 * the fields the cases vary. Negative and past-the-end indices are part of the tables, since an
 * item number need not name an existing chip or section.
 */
#include "editor/EditorHoverHints.h"

#include <gtest/gtest.h>

namespace
{
using namespace EditorHoverHints;

// Rows stay empty; the cases differ in name, category and repeats alone.
Vexla::PatternData pattern (const char* name, const char* category = "", int repeats = 1)
{
    Vexla::PatternData p;
    p.name = name;
    p.section = category;
    p.repeatCount = repeats;
    return p;
}

// The chain comes by value and is moved in, so callers can pass a braced list.
SongMode::Section section (const char* name, std::vector<Vexla::PatternData> chain, int repeats)
{
    SongMode::Section s;
    s.name = name;
    s.sequence = std::move (chain);
    s.repeatCount = repeats;
    return s;
}
} // namespace

TEST (EditorHoverHints, ControlsWhoseTextDependsOnState)
{
    struct Case
    {
        Control control;
        Context context;
        const char* expected;
    };
    Context updateAvailable;
    updateAvailable.updateAvailable = true;
    Context exportsShown;
    exportsShown.showIndividualExports = true;
    // Has active rows as well, so the first fill case shows that the active fill takes precedence
    // over the offer to create one.
    Context fillActive;
    fillActive.fillActive = true;
    fillActive.hasActiveRows = true;
    Context activeRows;
    activeRows.hasActiveRows = true;
    Context kickMuted;
    kickMuted.muteRow = 0;
    kickMuted.muteValue = 1.0f;
    // A mute value of 0.5 still reads as not muted, while 1.0 above reads as muted.
    Context snareAtHalf;
    snareAtHalf.muteRow = 1;
    snareAtHalf.muteValue = 0.5f;
    // Sets the row but leaves the mute value at its default, which must read as not muted.
    Context openHatWithoutParameter;
    openHatWithoutParameter.muteRow = 5;
    Context gridTip;
    gridTip.gridTooltip = "Step 3: Accent";

    const Case cases[] = {
        {Control::help, {}, "Open Help & Privacy dialog"},
        {Control::help, updateAvailable, "Update available - open Help & Privacy"},
        {Control::exportToggle, {}, "Show individual voice exports"},
        {Control::exportToggle, exportsShown, "Hide individual voice exports"},
        {Control::fill, fillActive, "Fill active - click to return to the base groove"},
        {Control::fill, activeRows, "Create a fill variation from the current pattern"},
        {Control::fill, {}, "Fill needs an active pattern row"},
        {Control::mute, kickMuted, "Kick [MUTED]"},
        {Control::mute, snareAtHalf, "Snare - click to mute"},
        {Control::mute, openHatWithoutParameter, "Open Hat - click to mute"},
        {Control::drumGrid, gridTip, "Step 3: Accent"},
        {Control::autoAdvance, {}, "Auto-Advance: Follow the DAW playhead through Sections; the last returns to the first"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.control, c.context), juce::String (c.expected)) << c.expected;
}

TEST (EditorHoverHints, GridHintNamesThisPlatformsKeys)
{
    // The text holds middle dots as the UTF-8 bytes c2 b7. CharPointer_UTF8 is needed because a
    // juce::String made from a plain char pointer expects ASCII.
    EXPECT_EQ (textFor (Control::drumGrid, {}),
               juce::String (juce::CharPointer_UTF8 ("Alt-drag Chance (5%) | Click Normal \xc2\xb7 Ctrl Calm \xc2\xb7 Shift Accent \xc2\xb7 "
                                                     "Right-click Remove \xc2\xb7 Ctrl Right-click Revert \xc2\xb7 Scroll Ratchet")));
    EXPECT_TRUE (textFor (Control::speed, {}).startsWith ("Section Speed: "));
}

TEST (EditorHoverHints, SectionStripItems)
{
    // Bars are the sum of the chips' repeats times the section's repeats: Verse gives (2 + 1) * 2
    // = 6. An empty chain counts as one bar, so Long gives 1 * 3 = 3. Repeats are limited before
    // multiplying: in Clamped, 20 counts as 8 and 0 as 1, which gives 8.
    const std::vector<SongMode::Section> sections{
        section ("Verse", {pattern ("A", "", 2), pattern ("B")}, 2),
        section ("Empty", {}, 1),
        section ("Long", {}, 3),
        section ("Clamped", {pattern ("A", "", 20)}, 0),
    };
    // There are four sections, so 4 is one past the last and gives no text, like -1. The overflow
    // and add items have their own constants outside the section indices.
    const std::pair<int, const char*> cases[] = {
        {0, "Section: Verse | 6 bars | 2 patterns"},
        {1, "Section: Empty | 1 bar | 0 patterns"},
        {2, "Section: Long | 3 bars | 0 patterns"},
        {3, "Section: Clamped | 8 bars | 1 pattern"},
        {overflowItem, "More sections"},
        {addItem, "Add section"},
        {-1, ""},
        {4, ""},
    };
    for (const auto& [hovered, expected] : cases)
        EXPECT_EQ (sectionStripHoverText (hovered, sections), juce::String (expected)) << hovered;
}

TEST (EditorHoverHints, SongRowItems)
{
    const std::vector<Vexla::PatternData> chips{pattern ("Groove"), pattern ("Break", "Funk")};
    // With two chips, index 2 is the place after the last one and offers to add a pattern.
    // Anything beyond it, or negative, gives no text. A category goes in front of the name;
    // without one the name stands alone.
    const std::pair<int, const char*> cases[] = {
        {0, "Groove"},
        {1, "Funk - Break"},
        {2, "Add a pattern to this section's chain"},
        {3, ""},
        {-1, ""},
        {-99, ""},
    };
    for (const auto& [hovered, expected] : cases)
        EXPECT_EQ (songRowHoverText (hovered, chips), juce::String (expected)) << hovered;

    // In an empty chain the add place moves down to index 0.
    EXPECT_EQ (songRowHoverText (0, {}), "Add a pattern to this section's chain");
}
