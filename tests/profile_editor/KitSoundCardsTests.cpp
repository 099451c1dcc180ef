/*
 * Drives the kit overlay's sound cards as a user would and checks what each action leaves in the
 * draft, the row fields, the status text and the recorded callbacks. A test prepares rows of the
 * plain kit, loads them into a RecordingOverlay, which copies the kit into the draft, and then
 * acts through KitSoundsTestAccess. Card and sound indices refer to the selected row, so the row
 * given to load or selected later decides what an index means. Rows 2 and 3 are the two drums:
 * they share their notes and names, while each keeps its own default and channel.
 */
#include "KitSoundsFixture.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

using namespace kitsounds;

namespace
{
/** Types into a card's name field one character at a time, as the editor reports keystrokes. */
void typeName (DeviceProfileOverlay& o, int card, const juce::String& text)
{
    // The index is not checked, so the row loaded before must have given the overlay at least this
    // many cards.
    auto& editor = Sounds::cards (o)[(size_t)card]->soundNameEditor;
    for (auto c : text)
    {
        // Setting the text with false sends no change message, so the handler is called by hand
        // after each character: typing "om" after "T" runs it for "To" and again for "Tom".
        editor.setText (editor.getText() + juce::String::charToString (c), false);
        editor.onTextChange();
    }
}

juce::String labelOf (const DeviceProfiles::NoteChoice& sound)
{
    // Labels are stored as UTF-8 bytes, so they are decoded as such before they are compared or
    // printed.
    return juce::String::fromUTF8 (sound.label.c_str());
}
} // namespace

TEST (KitSoundCards, CardsAreOnlyAppendedAndHiddenBeyondTheRow)
{
    RecordingOverlay r;
    auto kit = plainKit();
    // Row 0 needs five cards and row 1 only three, which leaves two spare cards after the switch.
    kit.instruments[0] = rowOf ({36, 35, 37, 39, 40}, 0);
    kit.instruments[1] = rowOf ({38, 40, 41}, 0);
    r.load (kit);
    // This refers to the overlay's own vector, so the same variable shows the cards after every
    // row change below.
    auto& cards = Sounds::cards (*r);
    ASSERT_EQ (cards.size(), 5u);
    auto* fourth = cards[3].get();

    Sounds::selectInstrumentRow (*r, 1);
    EXPECT_EQ (Sounds::selectedRow (*r), 1);
    ASSERT_EQ (cards.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (cards[(size_t)k]->isVisible(), k < 3) << "card " << k;
    // The third card showed 37 for row 0; 41 proves that a reused card is filled again from the
    // new row.
    EXPECT_EQ (cards[2]->noteChip.getText(), "41");

    Sounds::selectInstrumentRow (*r, 0);
    ASSERT_EQ (cards.size(), 5u);
    EXPECT_EQ (cards[3].get(), fourth) << "the hidden card is shown again, not rebuilt";
    EXPECT_TRUE (cards[4]->isVisible());
}

TEST (KitSoundCards, AThemeChangeRestylesTheNameFieldsOfCardsAlreadyBuilt)
{
    namespace theme = trovik::theme;
    const auto countPixels = [] (const juce::Image& image, juce::Colour colour)
    {
        // Only exact matches count, so blended pixels at the edge of a letter are left out.
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    };

    // The dark theme has to be in place before the overlay is built, so that the cards start with
    // its colours.
    theme::applySelection ({0, 0}, true);
    const auto darkHint = theme::roleColour (theme::role::subtext1);
    RecordingOverlay r;
    auto kit = plainKit();
    kit.instruments[0] = rowOf ({36, 35}, 0);
    r.load (kit);
    ASSERT_EQ (Sounds::cards (*r).size(), 2u);

    theme::applySelection ({0, 1}, true);
    r.overlay->sendLookAndFeelChange(); // as the window passes a theme change on
    const auto hint = theme::roleColour (theme::role::subtext1);
    // If both themes had the same hint colour, the two pixel counts below would contradict each
    // other.
    ASSERT_NE (hint, darkHint);

    for (auto& card : Sounds::cards (*r))
    {
        auto& editor = card->soundNameEditor;
        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), theme::roleColour (theme::role::mantle));
        // A text editor draws its hint only while it is empty. The fixed bounds below make the
        // snapshot independent of how the card is laid out.
        editor.setText ({}, false);
        editor.setBounds (0, 0, 200, 24);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_GT (countPixels (image, hint), 0) << "the hint in the light theme's colour";
        EXPECT_EQ (countPixels (image, darkHint), 0) << "no trace of the dark theme's hint";
    }
    // The theme selection outlives this test, so the dark one is put back for those that run after
    // it.
    theme::applySelection ({0, 0}, true);
}

TEST (KitSoundCards, RenamingReachesTheDraftAtEveryKeystrokeAndTheSharedDrum)
{
    RecordingOverlay r;
    auto kit = plainKit();
    // Both drums hold 45, 48 and 50 but default to different sounds, 45 and 50. Row 1 has none of
    // these notes and serves as the unrelated row.
    kit.instruments[2] = rowOf ({45, 48, 50}, 0);
    kit.instruments[3] = rowOf ({45, 48, 50}, 2);
    kit.instruments[1] = rowOf ({38, 40}, 0);
    r.load (kit, 2);

    Sounds::startSoundRename (*r, 1);
    ASSERT_EQ (Sounds::renamingSoundIndex (*r), 1);
    // Clears "Sound 48" without calling the handler, so the first change the overlay hears of is
    // "T".
    Sounds::cards (*r)[1]->soundNameEditor.setText ({}, false);
    typeName (*r, 1, "T");
    EXPECT_EQ (labelOf (r.mapping (2).choices[1]), "T") << "the first keystroke is in the draft";
    typeName (*r, 1, "om");
    EXPECT_EQ (labelOf (r.mapping (2).choices[1]), "Tom");
    EXPECT_EQ (labelOf (r.mapping (3).choices[1]), "Tom") << "Drum 2's sound with the same note";
    EXPECT_EQ (labelOf (r.mapping (3).choices[0]), "Sound 45");

    // The default's new name reaches the row field as well.
    Sounds::startSoundRename (*r, 0);
    // The field is not cleared this time, so the typed character is added to the existing "Sound
    // 45". Index 0 is the row's default, the sound whose name the row field shows.
    typeName (*r, 0, "!");
    EXPECT_EQ (Sounds::row (*r, 2).variantNameEditor.getText(), "Sound 45!");

    // Another row's rename stays in that row.
    Sounds::finishSoundRename (*r, 0);
    Sounds::selectInstrumentRow (*r, 1);
    Sounds::startSoundRename (*r, 1);
    typeName (*r, 1, "X");
    EXPECT_EQ (labelOf (r.mapping (1).choices[1]), "Sound 40X");
    EXPECT_EQ (labelOf (r.mapping (2).choices[0]), "Sound 45!");
}

TEST (KitSoundCards, AnEmptiedNameShowsTheNote)
{
    RecordingOverlay r;
    auto kit = plainKit();
    kit.instruments[0] = rowOf ({36, 35}, 0);
    r.load (kit);

    Sounds::startSoundRename (*r, 1);
    Sounds::cards (*r)[1]->soundNameEditor.setText ({}, false);
    // Called directly because typeName with an empty text would loop zero times and report
    // nothing.
    Sounds::cards (*r)[1]->soundNameEditor.onTextChange();
    Sounds::finishSoundRename (*r, 1);
    Sounds::rebuildVariantControls (*r);

    // The draft keeps the empty label; "MIDI 35" is made only for display.
    EXPECT_EQ (r.mapping (0).choices[1].label, "");
    EXPECT_EQ (Sounds::cards (*r)[1]->nameLabel.getText(), "MIDI 35");
    EXPECT_TRUE (Sounds::cards (*r)[1]->nameLabel.isVisible());
}

TEST (KitSoundCards, RemovingReportsTheNewDefaults)
{
    // One removal and its outcome. The mappings bd, d1 and d2 go into rows 0, 2 and 3, and remove
    // is an index into the row under test.
    struct Case
    {
        const char* what;
        int row;
        DeviceProfiles::InstrumentMapping bd, d1, d2;
        int remove;
        const char* message;
        std::vector<int> notesAfter;
        // Both are indices into notesAfter, not notes. The partner's is read only when row is 2,
        // so the kick cases pass -1.
        int defaultAfter, partnerDefaultAfter;
    };
    const auto plain = plainKit();
    for (const auto& c : {
             // A removed default passes to the lowest remaining note, not to a neighbour: drum 1
             // in {45, 48, 50} loses 50 and moves to 45, though 48 was next to it. When a sound
             // above the default goes, the index drops with it, here from 2 to 1, and still means
             // MIDI 38.
             Case{"kick default, last", 0, rowOf ({36, 35, 38}, 2), plain.instruments.at (2), plain.instruments.at (3), 2, "Removed MIDI 38. Default is now MIDI 35.", {36, 35}, 1, -1},
             Case{"kick default, first", 0, rowOf ({36, 35, 38}, 0), plain.instruments.at (2), plain.instruments.at (3), 0, "Removed MIDI 36. Default is now MIDI 35.", {35, 38}, 0, -1},
             Case{"kick above the default", 0, rowOf ({36, 35, 38}, 2), plain.instruments.at (2), plain.instruments.at (3), 0, "Removed MIDI 36. Default is unchanged.", {35, 38}, 1, -1},
             Case{"drum 2's default from drum 1", 2, plain.instruments.at (0), rowOf ({45, 48, 50}, 0), rowOf ({45, 48, 50}, 1), 1, "Removed MIDI 48 from both drums. Defaults: Drum 1 MIDI 45; Drum 2 MIDI 45.", {45, 50}, 0, 0},
             Case{"drum 1's default", 2, plain.instruments.at (0), rowOf ({45, 48, 50}, 2), rowOf ({45, 48, 50}, 1), 2, "Removed MIDI 50 from both drums. Defaults: Drum 1 MIDI 45; Drum 2 MIDI 48.", {45, 48}, 0, 1},
             Case{"neither default", 2, plain.instruments.at (0), rowOf ({45, 48, 50}, 0), rowOf ({45, 48, 50}, 1), 2, "Removed MIDI 50 from both drums. Defaults are unchanged.", {45, 48}, 0, 1},
         })
    {
        RecordingOverlay r;
        // A fresh copy for each case, so no removal carries over into the next.
        auto kit = plain;
        kit.instruments[0] = c.bd;
        kit.instruments[2] = c.d1;
        kit.instruments[3] = c.d2;
        r.load (kit, c.row);

        Sounds::removeSound (*r, c.remove);
        EXPECT_EQ (r.status(), c.message) << c.what;
        EXPECT_FALSE (Sounds::statusIsError (*r)) << c.what;
        EXPECT_EQ (r.notesOf (c.row), c.notesAfter) << c.what;
        EXPECT_EQ (r.mapping (c.row).defaultIndex, c.defaultAfter) << c.what;
        if (c.row == 2)
        {
            EXPECT_EQ (r.notesOf (3), c.notesAfter) << c.what << ": the partner loses the note too";
            EXPECT_EQ (r.mapping (3).defaultIndex, c.partnerDefaultAfter) << c.what;
        }
    }
}

TEST (KitSoundCards, TheLastSoundCannotBeRemoved)
{
    RecordingOverlay r;
    r.load (plainKit());
    EXPECT_FALSE (Sounds::cards (*r)[0]->removeButton.isEnabled());
    // This call goes past the disabled button, so the method itself has to refuse as well.
    Sounds::removeSound (*r, 0);
    EXPECT_EQ (r.notesOf (0), std::vector<int> ({36}));
}

TEST (KitSoundCards, RemovingAboveTheRenamedSoundKeepsItsNameField)
{
    RecordingOverlay r;
    auto kit = plainKit();
    kit.instruments[0] = rowOf ({36, 35, 38}, 0);
    r.load (kit);

    Sounds::startSoundRename (*r, 2);
    // The renamed sound, note 38, moves from index 2 to 1 when 35 goes, and the rename has to move
    // with it.
    Sounds::removeSound (*r, 1);
    EXPECT_EQ (Sounds::renamingSoundIndex (*r), 1);
    EXPECT_EQ (Sounds::cards (*r)[1]->soundNameEditor.getText(), "Sound 38");
    EXPECT_TRUE (Sounds::cards (*r)[1]->soundNameEditor.isVisible());
    // Cards outlive the sounds they showed, so index 2 is still valid although the row now has two
    // sounds.
    EXPECT_FALSE (Sounds::cards (*r)[2]->soundNameEditor.isVisible());

    Sounds::removeSound (*r, 1);
    EXPECT_EQ (Sounds::renamingSoundIndex (*r), -1) << "removing the renamed sound closes its field";
}

TEST (KitSoundCards, PlayingUsesTheFieldsForTheDefaultAndTheStoredNoteOtherwise)
{
    RecordingOverlay r;
    auto kit = plainKit();
    kit.instruments[0] = rowOf ({36, 35}, 0, 7);
    r.load (kit);
    // Only the field changes; the draft still holds 36. The default therefore plays as 40 and the
    // other sound as its stored 35, both on the row's channel 7.
    Sounds::row (*r, 0).noteEditor.setText ("40", false);

    Sounds::playSound (*r, 0);
    Sounds::playSound (*r, 1);
    EXPECT_EQ (r.auditions, (std::vector<std::pair<int, int>>{{40, 7}, {35, 7}}));
    EXPECT_EQ (r.mapping (0).defaultIndex, 0);

    r.auditionAccepts = false;
    Sounds::playSound (*r, 1);
    EXPECT_EQ (r.status(), "Could not queue the MIDI audition. Try again.");
    EXPECT_TRUE (Sounds::statusIsError (*r));
}

TEST (KitSoundCards, MakingADefaultPreviewsItAndPlaysOnlyWhileStopped)
{
    for (const bool playing : {false, true})
    {
        RecordingOverlay r;
        auto kit = plainKit();
        kit.instruments[1] = rowOf ({38, 40}, 0, 10);
        r.load (kit, 1);
        r.hostPlaying = playing;

        Sounds::makeSoundDefault (*r, 1);
        EXPECT_EQ (r.mapping (1).defaultIndex, 1);
        EXPECT_EQ (Sounds::row (*r, 1).noteEditor.getText(), "40");
        // The preview is sent once whether or not the host plays; only the audition depends on it.
        EXPECT_EQ (r.previews, (std::vector<std::array<int, 3>>{{1, 40, 10}}));
        EXPECT_EQ (r.auditions.size(), playing ? 0u : 1u) << "host playing " << playing;
    }
}

TEST (KitSoundCards, AnUnusableNoteFieldKeepsItsRowSelected)
{
    struct Case
    {
        const char* field;
        const char* message;
    };
    // An empty field and 128 give no note from 0 to 127, while 35 is valid but already belongs to
    // the row's second sound.
    for (const auto& c : {Case{"", "This sound needs a MIDI note from 0 to 127. Choose another sound or add it again."},
                          Case{"128", "This sound needs a MIDI note from 0 to 127. Choose another sound or add it again."},
                          Case{"35", "MIDI 35 is already available. Choose it below."}})
    {
        RecordingOverlay r;
        auto kit = plainKit();
        kit.instruments[0] = rowOf ({36, 35}, 0);
        r.load (kit);
        Sounds::row (*r, 0).noteEditor.setText (c.field, false);

        // Leaving a row first takes over its note field, and a refused note cancels the switch.
        Sounds::selectInstrumentRow (*r, 3);
        EXPECT_EQ (Sounds::selectedRow (*r), 0) << c.field;
        EXPECT_EQ (r.status(), c.message) << c.field;
        EXPECT_TRUE (Sounds::statusIsError (*r));
        EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 35})) << "the draft keeps its notes";
    }
}

TEST (KitSoundCards, AChangedDrumNoteMovesThePartnersDefaultAndPreview)
{
    RecordingOverlay r;
    r.load (sharedDrumsKit(), 2);

    // The field alone changes here. Selecting another row puts 52 in place of 45 in both drums, at
    // the same position and without sorting.
    Sounds::row (*r, 2).noteEditor.setText ("52", false);
    Sounds::selectInstrumentRow (*r, 0);
    EXPECT_EQ (r.notesOf (3), std::vector<int> ({52, 48}));
    EXPECT_EQ (r.mapping (3).defaultIndex, 0);
    EXPECT_EQ (Sounds::row (*r, 3).noteEditor.getText(), "52");
    // The order counts: the partner's preview comes first, and each drum uses its own channel, 11
    // and 10.
    EXPECT_EQ (r.previews, (std::vector<std::array<int, 3>>{{3, 52, 11}, {2, 52, 10}}));
}
