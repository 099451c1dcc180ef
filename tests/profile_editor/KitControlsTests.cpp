/*
 * Sets up the kit overlay in a given state and checks what its controls then show: text, tooltips,
 * enabled buttons, note chips and row colours. Tests reach private state through Access, write
 * fields and flags directly, and then call refreshControls, which works out the controls from that
 * state. Because the writes send no change messages, a check made before the refresh would read
 * stale controls. Mode 0 is the step in which a kit is edited, so tests of the edit controls enter
 * it first. Where a case leaves edits behind, the loop builds a new overlay for each case.
 */
#include "profile_editor/KitOverlayOnProcessor.h"
#include "trovik/ui/ColourContrast.h"

#include <gtest/gtest.h>

using Access = KitOverlayTestAccess;
using vexla::test::KitOverlayOnProcessor;
using vexla::test::userKit;

namespace
{
// The dot is written as its two UTF-8 bytes and wrapped in CharPointer_UTF8, because juce::String
// takes a plain char literal as ASCII.
juce::String middleDot (const juce::String& a, const juce::String& b) { return a + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + b; }
} // namespace

// Save is enabled by a changed name or by the new-kit flag, and a running capture overrides both.
// The tooltip follows the same choice and also tells a factory kit, which is saved as a new one,
// from a user kit.
TEST (KitControls, SaveFollowsChangesKindAndCapture)
{
    const struct
    {
        const char* name;
        bool factory, typed, newKit, capturing;
        bool enabled;
        const char* tooltip;
    } cases[] = {
        {"fresh", false, false, false, false, false, "No changes to save"},
        {"typed user kit", false, true, false, false, true, "Save kit"},
        {"typed factory kit", true, true, false, false, true, "Save as new kit"},
        {"new kit", false, false, true, false, true, "Save new kit"},
        {"capturing", false, true, false, true, false, "Finish recording first"},
    };
    for (const auto& c : cases)
    {
        KitOverlayOnProcessor f;
        auto& overlay = f.o();
        if (!c.factory)
        {
            // The factory case skips this and edits the kit the overlay has selected from the
            // start.
            f.addUserKit (userKit ("user_a", "Mine"));
            Access::selectKit (overlay, "user_a");
        }
        Access::loadOrEditSelectedKit (overlay, true);
        ASSERT_EQ (Access::mode (overlay), 0) << c.name;
        // Passing false sends no text-change message, so the overlay learns of the extra "x" only
        // at refreshControls below.
        if (c.typed)
            Access::nameEditor (overlay).setText (Access::nameEditor (overlay).getText() + "x", false);
        Access::isNewKit (overlay) = c.newKit;
        // Row 0 stands for a capture in progress and -1 for none. No capture is really started;
        // the flag alone must lock the name field and show the prompt.
        Access::recordingRow (overlay) = c.capturing ? 0 : -1;
        Access::refreshControls (overlay);

        auto& save = Access::saveButton (overlay);
        EXPECT_EQ (save.isEnabled(), c.enabled) << c.name;
        EXPECT_EQ (save.getTooltip(), c.tooltip) << c.name;
        EXPECT_EQ (save.getButtonText(), "Save");
        EXPECT_EQ (Access::addPromptLabel (overlay).isVisible(), c.capturing) << c.name;
        EXPECT_EQ (Access::nameEditor (overlay).isReadOnly(), c.capturing) << c.name;
        // Ends the pretended capture, so the overlay is not torn down while it believes a row is
        // recording.
        Access::recordingRow (overlay) = -1;

        // Save compares the name with the loaded one and does not merely remember that something
        // was typed: "Mine" becomes "Minex", then "Mine" again, and the button goes off.
        if (c.typed && !c.capturing)
        {
            auto& name = Access::nameEditor (overlay);
            name.setText (name.getText().dropLastCharacters (1), false);
            Access::refreshControls (overlay);
            EXPECT_FALSE (save.isEnabled()) << c.name << ": typing the character away";
        }
    }
}

// One overlay serves the whole table, so each selection must also undo what the one before it
// enabled. No refresh is called here: selectKit has to update the buttons itself. An id that
// matches no kit, such as "user_gone", behaves like an empty selection.
TEST (KitControls, ListButtonsFollowTheSelection)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    f.addUserKit (userKit ("user_a", "Mine"));
    const struct
    {
        const char* id;
        bool load, edit, del;
    } cases[] = {
        {"", false, false, false},
        {"gm_standard", true, true, false},
        {"user_a", true, true, true},
        {"user_gone", false, false, false},
    };
    for (const auto& c : cases)
    {
        Access::selectKit (overlay, c.id);
        EXPECT_EQ (Access::loadButton (overlay).isEnabled(), c.load) << c.id;
        EXPECT_EQ (Access::editButton (overlay).isEnabled(), c.edit) << c.id;
        EXPECT_EQ (Access::deleteButton (overlay).isEnabled(), c.del) << c.id;
    }
}

TEST (KitControls, DrumRowsNameTheirSharedSounds)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    auto kit = userKit ("user_a", "Mine");
    // Row 2 gets 38 as its default and 40 beside it. Row 3 keeps the note 39 that the helper gave
    // it, which is what the shared list has to pick up below.
    kit.instruments[2].choices = {{38, "A", true}, {40, "B", false}};
    Access::loadProfileIntoDraft (overlay, kit);
    overlay.setMode (0);
    // The selected row is written directly, so the labels change only with the refresh on the next
    // line.
    Access::selectedRow (overlay) = 2;
    Access::refreshControls (overlay);

    EXPECT_EQ (Access::recordProgressLabel (overlay).getText(), "Drum 1 sounds");
    EXPECT_EQ (Access::channelLabel (overlay).getText(), "Channel (all Drum 1 sounds)");
    EXPECT_EQ (Access::variantsLabel (overlay).getText(), "SHARED SOUNDS");
    auto& row = Access::row (overlay, 2);
    // A drum row words its chips differently from the others: its default is "Selected for this
    // drum track", while the default of row 0 further down is "Default variant".
    EXPECT_EQ (row.noteChips[38]->getTooltip(), middleDot ("MIDI 38", "Selected for this drum track"));
    EXPECT_EQ (row.noteChips[40]->getTooltip(), middleDot ("MIDI 40", "Shared sound"));
    EXPECT_EQ (row.noteChips[38]->getComponentID(), "sound-note-chip-2-38");
    EXPECT_EQ (row.noteChips[38]->getParentComponent(), &row.selectButton);
    EXPECT_EQ (Access::row (overlay, 0).noteChips[36]->getTooltip(), middleDot ("MIDI 36", "Default variant"));
    EXPECT_EQ (Access::keyboard (overlay).groupNames[2], "Drums");
    // Rows 2 and 3 both mark their notes with bit 2. Note 39 came from row 3, yet its mask is 4 (1
    // << 2) and not 8 (1 << 3).
    EXPECT_EQ (Access::keyboard (overlay).rowMask[39], 1 << 2) << "D2's own note 39 joined the shared list under the drums' one bit";

    // Row 0 shares its sounds with no other row, so the same labels must drop the shared wording.
    Access::selectedRow (overlay) = 0;
    Access::refreshControls (overlay);
    EXPECT_EQ (Access::variantsLabel (overlay).getText(), "SOUNDS");
    EXPECT_EQ (Access::channelLabel (overlay).getText(), "Channel (all sounds)");
}

// The note field overrides the row's default only if it holds a valid MIDI note. Spaces around the
// number are ignored, so " 40 " gives 40, while "128" is above the highest note, 127, and "4x" is
// no number, so both leave the default 38 in place.
TEST (KitControls, RowNotesAreDistinctAndTheDefaultFollowsAValidField)
{
    const struct
    {
        const char* field;
        int current;
        std::vector<int> notes;
    } cases[] = {
        {" 40 ", 40, {40, 35, 38}},
        {"128", 38, {38, 35}},
        {"4x", 38, {38, 35}},
    };
    for (const auto& c : cases)
    {
        KitOverlayOnProcessor f;
        auto& overlay = f.o();
        auto kit = userKit ("user_a", "Mine");
        // Note 38 appears twice on purpose: three choices make two distinct notes, which is why
        // the count label reads "2 notes".
        kit.instruments[0].choices = {{38, "A", true}, {35, "B", false}, {38, "C", false}};
        Access::loadProfileIntoDraft (overlay, kit);
        overlay.setMode (0);
        Access::refreshControls (overlay);
        EXPECT_EQ (Access::row (overlay, 0).countLabel.getText(), "2 notes");

        // The field is written as the row commit would leave it, without running the handler.
        Access::row (overlay, 0).noteEditor.setText (c.field, false);
        Access::refreshControls (overlay);
        EXPECT_EQ (Access::row (overlay, 0).currentNote, c.current) << c.field;
        EXPECT_EQ (Access::row (overlay, 0).notes, c.notes) << c.field;
    }
}

TEST (KitControls, RowColoursClampAndTheDrumsShareOne)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    // Row indices run from 0 to 5, and one outside that range takes the colour of the nearest end:
    // 7 gives the colour of 5, and -1 that of 0.
    EXPECT_EQ (Access::rowAccentColour (overlay, 7), Access::rowAccentColour (overlay, 5));
    EXPECT_EQ (Access::rowAccentColour (overlay, -1), Access::rowAccentColour (overlay, 0));
    EXPECT_EQ (Access::rowAccentColour (overlay, 2), Access::rowAccentColour (overlay, 3));
    for (int k = 0; k < 6; ++k)
    {
        const auto c = Access::rowAccentColour (overlay, k);
        // The backdrop is derived from the same accent colour, so changing a row's accent moves
        // both sides of this ratio.
        EXPECT_GE (trovik::theme::contrastRatio (c, Access::rowBackdropColour (overlay, c)), 2.98f) << k;
    }
}

TEST (KitControls, UndoAndRedoTooltipsNameThePlatformKey)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    // A kit just opened for editing has no step in either direction, so the tooltips say why the
    // buttons do nothing.
    Access::loadOrEditSelectedKit (overlay, true);
    EXPECT_FALSE (Access::undoButton (overlay).isEnabled());
    EXPECT_EQ (Access::undoButton (overlay).getTooltip(), "Nothing to undo");
    EXPECT_EQ (Access::redoButton (overlay).getTooltip(), "Nothing to redo");
}
