/*
 * Pins the kit overlay's geometry as exact pixel rectangles, without building a component or
 * window. The larger cases fill an Inputs value and read the Layout that compute returns, while
 * the row panel, sound card and chip helpers are also called directly with sizes of their own. The
 * expected numbers hang together through shared edges and gaps, so one changed spacing usually
 * moves several of them. No state passes between the tests.
 */
#include "profile_editor/KitOverlayLayout.h"

#include <gtest/gtest.h>

using namespace KitOverlayLayout;
using R = juce::Rectangle<int>;

namespace
{
// The size matches the bounds KitOverlayOnProcessor gives its overlay. Mode 1 is the kit list and
// mode 0 is editing.
Layout layoutAt (int mode, bool status, bool prompt = false)
{
    Inputs inputs;
    inputs.width = 960;
    inputs.height = 518;
    inputs.mode = mode;
    inputs.statusVisible = status;
    inputs.addPromptVisible = prompt;
    return compute (inputs);
}
} // namespace

TEST (KitOverlayLayout, BrowsingAtTheEditorsSize)
{
    const auto plain = layoutAt (1, false);
    // The card is centred: (960 - 800) / 2 = 80 and (518 - 420) / 2 = 49.
    EXPECT_EQ (plain.card, R (80, 49, 800, 420));
    EXPECT_EQ (plain.browser, R (100, 114, 760, 345));
    EXPECT_EQ (plain.statusLabel, R());
    // The buttons are placed from the right edge at 860: Close starts at 792, Delete ends 8 before
    // it at 784, and the title stops at 408, where New kit starts.
    EXPECT_EQ (plain.closeButton, R (792, 63, 68, 27));
    EXPECT_EQ (plain.newKitButton, R (408, 63, 96, 27));
    EXPECT_EQ (plain.deleteButton, R (708, 63, 76, 27));
    EXPECT_EQ (plain.titleLabel, R (100, 63, 308, 27));
    EXPECT_EQ (plain.saveButton, R()) << "Save shrinks to nothing while browsing";

    const auto withStatus = layoutAt (1, true);
    // The status line takes its 26 pixels and a gap of 4 from the list, 345 - 30 = 315, so the
    // bottom edge stays at 459.
    EXPECT_EQ (withStatus.browser, R (100, 114, 760, 315));
    EXPECT_EQ (withStatus.statusLabel, R (100, 433, 760, 26));
}

TEST (KitOverlayLayout, EditingAtTheEditorsSize)
{
    const auto l = layoutAt (0, false);
    EXPECT_EQ (l.card, R (80, 6, 800, 506));
    EXPECT_EQ (l.namePanel, R (100, 71, 760, 40));
    EXPECT_EQ (l.nameEditor, R (112, 77, 728, 28));
    EXPECT_EQ (l.auditionKeyboard, R (100, 424, 732, 78));
    // The octave buttons and the gap of 4 between them are 60 high, centred beside the 78 high
    // keyboard: 424 + 9 = 433.
    EXPECT_EQ (l.octaveUpButton, R (836, 433, 24, 28));
    EXPECT_EQ (l.octaveDownButton, R (836, 465, 24, 28));
    EXPECT_EQ (l.rowPanel, R (100, 121, 300, 295));
    EXPECT_EQ (l.soundPanel, R (414, 121, 446, 295));
    EXPECT_EQ (l.soundViewport, R (428, 207, 418, 199));
    EXPECT_EQ (l.rows[0], R (110, 155, 280, 38));
    // Rows repeat every 42 pixels, 38 plus a gap of 4: 155 + 5 * 42 = 365.
    EXPECT_EQ (l.rows[5], R (110, 365, 280, 38));
    EXPECT_EQ (l.rowSelectButtons[0], R (115, 158, 241, 32));
    EXPECT_EQ (l.rowAuditionButtons[0], R (356, 158, 29, 32));
    EXPECT_EQ (l.instrumentsLabel, R (110, 131, 280, 18));
    EXPECT_EQ (l.saveButton, R (708, 20, 76, 27));
    EXPECT_EQ (l.undoButton, R (636, 20, 28, 27));
    EXPECT_EQ (l.redoButton, R (668, 20, 28, 27));
    EXPECT_EQ (l.titleLabel, R (100, 20, 536, 27));
    EXPECT_EQ (l.addPromptLabel.getHeight(), 0);
    EXPECT_EQ (l.statusLabel, R());

    // Status and prompt share one 26 pixel line taken from the bottom of the viewport: 199 - 26 =
    // 173, and 207 + 173 = 380.
    for (const auto& [status, prompt] : {std::pair{true, false}, std::pair{false, true}})
    {
        const auto lined = layoutAt (0, status, prompt);
        EXPECT_EQ (lined.soundViewport, R (428, 207, 418, 173));
        EXPECT_EQ (lined.addPromptLabel, R (428, 380, 418, 26));
        EXPECT_EQ (lined.statusLabel, status ? lined.addPromptLabel : R());
    }
}

TEST (KitOverlayLayout, ASmallOverlayCentresTheCardAtNegativeCoordinates)
{
    Inputs inputs;
    inputs.width = 400;
    inputs.height = 300;
    inputs.mode = 0;
    const auto l = compute (inputs);
    // The card keeps its full size and overhangs evenly: (400 - 800) / 2 = -200 and (300 - 506) /
    // 2 = -103.
    EXPECT_EQ (l.card, R (-200, -103, 800, 506));

    Layout tiny;
    // Insets of 10 leave a width of 8 - 20, held at 0, and a height of 10 that the label uses up,
    // so the rows must stop at zero too.
    layOutRowPanel ({0, 0, 8, 30}, tiny);
    EXPECT_EQ (tiny.instrumentsLabel, R (10, 10, 0, 10));
    for (int k = 0; k < rowCount; ++k)
    {
        EXPECT_GE (tiny.rows[(size_t)k].getHeight(), 0);
        EXPECT_GE (tiny.rowSelectButtons[(size_t)k].getWidth(), 0);
        EXPECT_GE (tiny.rowAuditionButtons[(size_t)k].getWidth(), 0);
    }
}

TEST (KitOverlayLayout, SoundCardPartsFromTheRightThenTheChipAndName)
{
    const auto parts = soundCardParts (408);
    // Each button sits 28 + 4 = 32 pixels left of the one before, starting at 408 - 6 - 28 = 374.
    EXPECT_EQ (parts.removeButton, R (374, 6, 28, 24));
    EXPECT_EQ (parts.recordButton, R (342, 6, 28, 24));
    EXPECT_EQ (parts.playButton, R (310, 6, 28, 24));
    EXPECT_EQ (parts.defaultButton, R (278, 6, 28, 24));
    EXPECT_EQ (parts.noteChip, R (6, 11, 30, 14));
    EXPECT_EQ (parts.name, R (42, 6, 228, 24));

    // Insets of 6 leave 28 pixels, exactly the Remove button, so the later parts get no width.
    const auto narrow = soundCardParts (40);
    EXPECT_EQ (narrow.removeButton.getWidth(), 28);
    EXPECT_EQ (narrow.playButton.getWidth(), 0);
    EXPECT_EQ (narrow.name.getWidth(), 0);
    EXPECT_EQ (soundCardParts (0).removeButton.getWidth(), 0);
    EXPECT_EQ (soundListWidth (418), 408);
    EXPECT_EQ (soundListWidth (4), 0);
}

TEST (KitOverlayLayout, RowChipsFitTheSelectButton)
{
    auto xs = [] (const RowChips& chips)
    {
        std::vector<int> result;
        for (const auto& [note, bounds] : chips.shown)
            result.push_back (bounds.getX());
        return result;
    };

    // The fifth chip ends at 188 + 30 = 218; a sixth would end at 250, past the width of 241.
    const auto five = fitRowChips (241, {36, 37, 38, 39, 40}, 36);
    EXPECT_EQ (five.countLabel, R (6, 18, 50, 14));
    EXPECT_EQ (xs (five), (std::vector<int>{60, 92, 124, 156, 188}));
    EXPECT_TRUE (five.hidden.empty());

    // The overflow chip needs a place itself, so two notes are hidden although only one is too
    // many.
    const auto six = fitRowChips (241, {36, 37, 38, 39, 40, 41}, 36);
    EXPECT_EQ (xs (six), (std::vector<int>{60, 92, 124, 156}));
    EXPECT_EQ (six.hidden, (std::vector<int>{40, 41}));
    EXPECT_EQ (six.overflowChip, R (188, 18, 30, 14));

    const auto current = fitRowChips (241, {36, 37, 38, 39, 40, 41, 42}, 41);
    EXPECT_EQ (current.shown.back().first, 41) << "the current note takes the last place";
    EXPECT_EQ (current.hidden, (std::vector<int>{39, 40, 42}));

    EXPECT_TRUE (fitRowChips (241, {}, -1).shown.empty());
    EXPECT_TRUE (fitRowChips (241, {}, -1).hidden.empty());

    // Even the first chip, from 60 to 90, overruns the width of 70, yet the current note is still
    // shown.
    const auto cramped = fitRowChips (70, {36, 37, 38}, 38);
    ASSERT_EQ (cramped.shown.size(), 1u) << "at least one chip beside the overflow chip";
    EXPECT_EQ (cramped.shown.front().first, 38);
    EXPECT_EQ (cramped.hidden.size(), 2u);
}
