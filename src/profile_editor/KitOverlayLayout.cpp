/*
 * Computes the overlay's rectangles from fixed offsets within a centred card, and fits the parts
 * of rows and sound cards into the width or height they are given. compute branches on the mode:
 * browsing returns early, while editing goes on to place the panels and passes the row panel to
 * layOutRowPanel. The fitting methods share take, which hands out space from a running remainder,
 * so parts placed late shrink to zero first when space is short. No state outlives a call.
 */
#include "profile_editor/KitOverlayLayout.h"

#include <algorithm>

namespace KitOverlayLayout
{
namespace
{
constexpr int headerTop = 14;
constexpr int headerHeight = 27;
constexpr int contentTop = 65;

/** Takes up to nominal from what is left. */
int take (int nominal, int& left)
{
    const auto amount = juce::jmax (0, juce::jmin (nominal, left));
    left -= amount;
    return amount;
}
} // namespace

juce::Rectangle<int> cardBounds (int width, int height, int mode)
{
    const int cardHeight = mode == 1 ? browsingCardHeight : editingCardHeight;
    // The card keeps its size whatever the overlay's, so a smaller overlay gives it a negative
    // position.
    return {(width - cardWidth) / 2, (height - cardHeight) / 2, cardWidth, cardHeight};
}

void layOutRowPanel (juce::Rectangle<int> panel, Layout& layout)
{
    const int px = panel.getX(), py = panel.getY(), pw = panel.getWidth();
    // The remainder excludes a margin of 10 above and below. A panel 295 high leaves 275; the
    // caption and its gap take 24 and five rows with gaps 210, so the last row still gets its full
    // 38 of the remaining 41.
    int left = juce::jmax (panel.getHeight() - 20, 0);
    const int hh = take (18, left);
    layout.instrumentsLabel = {px + 10, py + 10, juce::jmax (pw - 20, 0), hh};
    int y = py + 10 + hh + take (6, left);

    for (int k = 0; k < rowCount; ++k)
    {
        const int rh = take (38, left);
        const juce::Rectangle<int> row (px + 10, y, juce::jmax (pw - 20, 0), rh);
        layout.rows[(size_t)k] = row;
        y += rh + take (4, left);

        const int iw = juce::jmax (row.getWidth() - 10, 0);
        const int ih = juce::jmax (row.getHeight() - 6, 0);
        // The audition button claims its 29 pixels first and the select button gets the rest: a
        // row 280 wide has 270 inside, split into 241 and 29.
        const int aw = juce::jmin (iw, 29);
        layout.rowAuditionButtons[(size_t)k] = {row.getX() + 5 + iw - aw, row.getY() + 3, aw, ih};
        layout.rowSelectButtons[(size_t)k] = {row.getX() + 5, row.getY() + 3, iw - aw, ih};
    }
}

Layout compute (const Inputs& in)
{
    Layout l;
    l.card = cardBounds (in.width, in.height, in.mode);
    const int x0 = l.card.getX(), y0 = l.card.getY(), cardHeight = l.card.getHeight();
    const int hy = y0 + headerTop;

    l.closeButton = {x0 + 712, hy, 68, headerHeight};
    int cy = y0 + contentTop;

    if (in.mode == 1)
    {
        l.deleteButton = {x0 + 628, hy, 76, headerHeight};
        l.loadButton = {x0 + 524, hy, 88, headerHeight};
        l.editButton = {x0 + 432, hy, 84, headerHeight};
        l.newKitButton = {x0 + 328, hy, 96, headerHeight};
        l.titleLabel = {x0 + 20, hy, 308, headerHeight};

        // The 75 is the content top of 65 plus a bottom margin of 10, giving 345. A visible status
        // line takes 26 at the bottom and a gap of 4, leaving the browser 315.
        int ch = cardHeight - 75;
        if (in.statusVisible)
        {
            l.statusLabel = {x0 + 20, cy + ch - 26, 760, 26};
            ch -= 30;
        }
        l.browser = {x0 + 20, cy, 760, ch};
        return l;
    }

    l.saveButton = {x0 + 628, hy, 76, headerHeight};
    l.redoButton = {x0 + 588, hy, 28, headerHeight};
    l.undoButton = {x0 + 556, hy, 28, headerHeight};
    l.titleLabel = {x0 + 20, hy, 536, headerHeight};

    l.namePanel = {x0 + 20, y0 + contentTop, 760, 40};
    l.nameEditor = {x0 + 32, y0 + 71, 728, 28};
    cy = y0 + 115;
    // The content starts 115 below the card's top, under the name panel, and keeps a bottom margin
    // of 10: 506 - 125 = 381.
    const int ch = cardHeight - 125;

    l.octaveUpButton = {x0 + 756, cy + ch - 69, 24, 28};
    l.octaveDownButton = {x0 + 756, cy + ch - 37, 24, 28};
    l.auditionKeyboard = {x0 + 20, cy + ch - 78, 732, 78};
    l.rowPanel = {x0 + 20, cy, 300, ch - 86};
    l.soundPanel = {x0 + 334, cy, 446, ch - 86};

    const int rx = x0 + 348;
    // The prompt and the status share one strip at the bottom of the sound panel, and its height
    // is zero when neither shows.
    const int bh = (in.addPromptVisible || in.statusVisible) ? 26 : 0;
    const int by = cy + ch - 96 - bh;
    l.addPromptLabel = {rx, by, 418, bh};
    if (in.statusVisible)
        l.statusLabel = l.addPromptLabel;

    l.recordProgressLabel = {rx, cy + 10, 418, 16};
    l.channelBox = {x0 + 712, cy + 26, 54, 24};
    l.channelLabel = {rx, cy + 26, 356, 24};
    l.variantsLabel = {rx, cy + 58, 418, 24};
    // The height makes the viewport end exactly where the strip begins: 86 + ch - 182 - bh equals
    // ch - 96 - bh. Changing one offset means changing the other.
    l.soundViewport = {rx, cy + 86, 418, ch - 182 - bh};

    layOutRowPanel (l.rowPanel, l);
    return l;
}

SoundCardParts soundCardParts (int cardWidth)
{
    constexpr int top = (soundCardHeight - 24) / 2;
    SoundCardParts parts;
    int left = juce::jmax (cardWidth - 12, 0);
    int right = 6 + left;

    // Places a part against the moving right edge, then steps over the gap. The call order is
    // therefore the order from right to left, and the first parts called keep their width longest.
    auto fromRight = [&] (int width, int gap)
    {
        const int w = take (width, left);
        right -= w;
        const juce::Rectangle<int> bounds (right, top, w, 24);
        right -= take (gap, left);
        return bounds;
    };
    parts.removeButton = fromRight (28, 4);
    parts.recordButton = fromRight (28, 4);
    parts.playButton = fromRight (28, 4);
    parts.defaultButton = fromRight (28, 8);

    const int slot = take (30, left);
    const int chipWidth = juce::jmin (30, slot);
    parts.noteChip = {6 + (slot - chipWidth) / 2, top + 5, chipWidth, 14};
    const int gap = take (6, left);
    // The name gets whatever remains. For a card 408 wide the buttons and gaps use 132 of 396 and
    // the chip slot with its gap 36, so the name runs from 42 to 270, where the last button's gap
    // begins.
    parts.name = {6 + slot + gap, top, left, 24};
    return parts;
}

int soundListWidth (int viewportWidth)
{
    return juce::jmax (viewportWidth, 10) - 10;
}

RowChips fitRowChips (int buttonWidth, const std::vector<int>& notes, int currentNote)
{
    RowChips chips;
    int avail = juce::jmax (buttonWidth - 12, 0);
    const int c = take (50, avail);
    chips.countLabel = {6, 18, c, 14};
    const int gap = take (4, avail);

    const int noteCount = (int)notes.size();
    // A chip takes 28 and a gap of 4, with no gap needed after the last. If the notes do not all
    // fit, 30 is set aside for the overflow chip: a button 241 wide has 175 left, enough for 5
    // chips, or for 4 beside the overflow chip. At least one chip is kept, even if it is clipped.
    int m = juce::jmax ((avail + 4) / 32, 0);
    if (m < noteCount)
        m = juce::jmax ((avail - 30) / 32, 1);

    std::vector<int> shownNotes (notes.begin(), notes.begin() + juce::jmin (m, noteCount));
    const bool currentIsANote = std::find (notes.begin(), notes.end(), currentNote) != notes.end();
    // The current note replaces the last shown one when it would be left out. With seven notes,
    // room for four and the seventh current, the first three and the seventh show, and the other
    // three are hidden in order.
    if (currentIsANote && !shownNotes.empty() && std::find (shownNotes.begin(), shownNotes.end(), currentNote) == shownNotes.end())
        shownNotes.back() = currentNote;

    int x = 6 + c + gap;
    for (const auto note : shownNotes)
    {
        const int q = take (28, avail);
        chips.shown.push_back ({note, {x, 18, q, 14}});
        x += q + take (4, avail);
    }

    for (const auto note : notes)
        if (std::find (shownNotes.begin(), shownNotes.end(), note) == shownNotes.end())
            chips.hidden.push_back (note);
    chips.overflowChip = {x, 18, juce::jmin (avail, 30), 14};
    return chips;
}
} // namespace KitOverlayLayout
