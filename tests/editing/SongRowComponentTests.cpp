/*
 * Drives a song row with pointer events, menu results and direct timer calls, then checks its
 * chain, selection, scroll position, repaints and pixels. Most tests go through RowFixture, which
 * logs the row's callbacks in order and counts the notices sent around a chain edit. The x
 * positions in the tests follow from one layout: chips are 124 px wide and start every 128 px, so
 * chip 1 covers 128 to 251, and a 26 px add slot follows the last chip until there are 16.
 */
#include "editing/GridTestSupport.h"
#include "editing/SongAreaTestSupport.h"
#include "editing/SongRowComponent.h"
#include "support/HeadlessWindow.h"
#include "support/MessageLoop.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
namespace theme = trovik::theme;

// Names the chips A, B, C and so on, so that every chip can be told apart after a move.
std::vector<Vexla::PatternData> chainOf (int count)
{
    std::vector<Vexla::PatternData> chain;
    for (int i = 0; i < count; ++i)
        chain.push_back (chipPattern (std::string (1, (char)('A' + i))));
    return chain;
}

// Joins the names in chain order, so one string comparison checks a whole reorder: ABC with its
// first chip moved to the end reads BCA.
std::string names (const std::vector<Vexla::PatternData>& chain)
{
    std::string text;
    for (const auto& pattern : chain)
        text += pattern.name;
    return text;
}

/** A row in a 500 px viewport in a window, with every callback recorded as text and the two
    chain-edit notices counted. */
struct RowFixture
{
    // Members are destroyed in reverse order, so the pointer and the row go before the viewport
    // and window that show them.
    HeadlessWindow window{{0, 0, 900, 200}};
    trovik::PopupMenuPlacement::Host menuHost;
    juce::Viewport viewport;
    SongRowComponent row;
    PointerOn pointer{row};
    juce::StringArray calls;
    int beforeEdits = 0, edits = 0;
    // The answer given to the row when a chip is dropped; true means the drop was taken elsewhere
    // and the row must not reorder.
    bool consumeDrops = false;

    explicit RowFixture (int chips = 3, int viewWidth = 500)
    {
        // The theme is shared state that other tests change, so each fixture sets it anew.
        theme::applySelection ({0, 0}, true);
        window.addAndMakeVisible (viewport);
        window.addAndMakeVisible (menuHost);
        menuHost.setBounds (window.getLocalBounds());
        viewport.setBounds (0, 0, viewWidth, 36);
        viewport.setScrollBarsShown (false, true);
        // False leaves ownership with the fixture; the row is a member and must not be deleted by
        // the viewport.
        viewport.setViewedComponent (&row, false);
        // Set before the callbacks are attached, so the log and both counters start empty whatever
        // this call reports.
        row.setChain (chainOf (chips));

        row.onChipChosen = [this] (int c)
        { calls.add ("chosen " + juce::String (c)); };
        row.onBeforeChainEdit = [this]
        { ++beforeEdits; };
        row.onChainEdited = [this]
        { ++edits; };
        row.onAddPattern = [this]
        { calls.add ("add"); };
        // Logged once per chip, since the number of move events in a drag is of no interest to the
        // tests.
        row.onChipDragMove = [this] (int c, juce::Point<int>)
        { calls.addIfNotAlreadyThere ("drag " + juce::String (c)); };
        row.onChipDropOutside = [this] (int c, juce::Point<int>)
        {
            calls.add ("drop " + juce::String (c));
            return consumeDrops;
        };
        row.onChipDragEnd = [this]
        { calls.add ("end"); };
        row.onReplaceChip = [this] (int c)
        { calls.add ("replace " + juce::String (c)); };
        row.onRenameChip = [this] (int c)
        { calls.add ("rename " + juce::String (c)); };
        row.onSaveChipAsUserPattern = [this] (int c)
        { calls.add ("save " + juce::String (c)); };
        row.onDeleteAll = [this]
        { calls.add ("delete all"); };
    }

    // A menu left open would live on into the next test and upset its checks on whether a menu was
    // showing.
    ~RowFixture() { juce::PopupMenu::dismissAllActiveMenus(); }

    // Hands the handler a result as if that entry had been picked, without opening a menu. The
    // tests use 1 to replace, 2 to rename, 3 to save, 4 to copy, 5 to delete, 6 to delete all and
    // 0 for a menu closed without a choice.
    void chipMenu (int chip, int result) { SongRowComponent::makeChipMenuHandler (row, chip) (result); }
};

TEST (SongRowChain, AFullChainHasNoAddSlotAndNoCopyFifteenChipsHaveTheSlotAt1920)
{
    RowFixture full (16);
    EXPECT_FALSE (findEntry (menuEntries (full.row.buildChipMenu()), 4)->enabled);
    // Bypasses the disabled entry: the handler itself must refuse to grow a chain of 16.
    full.chipMenu (2, 4);
    EXPECT_EQ (full.row.getChainLength(), 16);
    EXPECT_EQ (full.beforeEdits + full.edits, 0);
    // A slot after chip 15 would start at 16 x 128 = 2048, so this press would hit it if there
    // were one.
    full.pointer.press ({2050.0f, 15.0f});
    full.pointer.release ({2050.0f, 15.0f});

    RowFixture fifteen (15);
    EXPECT_TRUE (findEntry (menuEntries (fifteen.row.buildChipMenu()), 4)->enabled);
    fifteen.pointer.press ({1920.0f, 15.0f});
    fifteen.pointer.release ({1920.0f, 15.0f});
    fifteen.pointer.rightPress ({1930.0f, 15.0f}); // the add slot takes no right click
    fifteen.pointer.release ({1930.0f, 15.0f});

    EXPECT_TRUE (full.calls.isEmpty());
    EXPECT_EQ (fifteen.calls, juce::StringArray ({"add"}));
    // Returns true if a menu was open, so this proves that the right click on the add slot opened
    // none.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (SongRowChain, RightClicksOpenTheChipOrChainMenuButNothingBesideAnEmptyChain)
{
    RowFixture empty (0);
    empty.pointer.rightPress ({200.0f, 15.0f});
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    RowFixture f (3);
    // 10 lies on chip 0 and opens the chip menu; 450 lies beyond the add slot, which ends at 409,
    // and opens the chain menu.
    for (const auto x : {10.0f, 450.0f})
    {
        f.pointer.rightPress ({x, 15.0f});
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << x;
        // Menus close asynchronously, so the loop must run before the next press. It also lets the
        // empty result arrive, which must log nothing.
        runMessageLoopFor (20);
    }
    EXPECT_EQ (f.row.getSelectedChip(), -1); // a right click selects nothing
    EXPECT_TRUE (f.calls.isEmpty());
}

TEST (SongRowChain, APressSelectsAt4PxTheReleaseChoosesAt5PxItDrags)
{
    RowFixture f (3);
    f.pointer.press ({140.0f, 15.0f});
    EXPECT_EQ (f.row.getSelectedChip(), 1);
    f.pointer.dragTo ({144.0f, 15.0f});
    EXPECT_FALSE (f.row.isDragging());
    f.pointer.release ({144.0f, 15.0f});

    // The drop is offered to the callback even though it lands on the chip's own place, and the
    // end notice comes last. The first entry in the log is from the 4 px gesture above.
    f.pointer.pressDragRelease ({140.0f, 15.0f}, {145.0f, 15.0f});
    EXPECT_EQ (f.calls, juce::StringArray ({"chosen 1", "drag 1", "drop 1", "end"}));
    EXPECT_EQ (f.row.getChainLength(), 3);
}

TEST (SongRowChain, ReorderingMovesTheChipRenumbersAndReportsOnlyRealMoves)
{
    RowFixture f (3);
    f.row.setPlaybackProgress (2, 0.5f);
    f.pointer.pressDragRelease ({10.0f, 15.0f}, {450.0f, 15.0f}); // chip 0 to slot 3
    EXPECT_EQ (names (f.row.getChain()), "BCA");
    EXPECT_EQ (f.row.getSelectedChip(), 2); // the press selected chip 0, which moved along
    // The playing mark stays with chip C, which moved from 2 to 1.
    EXPECT_EQ (f.row.getPlayingChip(), 1);
    EXPECT_EQ (f.beforeEdits, 1);
    EXPECT_EQ (f.edits, 1);

    // Onto its own place, before or after itself: nothing.
    f.pointer.pressDragRelease ({140.0f, 15.0f}, {150.0f, 15.0f});
    f.pointer.pressDragRelease ({140.0f, 15.0f}, {200.0f, 15.0f});
    EXPECT_EQ (names (f.row.getChain()), "BCA");
    EXPECT_EQ (f.beforeEdits, 1);
    EXPECT_EQ (f.edits, 1);

    // A drop taken by the section strip leaves the chain alone.
    f.consumeDrops = true;
    // The same gesture moved a chip at the start of this test, so only the consumed drop holds it
    // back now.
    f.pointer.pressDragRelease ({10.0f, 15.0f}, {450.0f, 15.0f});
    EXPECT_EQ (names (f.row.getChain()), "BCA");
    EXPECT_EQ (f.edits, 1);
}

TEST (SongRowChain, CopyInsertsAfterTheChipAndDeleteShiftsTheRest)
{
    RowFixture f (5);
    f.row.setPlaybackProgress (4, 0.5f);
    // The copy of C goes in at 3 and becomes the selected chip, which pushes the playing E from 4
    // to 5.
    f.chipMenu (2, 4);
    EXPECT_EQ (names (f.row.getChain()), "ABCCDE");
    EXPECT_EQ (f.row.getSelectedChip(), 3);
    EXPECT_EQ (f.row.getPlayingChip(), 5);
    // The literal is split because a hex escape takes in every hex digit that follows, so the 1
    // would otherwise become part of it.
    EXPECT_EQ (f.row.getRepeatButton (5)->getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x97"
                                                                                                 "1")));

    // Deleting the playing chip clears the mark instead of passing it to a neighbour.
    f.chipMenu (5, 5); // the playing chip
    EXPECT_EQ (names (f.row.getChain()), "ABCCD");
    EXPECT_EQ (f.row.getPlayingChip(), -1);
    f.row.setPlaybackProgress (4, 0.5f);
    // Both marks lie to the right of the deleted chip and drop by one: playing 4 to 3, selected 3
    // to 2.
    f.chipMenu (0, 5); // left of the playing and the selected chip
    EXPECT_EQ (names (f.row.getChain()), "BCCD");
    EXPECT_EQ (f.row.getPlayingChip(), 3);
    EXPECT_EQ (f.row.getSelectedChip(), 2);
    f.chipMenu (2, 5); // the selected chip
    EXPECT_EQ (f.row.getSelectedChip(), -1);
    // Three chips remain, so the buttons end at index 2.
    EXPECT_EQ (f.row.getRepeatButton (3), nullptr);

    EXPECT_EQ (f.beforeEdits, 4);
    EXPECT_EQ (f.edits, 4);
    f.chipMenu (7, 5); // a stale chip
    EXPECT_EQ (f.edits, 4);
}

TEST (SongRowChain, OtherMenuResultsGoToTheirCallbacksAndNotAfterTheRowIsGone)
{
    // Held by pointer so that the row can be destroyed in the middle of the test.
    auto f = std::make_unique<RowFixture> (3);
    // Result 0 comes last and adds no entry. The first "delete all" is from result 6, the second
    // from the chain menu's result 1.
    for (const auto result : {1, 2, 3, 6, 0})
        f->chipMenu (1, result);
    SongRowComponent::makeChainMenuHandler (f->row) (1);
    EXPECT_EQ (f->calls, juce::StringArray ({"replace 1", "rename 1", "save 1", "delete all", "delete all"}));

    // A menu can deliver its result after its row has gone, so handlers made now are called after
    // the reset and must do nothing. Result 5 would otherwise delete chip 0.
    const auto chipHandler = SongRowComponent::makeChipMenuHandler (f->row, 0);
    const auto chainHandler = SongRowComponent::makeChainMenuHandler (f->row);
    const auto repeatHandler = RepeatCountButton::makeMenuHandler (*f->row.getRepeatButton (0));
    f.reset();
    chipHandler (5);
    chainHandler (1);
    repeatHandler (3);
}

TEST (SongRowChain, ABlankNameShowsItsSlotNumberAndTheButtonKeepsTheStoredName)
{
    RowFixture f (0);
    auto chain = chainOf (3);
    chain[2].name = "  ";
    f.row.setChain (chain);

    auto& button = *f.row.getRepeatButton (2);
    // The tooltip and title keep the two stored spaces; only the painted chip falls back to its
    // slot number.
    EXPECT_EQ (button.getTooltip(), juce::String (juce::CharPointer_UTF8 ("  : play 1 times in total. Click to choose 1\xe2\x80\x93"
                                                                          "8 passes.")));
    EXPECT_EQ (button.getTitle(), "  : 1 total passes");
    EXPECT_EQ (button.getName(), "Repeat");

    // Changes nothing but the third chip's name and returns a picture of that chip alone, so two
    // results differ only through the name.
    const auto render = [&f] (const std::string& name)
    {
        auto renamed = f.row.getChain();
        renamed[2].name = name;
        f.row.setChain (renamed);
        return f.row.createComponentSnapshot ({256, 0, 124, 30}, true, 1.0f);
    };
    const auto blank = render ("  ");
    // Must come before the next render call, which replaces the blank name.
    saveRender (f.row.createComponentSnapshot (f.row.getLocalBounds()), "song-row-blank-name");
    // The third chip has index 2 but is numbered from one, so a blank name must paint just like
    // this text.
    const auto named = render ("Slot 3");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 99; ++x) // left of the repeat button
            ASSERT_EQ (blank.getPixelAt (x, y), named.getPixelAt (x, y)) << x << ", " << y;
}

TEST (SongRowChain, TheRepeatButtonTakesItsOwnClicksAndReportsOnlyANewCount)
{
    RowFixture f (3);
    auto& button = *f.row.getRepeatButton (1);
    // Chip 1 starts at 128 and its button 99 px further in, at 227.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (227, 3, 24, 24));
    EXPECT_EQ (f.row.getComponentAt (235, 15), &button);

    // A headless peer has no native window to show the pointing hand in.
    button.setMouseCursor (juce::MouseCursor::NormalCursor);
    // Sent through the window, not straight to the row, so the button has to win the click by its
    // position.
    f.window.click ({235.0f, 15.0f});
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessageLoopFor (20);
    EXPECT_EQ (f.row.getSelectedChip(), -1);
    EXPECT_TRUE (f.calls.isEmpty());

    const auto handler = RepeatCountButton::makeMenuHandler (button);
    handler (1); // already 1
    // Zero is a menu closed without a choice, and like the unchanged count it must not be reported
    // as an edit.
    handler (0);
    EXPECT_EQ (f.beforeEdits + f.edits, 0);
    handler (4);
    EXPECT_EQ (f.row.getChain()[1].repeatCount, 4);
    EXPECT_EQ (f.row.getRepeatButton (1)->getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xc3\x97"
                                                                                                 "4")));
    EXPECT_EQ (f.beforeEdits, 1);
    EXPECT_EQ (f.edits, 1);

    const auto menu = menuEntries (button.buildRepeatMenu());
    ASSERT_EQ (menu.size(), 8u);
    // Exactly one entry is ticked, the count set above.
    for (const auto& entry : menu)
        EXPECT_EQ (entry.ticked, entry.id == 4) << entry.id;
}

TEST (SongRowView, TheRowGrowsInWholeChipsBeyondItsView)
{
    RowFixture four (4);
    // Four chips and the add slot need 4 x 128 + 26 = 538 px. The 38 px beyond the view are
    // rounded up to a whole 128, giving 628; three chips need 410 and fit.
    EXPECT_EQ (four.row.getWidth(), 628);
    EXPECT_EQ (four.row.getHeight(), 30);
    RowFixture three (3);
    EXPECT_EQ (three.row.getWidth(), 500);
}

TEST (SongRowView, ScrollingSnapsToChipBoundariesOnceItStops)
{
    RowFixture f (12);
    struct Step
    {
        int scrollTo, snapsTo;
    };
    // The order matters, as each step starts where the last one settled. 70 from 0 goes to its
    // nearest boundary, 128. Where the nearest boundary is the one just left, the row moves on one
    // in the direction of travel: 100 from 128 goes to 0, and 140 from 128 goes to 256.
    for (const auto& step : {Step{70, 128}, Step{100, 0}, Step{70, 128}, Step{140, 256}, Step{300, 384}})
    {
        f.viewport.setViewPosition (step.scrollTo, 0);
        EXPECT_TRUE (f.row.isTimerRunning());
        // Called directly instead of waiting for the timer to fire.
        f.row.timerCallback();
        EXPECT_EQ (f.viewport.getViewPositionX(), step.snapsTo) << step.scrollTo;
        EXPECT_EQ (f.row.getLastScrollX(), step.snapsTo);
        // Snapping moves the viewport too, and that must not leave the timer running.
        EXPECT_FALSE (f.row.isTimerRunning());
    }
}

TEST (SongRowView, SelectingAChipOutOfViewScrollsItIntoView)
{
    RowFixture f (8, 400);
    // Chip 5 ends at 764, so a 400 px view must start at 364 or later; the next whole chip is 384.
    f.row.setSelectedChip (5);
    EXPECT_EQ (f.viewport.getViewPositionX(), 384);
    EXPECT_EQ (f.row.getLastScrollX(), 384);
    f.row.setSelectedChip (1);
    EXPECT_EQ (f.viewport.getViewPositionX(), 128);
    // With eight chips, 9 is out of range: it clears the selection and leaves the scroll position
    // as it was.
    f.row.setSelectedChip (9);
    EXPECT_EQ (f.row.getSelectedChip(), -1);
    EXPECT_EQ (f.viewport.getViewPositionX(), 128);
}

TEST (SongRowView, HoverTextsNameTheChipOrTheAddSlot)
{
    RowFixture f (0);
    f.row.setChain ({chipPattern ("Groove"), chipPattern ("Break", 1, "Funk")});
    // One point each on chip 0, chip 1, the add slot at 256 to 281, and the empty space after it.
    const std::pair<float, const char*> cases[] = {{10.0f, "Groove"}, {130.0f, "Funk - Break"}, {260.0f, "Add a pattern to this section's chain"}, {300.0f, ""}};
    for (const auto& [x, text] : cases)
    {
        f.pointer.move ({x, 15.0f});
        EXPECT_EQ (f.row.getTooltip(), juce::String (text)) << x;
    }
    f.pointer.exit();
    EXPECT_EQ (f.row.getHoverIndex(), -99);
}

TEST (SongRowView, ProgressRepaintsTheBandItMovedOrBothChips)
{
    RowFixture f (3);
    auto& repainted = f.window.peer().repaintedAreas;
    // Clears the peer's list first and returns a copy, so each result holds the repaints of one
    // progress call.
    const auto step = [&] (int chip, float progress)
    {
        repainted.clear();
        f.row.setPlaybackProgress (chip, progress);
        return std::vector<juce::Rectangle<int>> (repainted);
    };
    using Areas = std::vector<juce::Rectangle<int>>;

    EXPECT_EQ (step (1, 0.5f), (Areas{{128, 0, 124, 30}}));
    // Too small a change to repaint anything.
    EXPECT_EQ (step (1, 0.50009f), Areas{});
    // Half of 124 px puts the old position at 190 and 0.6 puts the new one at about 202.4. With 8
    // px on either side the band runs from 182 to 211.
    EXPECT_EQ (step (1, 0.6f), (Areas{{182, 0, 29, 30}}));
    EXPECT_EQ (step (2, 0.0f), (Areas{{128, 0, 124, 30}, {256, 0, 124, 30}}));
    EXPECT_EQ (step (5, 0.0f), (Areas{{256, 0, 124, 30}})); // not a chip: cleared
    EXPECT_EQ (f.row.getPlayingChip(), -1);
}

TEST (SongRowPaint, TheAddSlotFollowsTheLastChipInBothThemes)
{
    for (const auto light : {false, true})
    {
        SongRowComponent row;
        theme::applySelection ({0, light ? 1 : 0}, !light);
        row.setChain (chainOf (15));
        // Wide enough for the slot after 15 chips at 1920 and for the place at 2048 where a
        // 16-chip row must show none.
        row.setSize (2100, 30);
        row.setSelectedChip (1);
        row.setEditedChips ({2});
        row.setPlaybackProgress (0, 0.4f);
        const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        saveRender (image.getClippedImage ({0, 0, 640, 30}), light ? "song-row-light" : "song-row-dark");
        saveRender (image.getClippedImage ({1800, 0, 300, 30}), light ? "song-row-end-light" : "song-row-end-dark");

        const auto surface1 = theme::roleColour (theme::role::surface1);
        const auto mantle = theme::roleColour (theme::role::mantle);
        // 1923 is inside the add slot, and 1950 is past its last pixel at 1945.
        EXPECT_TRUE (coloursNear (image.getPixelAt (1923, 5), surface1)) << light;
        EXPECT_TRUE (coloursNear (image.getPixelAt (1950, 5), mantle)) << light;

        row.setChain (chainOf (16));
        const auto full = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (coloursNear (full.getPixelAt (2053, 5), mantle)) << light;
    }
}
} // namespace
