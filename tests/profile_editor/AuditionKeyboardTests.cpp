/*
 * Exercises the kit editor's audition keyboard without putting it in a window. A base note decides
 * which keys are shown, and notes from the host may move that base. Hovering picks a key, while
 * drawn marks and tooltips tell which groups a key belongs to. The tests hand mouse events and
 * ticks to the components directly and read the result back through the Keys fixture and Sounds.
 */
#include "KitSoundsFixture.h"
#include "profile_editor/RowAccentColour.h"

#include <gtest/gtest.h>

using namespace kitsounds;

TEST (AuditionKeyboard, TheBaseSetsTheRangeAndTheOctaveButtons)
{
    struct Case
    {
        int base, storedBase, low, high;
        bool downEnabled, upEnabled;
    };
    // The base is held between 0 and 96 and shows 36 keys, cut off at note 127: base 93 would end
    // at 128 and so ends at 127. A base between octaves is kept as it is, and at 93 the up button
    // stays enabled because 96 has not been reached.
    for (const auto& c : {Case{-5, 0, 0, 35, false, true},
                          Case{36, 36, 36, 71, true, true},
                          Case{93, 93, 93, 127, true, true},
                          Case{100, 96, 96, 127, true, false}})
    {
        Keys k;
        Sounds::setAuditionBase (*k, c.base);
        EXPECT_EQ (Sounds::auditionBase (*k), c.storedBase) << c.base;
        EXPECT_EQ (k.kb().getRangeStart(), c.low) << c.base;
        EXPECT_EQ (k.kb().getRangeEnd(), c.high) << c.base;
        EXPECT_EQ (k.kb().getLowestVisibleKey(), c.low) << c.base;
        EXPECT_EQ (Sounds::octaveDown (*k).isEnabled(), c.downEnabled) << c.base;
        EXPECT_EQ (Sounds::octaveUp (*k).isEnabled(), c.upEnabled) << c.base;
    }
}

TEST (AuditionKeyboard, FollowsAHostNoteOutsideTheKeysOnlyWhenFree)
{
    struct Case
    {
        const char* what;
        int note;
        bool hostPlaying, keyHeld;
        int base;
    };
    // The starting base of 36 shows notes 36 to 71, so 71 moves nothing. Note 80 moves the base to
    // 60, which puts the note in the second octave shown, 72 to 83. At either end the base stops
    // at its limits, 96 and 0. A playing host or a held key blocks the move, so the keys do not
    // shift under the user's finger.
    for (const auto& c : {Case{"top note", 127, false, false, 96},
                          Case{"while the host plays", 127, true, false, 36},
                          Case{"while a key is held", 127, false, true, 36},
                          Case{"a visible note", 71, false, false, 36},
                          Case{"into the second octave shown", 80, false, false, 60},
                          Case{"a low note", 5, false, false, 0}})
    {
        Keys k;
        k.hostPlaying = c.hostPlaying;
        if (c.keyHeld)
            k.kb().heldNote = 48;
        k.hostNoteOn (c.note);
        k.overlay->tick();
        EXPECT_EQ (Sounds::auditionBase (*k), c.base) << c.what;
    }
}

TEST (AuditionKeyboard, HoverFindsBlackKeysFirstAndLeavingClearsIt)
{
    Keys k;
    // Note 61 is a black key lying over the edges of its white neighbours, so it has to be tested
    // before them or the point would count as a white key.
    k.kb().mouseMove (k.at (k.on (61), 0));
    EXPECT_EQ (Sounds::hoveredNote (*k), 61);
    EXPECT_EQ (k.kb().highlightedNote, 61);
    k.kb().mouseMove (k.at (k.on (60), 0));
    EXPECT_EQ (Sounds::hoveredNote (*k), 60);
    k.kb().mouseExit (k.at ({-5, -5}, 0));
    EXPECT_EQ (Sounds::hoveredNote (*k), -1);
}

TEST (AuditionKeyboard, AKeyShowsOneMarkPerGroup)
{
    Keys k;
    // Kick, and both drum rows, which share one group.
    k.kb().rowMask[61] = 0b000101;
    k.kb().highlightedNote = 61;
    const auto image = k.kb().createComponentSnapshot (k.kb().getLocalBounds(), true, 1.0f);
    const auto r = k.kb().getRectangleForKey (61);
    // Samples the key at a fraction of its width, 30% of the way down. Two groups divide the width
    // between them, so a quarter and three quarters across fall into different marks.
    const auto sample = [&] (float fraction)
    { return image.getPixelAt (juce::roundToInt (r.getX() + fraction * r.getWidth()), juce::roundToInt (r.getY() + 0.3f * r.getHeight())); };

    EXPECT_EQ (sample (0.25f).getARGB(), RowAccentColour::forRow (0).getARGB());
    EXPECT_EQ (sample (0.75f).getARGB(), RowAccentColour::forRow (2).getARGB());
}

TEST (AuditionKeyboard, TooltipsNameTheKeysGroups)
{
    Keys k;
    auto& kb = k.kb();
    kb.groupNames = {"Kick", "Snare", "Drums", "", "Closed", "Open"};
    // Bits 0 and 2 pick "Kick" and "Drums" from groupNames. A key with no bits set reads
    // "Unassigned", and -1, meaning no key, gives an empty tooltip.
    kb.rowMask[36] = 0b000101;
    kb.hostActive[36] = 1;
    EXPECT_EQ (kb.tooltipForNote (61), "MIDI 61: Unassigned");
    EXPECT_EQ (kb.tooltipForNote (36), "MIDI 36 (host input): Kick, Drums");
    EXPECT_EQ (kb.tooltipForNote (-1), "");
}
