/*
 * Checks the selector at the left of each grid row: the sound name, menu and channel it shows, and
 * what a choice writes back. Each test installs a kit and live masks in the engine, builds a row
 * from them, then picks items by id and compares the engine with the box. Sound items are numbered
 * from 1 in kit order, and channel items sit in a submenu with ids such as 1003 for channel 3. The
 * engine is the source of truth, so a row built before a kit change holds an outdated menu until
 * it is rebuilt.
 */
#include "editing/GridTestSupport.h"
#include "editing/InstrumentRowComponent.h"
#include "profiles/DeviceProfile.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
using DeviceProfiles::DeviceProfile;
using DeviceProfiles::InstrumentMapping;
using DeviceProfiles::NoteChoice;

constexpr int bd = Vexla::BD;
constexpr int sn = Vexla::SN;

// The id doubles as the display name, and the kit is marked as a user kit rather than a factory
// one.
DeviceProfile userKit (const juce::String& id, std::map<int, InstrumentMapping> rows)
{
    DeviceProfile kit;
    kit.id = id;
    kit.name = id;
    kit.isFactory = false;
    kit.instruments = std::move (rows);
    return kit;
}

/** Puts the kit into the engine's catalog (first when asked), selects the id and sets the live
    masks of the given rows. */
void install (PatternEngine& engine, const DeviceProfile& kit, const juce::String& selectedId, const PatternEngine::MaskMap& masks, bool first = false)
{
    // The lock covers catalog, selection and masks together. Kits are added, not replaced, so a
    // test that installs several gives each its own id. Rows absent from the masks keep the mask
    // they had, and existing row components are not told of the change.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    auto& profiles = engine.catalog.profiles;
    profiles.insert (first ? profiles.begin() : profiles.end(), kit);
    engine.catalog.selectedId = selectedId;
    for (const auto& [row, bits] : masks)
        engine.liveVariantMasks[row] = bits;
}

// Lists the top level only, so the channel submenu counts as one entry, and separators are left
// out.
juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu(), false); items.next();)
        if (!items.getItem().isSeparator)
            texts.add (items.getItem().text);
    return texts;
}

// Searches submenus as well and keeps only ids above the channel base, which drops the sounds and
// the submenu's own title.
juce::StringArray channelTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu(), true); items.next();)
        if (items.getItem().itemID > InstrumentRowComponent::channelItemBase)
            texts.add (items.getItem().text);
    return texts;
}

// Returns a copy made while the lock is held, so the caller can compare it without locking.
std::vector<bool> maskOf (PatternEngine& engine, int row)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    return engine.liveVariantMasks[static_cast<Vexla::Instrument> (row)];
}

// Owns the processor whose engine the rows refer to. Rows are created after the fixture in each
// test and so are destroyed before it, which their engine reference and callback need.
struct RowFixture
{
    std::unique_ptr<VexlaAudioProcessor> processor = std::make_unique<VexlaAudioProcessor>();
    int changes = 0;

    RowFixture() { trovik::theme::applySelection ({0, 0}, true); }

    PatternEngine& engine() { return processor->editEngine; }

    std::unique_ptr<InstrumentRowComponent> makeRow (int row)
    {
        auto component = std::make_unique<InstrumentRowComponent> (static_cast<Vexla::Instrument> (row), engine());
        component->setBounds (16, 151, 160, 40);
        // Counts notifications through the captured fixture, letting tests tell a real change from
        // a mere rebuild.
        component->onSoundChanged = [this]
        { ++changes; };
        return component;
    }
};

// Two sounds, then the default index 0 and channel 10. The flags enable only the first sound, so a
// test whose live mask is {false, true} shows that the mask wins over the kit.
const InstrumentMapping kicks{{{36, "Kick", true}, {35, "Kick 2", false}}, 0, 10};

TEST (InstrumentRow, ShowsTheFirstEnabledSoundOfTheKit)
{
    RowFixture f;
    install (f.engine(), userKit ("user_kicks", {{bd, kicks}}), "user_kicks", {{Vexla::BD, {false, true}}});
    auto row = f.makeRow (bd);
    auto& box = row->getSelector();

    EXPECT_EQ (box.rowName, "Kick 2");
    EXPECT_EQ (box.getTitle(), "Kick 2");
    EXPECT_EQ (box.getTooltip(), "Kick 2 | MIDI note 35 | Channel 10");
    // Item ids are the sound's index plus one, because a ComboBox uses 0 for no selection.
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (itemTexts (box), (juce::StringArray{"Kick - MIDI 36 (C1)", "Kick 2 - MIDI 35 (B0)", "MIDI channel (current: 10)"}));
    EXPECT_TRUE (channelTexts (box).contains ("Channel 10 (current)"));
    // The row is 160 x 40; margins of 4 px at the sides and 6 px above and below leave 152 x 28.
    EXPECT_EQ (row->getSelector().getBounds(), juce::Rectangle<int> (4, 6, 152, 28));

    // No sound enabled: the kit's default index, clamped to the sounds.
    install (f.engine(), userKit ("user_default", {{bd, {{{36, "Kick", false}, {35, "Kick 2", false}}, 7, 10}}}), "user_default", {{Vexla::BD, {false, false}}});
    // Index 7 is past the two sounds and is clamped to 1, the second one.
    EXPECT_EQ (row->displayName(), "Kick 2");
}

TEST (InstrumentRow, ABlankLabelIsNamedByItsNote)
{
    RowFixture f;
    install (f.engine(), userKit ("user_blank", {{sn, {{{38, "  ", true}}, 0, 10}}}), "user_blank", {{Vexla::SN, {true}}});
    auto row = f.makeRow (sn);

    // A label of spaces counts as blank. Note names put C3 at 60, so the octave is note / 12 - 2:
    // for 38 that is 3 - 2 = 1, with 2 semitones left over, hence D1.
    EXPECT_EQ (row->getSelector().rowName, "D1");
    EXPECT_EQ (itemTexts (row->getSelector())[0], "MIDI 38 (D1)");
    EXPECT_EQ (InstrumentRowComponent::noteName (60), "C3");
    EXPECT_EQ (InstrumentRowComponent::noteName (36), "C1");
    EXPECT_EQ (InstrumentRowComponent::noteName (0), "C-2");
}

TEST (InstrumentRow, WithoutTheActiveKitRowsShowTheirNumberAndTheBuiltInSounds)
{
    RowFixture f;
    // The first kit of the catalog plays note 60 on the kick row, but it is not the selected
    // (missing) kit: the row lists the built-in sounds, none of which is the current note.
    install (f.engine(), userKit ("user_first", {{bd, {{{60, "Low", true}}, 0, 4}}}), "user_missing", {{Vexla::BD, {true}}}, true);

    for (int index = 0; index < 6; ++index)
    {
        auto row = f.makeRow (index);
        EXPECT_EQ (row->getSelector().rowName, "Row " + juce::String (index + 1));
    }

    auto kick = f.makeRow (bd);
    const auto& builtIn = Vexla::defaultNoteChoices.at (Vexla::BD);
    EXPECT_EQ (kick->soundChoices().size(), builtIn.size());
    // The extra entry is the channel submenu.
    EXPECT_EQ (itemTexts (kick->getSelector()).size(), (int)builtIn.size() + 1);
    EXPECT_EQ (f.engine().getRowNote (bd), 60);
    // Note 60 comes from the first kit and matches none of the listed sounds, so nothing is
    // selected.
    EXPECT_EQ (kick->getSelector().getSelectedId(), 0);
    // The channel comes from the first kit when the active one is missing.
    EXPECT_EQ (kick->currentChannel(), 4);

    // A kit that does not map the row: "Row n" too.
    install (f.engine(), userKit ("user_snare_only", {{sn, {{{38, "Snare", true}}, 0, 10}}}), "user_snare_only", {});
    // Installing a kit changes only the engine, so the existing row has to be rebuilt before its
    // name is read.
    kick->rebuildSelectorItems();
    EXPECT_EQ (kick->getSelector().rowName, "Row 1");
    // The selected kit exists here but lacks the kick row, so the channel falls back to 1 instead
    // of coming from another kit.
    EXPECT_EQ (kick->currentChannel(), 1);
}

TEST (InstrumentRow, ChoosingANoteTwoSoundsShareEnablesBoth)
{
    RowFixture f;
    const InstrumentMapping snares{{{37, "Rim", true}, {38, "Snare A", false}, {38, "Snare B", false}}, 0, 10};
    install (f.engine(), userKit ("user_snares", {{sn, snares}}), "user_snares", {{Vexla::SN, {true, false, false}}});
    auto row = f.makeRow (sn);
    ASSERT_EQ (row->getSelector().rowName, "Rim");

    // The synchronous notification runs the row's handler inside this call, so the checks below
    // already see the result. Item 3 is Snare B on note 38; Snare A shares that note and is
    // enabled with it, while Rim is switched off.
    row->getSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (maskOf (f.engine(), sn), (std::vector<bool>{false, true, true}));
    EXPECT_EQ (f.changes, 1);
    // The box re-reads the engine: the first enabled sound and its item.
    EXPECT_EQ (row->getSelector().rowName, "Snare A");
    // Item 3 was picked, yet the box settles on 2, the first enabled sound.
    EXPECT_EQ (row->getSelector().getSelectedId(), 2);
}

TEST (InstrumentRow, ChoosingAChannelChangesTheKitInMemoryOnly)
{
    RowFixture f;
    install (f.engine(), userKit ("user_kicks", {{bd, kicks}}), "user_kicks", {{Vexla::BD, {true, false}}});
    auto row = f.makeRow (bd);

    // Item 1003 stands for channel 3.
    row->getSelector().setSelectedId (1003, juce::sendNotificationSync);
    EXPECT_EQ (f.engine().getRowChannelArray()[0], 3);
    EXPECT_EQ (f.changes, 1);
    EXPECT_TRUE (itemTexts (row->getSelector()).contains ("MIDI channel (current: 3)"));
    const auto channels = channelTexts (row->getSelector());
    EXPECT_EQ (channels.size(), 16);
    EXPECT_EQ (channels[2], "Channel 3 (current)");
    EXPECT_EQ (channels[9], "Channel 10");
    EXPECT_EQ (row->getSelector().getTooltip(), "Kick | MIDI note 36 | Channel 3");
    // The channel item does not stay selected: the box returns to the current sound.
    EXPECT_EQ (row->getSelector().getSelectedId(), 1);

    // The new channel lives in the engine's catalog only; no profile file may appear for the kit.
    EXPECT_FALSE (DeviceProfiles::userProfilesFolder().getChildFile ("user_kicks.json").exists());
    EXPECT_EQ (maskOf (f.engine(), bd), (std::vector<bool>{true, false}));
}

TEST (InstrumentRow, AChoiceFromAStaleMenuOnlyRebuildsIt)
{
    RowFixture f;
    install (f.engine(), userKit ("user_kicks", {{bd, kicks}}), "user_kicks", {{Vexla::BD, {true, false}}});
    auto row = f.makeRow (bd);

    // The row still holds the menu of user_kicks. Its item 2 was Kick 2, but the new kit has a
    // single sound, so applying that index would hit the wrong kit.
    install (f.engine(), userKit ("user_other", {{bd, {{{41, "Floor", true}}, 0, 2}}}), "user_other", {{Vexla::BD, {true}}});
    row->getSelector().setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (f.changes, 0);
    EXPECT_EQ (maskOf (f.engine(), bd), (std::vector<bool>{true}));
    EXPECT_EQ (row->getSelector().rowName, "Floor");
    EXPECT_EQ (itemTexts (row->getSelector())[0], "Floor - MIDI 41 (F1)");

    // A channel choice from a stale menu changes nothing either.
    install (f.engine(), userKit ("user_third", {{bd, {{{36, "K", true}}, 0, 9}}}), "user_third", {});
    // The menu now dates from user_other, while user_third is selected. The choice of channel 5
    // must be dropped, leaving the new kit's channel 9.
    row->getSelector().setSelectedId (1005, juce::sendNotificationSync);
    EXPECT_EQ (f.changes, 0);
    EXPECT_EQ (f.engine().getRowChannelArray()[0], 9);
}

/** Pixels of the name's colour in the selector painted at this width. */
int namePixels (InstrumentRowComponent& row, int width)
{
    auto& box = row.getSelector();
    // The box keeps this size afterwards, so each call sets its own width.
    box.setSize (width, 28);
    const auto image = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
    int count = 0;
    // The wide tolerance of 24 also counts softened glyph edges. Anything else painted near the
    // name's colour would be counted too, so the zero expected for a narrow box needs the box and
    // arrow to stay clear of it.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += coloursNear (image.getPixelAt (x, y), box.nameColour, 24) ? 1 : 0;
    return count;
}

// Tests both sides of the limit: 63 px still shows some of the name, 62 px none.
TEST (InstrumentRow, ASelectorNarrowerThan63PixelsShowsNoName)
{
    RowFixture f;
    install (f.engine(), userKit ("user_kicks", {{bd, kicks}}), "user_kicks", {{Vexla::BD, {true, false}}});
    auto row = f.makeRow (bd);

    EXPECT_GT (namePixels (*row, 152), 20);
    EXPECT_GT (namePixels (*row, 63), 0);
    EXPECT_EQ (namePixels (*row, 62), 0);
}

TEST (InstrumentRow, TheArrowIsMadeVisibleAgainstTheBox)
{
    using trovik::theme::contrastRatio;
    const juce::Colour surface (0xff45475a);
    const struct
    {
        juce::Colour arrow;
        bool unchanged;
    } cases[] = {
        {juce::Colour (0xffa6adc8), true},  // already shows
        {juce::Colour (0xff585b70), false}, // too close to the box: adjusted until it shows
    };
    for (const auto& c : cases)
    {
        const auto arrow = InstrumentRowComponent::readableArrowColour (c.arrow, surface);
        EXPECT_EQ (arrow == c.arrow, c.unchanged);
        // The arrow is blended onto the box at 90% opacity before measuring, since fading lowers
        // the contrast. The result must reach 3:1 in both cases, including the colour that is
        // returned unchanged.
        EXPECT_GE (contrastRatio (surface.overlaidWith (arrow.withMultipliedAlpha (0.9f)), surface), 3.0f);
    }
}
} // namespace
