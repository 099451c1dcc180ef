/*
 * Drives the section strip through mouse events, menu handlers, playback updates and rendered
 * snapshots. A fixture places the strip in a window and turns its callbacks into lines of text, so
 * a test can compare both the order and the arguments of what was reported. The pixel positions
 * rest on the default width: tabs are 124 px wide and start 128 px apart, and six or more sections
 * leave four tabs and an overflow button. Repaint checks read the areas collected by the window's
 * peer, while paint checks read single pixels.
 */
#include "editing/GridTestSupport.h"
#include "editing/SectionStripComponent.h"
#include "editing/SongAreaTestSupport.h"
#include "support/HeadlessWindow.h"
#include "support/MessageLoop.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
namespace theme = trovik::theme;

/** The default 684 x 30 strip in a window, with every callback recorded as text. */
struct StripFixture
{
    // Members are destroyed in reverse order, so the strip and the menu host go before the window
    // that contains them.
    HeadlessWindow window{{0, 0, 800, 300}};
    trovik::PopupMenuPlacement::Host menuHost;
    SectionStripComponent strip;
    PointerOn pointer{strip};
    juce::StringArray calls;

    explicit StripFixture (int sections = 3, int active = 0)
    {
        // The theme selection outlives a fixture and the paint test changes it, so it is set again
        // here.
        theme::applySelection ({0, 0}, true);
        window.addAndMakeVisible (strip);
        window.addAndMakeVisible (menuHost);
        menuHost.setBounds (window.getLocalBounds());
        strip.setBounds (0, 0, 684, 30);
        strip.setProject (songOf (sections, active));

        // The callbacks are attached after the first setProject, so calls starts out empty.
        strip.onSectionChosen = [this] (int s)
        { calls.add ("chosen " + juce::String (s)); };
        strip.onSectionMoved = [this] (int from, int to)
        { calls.add ("moved " + juce::String (from) + " " + juce::String (to)); };
        strip.onAddSection = [this]
        { calls.add ("add"); };
        strip.onRepeatCountChosen = [this] (int s, int repeats)
        { calls.add ("repeat " + juce::String (s) + " " + juce::String (repeats)); };
        strip.onRenameSection = [this] (int s)
        { calls.add ("rename " + juce::String (s)); };
        strip.onDuplicateSection = [this] (int s)
        { calls.add ("duplicate " + juce::String (s)); };
        strip.onClearSection = [this] (int s)
        { calls.add ("clear " + juce::String (s)); };
        strip.onDeleteSection = [this] (int s)
        { calls.add ("delete " + juce::String (s)); };
    }

    // Open menus are tracked globally. One left behind would make a later test's
    // dismissAllActiveMenus return true.
    ~StripFixture() { juce::PopupMenu::dismissAllActiveMenus(); }

    // At scale 1 a pixel of the image has the same coordinates as a point on the strip.
    juce::Image snapshot() { return strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f); }
};

TEST (SectionStripGestures, APressThatMoves4PxChoosesOneThatMoves5PxDrags)
{
    StripFixture f;
    f.pointer.pressDragRelease ({300.0f, 15.0f}, {304.0f, 15.0f});
    f.pointer.pressDragRelease ({300.0f, 15.0f}, {303.0f, 19.0f}); // 5 px diagonally, rounded
    // A drag that ends where it began is reported too: the section actions decide.
    f.pointer.pressDragRelease ({300.0f, 15.0f}, {305.0f, 15.0f});
    // The second number of "moved" is an insertion gap, not a tab. Both drags end left of tab 2's
    // centre at 256 + 62 = 318, which gives gap 2.
    EXPECT_EQ (f.calls, juce::StringArray ({"chosen 2", "moved 2 2", "moved 2 2"}));
}

TEST (SectionStripGestures, DropsLeftOfTheFirstCentreOrRightOfEveryCentre)
{
    // With section 0 current, tabs 0 to 3 are visible, with centres at 62, 190, 318 and 446. A
    // drop right of 446 gives the last visible section + 1 = 4, not the count of 6, because
    // sections 4 and 5 are hidden.
    StripFixture six (6);
    six.pointer.pressDragRelease ({300.0f, 15.0f}, {20.0f, 15.0f});
    six.pointer.pressDragRelease ({300.0f, 15.0f}, {500.0f, 5.0f});   // last visible tab is 3
    six.pointer.pressDragRelease ({300.0f, 15.0f}, {650.0f, 200.0f}); // y does not matter
    EXPECT_EQ (six.calls, juce::StringArray ({"moved 2 0", "moved 2 4", "moved 2 4"}));

    StripFixture three (3);
    three.pointer.pressDragRelease ({300.0f, 15.0f}, {650.0f, 15.0f});
    EXPECT_EQ (three.calls, juce::StringArray ({"moved 2 3"})); // at most the count
}

TEST (SectionStripGestures, PlusAddsWithTheLeftButtonOnlyAndTheButtonsAreNotTabs)
{
    StripFixture f;
    // With three tabs the "+" button covers x 384 to 409.
    f.pointer.press ({390.0f, 15.0f});
    f.pointer.release ({390.0f, 15.0f});
    // The release event carries no button, so the press has to tell left from right.
    f.pointer.rightPress ({390.0f, 15.0f});
    f.pointer.release ({390.0f, 15.0f});
    f.pointer.press ({126.0f, 15.0f}); // the gap
    // The drag ends over tab 1, but a press that began in a gap has no tab to move.
    f.pointer.dragTo ({200.0f, 15.0f});
    f.pointer.release ({200.0f, 15.0f});
    EXPECT_EQ (f.calls, juce::StringArray ({"add"}));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()); // the right click opened nothing
}

TEST (SectionStripGestures, HoverFollowsThePointerSetsTheCursorAndFeedsTheTooltip)
{
    StripFixture f (6);
    f.strip.setProject ([]
                        {
        auto song = songOf (6);
        // The tooltip's 6 bars come from pattern repeats 1 + 2 = 3, times the section's repeat
        // count of 2.
        song.sections[1].sequence.push_back (chipPattern ("B", 2));
        song.sections[1].repeatCount = 2;
        return song; }());

    struct Case
    {
        float x;
        // Codes from 0 up are section indices. Negative ones stand for no hit (-1), the "+" button
        // (-2) and the overflow button (-3).
        int code;
        const char* tooltip;
        bool hand;
    };
    const Case cases[] = {
        {140.0f, 1, "Section: S2 | 6 bars | 2 patterns", true},
        {520.0f, -3, "More sections", false},
        {570.0f, -2, "Add section", false},
        {126.0f, -1, "", false},
    };
    for (const auto& c : cases)
    {
        f.pointer.move ({c.x, 10.0f});
        EXPECT_EQ (f.strip.getHoverCode(), c.code) << c.x;
        EXPECT_EQ (f.strip.getTooltip(), juce::String (c.tooltip)) << c.x;
        EXPECT_EQ (f.strip.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.hand) << c.x;
    }
    f.pointer.move ({10.0f, 10.0f});
    f.pointer.exit();
    EXPECT_EQ (f.strip.getHoverCode(), -1);
}

TEST (SectionStripGestures, ANewProjectDropsThePressTheHoverAndAStalePlayingSection)
{
    StripFixture f (4);
    f.strip.setPlaybackProgress (3, 0.5f);
    f.pointer.move ({140.0f, 10.0f});
    // The press is left open on purpose: its release comes after the project has changed and must
    // not choose or move a section that belonged to the old one.
    f.pointer.press ({300.0f, 15.0f});
    f.strip.setExternalDrop ({1, 2, -1});

    f.strip.setProject (songOf (2));
    EXPECT_EQ (f.strip.getPlayingSection(), -1);
    EXPECT_EQ (f.strip.getHoverCode(), -1);
    EXPECT_EQ (f.strip.getExternalDrop(), SectionStripComponent::DropTarget());
    f.pointer.release ({300.0f, 15.0f});
    EXPECT_TRUE (f.calls.isEmpty());

    // Section 1 exists in both projects, so the playing section is kept; only an index beyond the
    // new count is dropped.
    f.strip.setPlaybackProgress (1, 0.5f);
    f.strip.setProject (songOf (2));
    EXPECT_EQ (f.strip.getPlayingSection(), 1);
}

TEST (SectionStripMenus, SectionMenuTicksTheRepeatCountAndGreysDeleteForTheLastSection)
{
    StripFixture one (1);
    auto song = songOf (1);
    song.sections[0].repeatCount = 3;
    one.strip.setProject (song);
    // The list is flattened, submenus included, and items with id 0 are left out, so the repeat
    // entries appear between duplicate and clear.
    const auto entries = menuEntries (one.strip.buildSectionMenu (0));

    std::vector<int> ids;
    for (const auto& entry : entries)
        ids.push_back (entry.id);
    EXPECT_EQ (ids, std::vector<int> ({1, 2, 101, 102, 103, 104, 105, 106, 107, 108, 3, 4}));
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the 3 would become part of the second escape.
    EXPECT_EQ (findEntry (entries, 103)->text, juce::String (juce::CharPointer_UTF8 ("\xc3\x97"
                                                                                     "3")));
    // A repeat entry's id is 100 plus its count, so a count of 3 ticks 103 alone.
    for (int id = 101; id <= 108; ++id)
        EXPECT_EQ (findEntry (entries, id)->ticked, id == 103) << id;
    EXPECT_EQ (findEntry (entries, 3)->text, "Clear / Choose One Pattern");
    EXPECT_FALSE (findEntry (entries, 4)->enabled);

    StripFixture two (2);
    EXPECT_TRUE (findEntry (menuEntries (two.strip.buildSectionMenu (1)), 4)->enabled);
}

TEST (SectionStripMenus, SectionMenuResultsReachTheirCallbacksAndTheTickedRepeatNothing)
{
    StripFixture f (3);
    const auto handler = SectionStripComponent::makeSectionMenuHandler (f.strip, 2, 3);
    // The handler was made for section 2 with repeat count 3, so 103 asks for what is already set
    // and reports nothing. 0 is the result of a dismissed menu, and 109 lies past the last repeat
    // entry, 108.
    for (const auto result : {1, 2, 3, 4, 103, 104, 101, 0, 109})
        handler (result);
    EXPECT_EQ (f.calls, juce::StringArray ({"rename 2", "duplicate 2", "clear 2", "delete 2", "repeat 2 4", "repeat 2 1"}));
}

TEST (SectionStripMenus, OverflowResultsChooseTheHiddenSection)
{
    StripFixture f (7, 5);
    const auto hidden = f.strip.hiddenSectionIndices (f.strip.computeLayout());
    EXPECT_EQ (hidden, std::vector<int> ({3, 4, 6}));

    const auto handler = SectionStripComponent::makeOverflowMenuHandler (f.strip, hidden);
    // Results count from 1 into the hidden list: 3 picks its third entry, section 6, and 1 picks
    // section 3. 0 and 4 fall outside the list and are ignored.
    for (const auto result : {3, 1, 0, 4})
        handler (result);
    EXPECT_EQ (f.calls, juce::StringArray ({"chosen 6", "chosen 3"}));
}

TEST (SectionStripMenus, AResultAfterTheStripIsGoneIsDropped)
{
    auto f = std::make_unique<StripFixture> (3);
    const auto sectionHandler = SectionStripComponent::makeSectionMenuHandler (f->strip, 1, 1);
    const auto overflowHandler = SectionStripComponent::makeOverflowMenuHandler (f->strip, {2});
    // This counter lives outside the fixture, whose own call list is destroyed by the reset, so it
    // can still be read afterwards.
    int calls = 0;
    f->strip.onRenameSection = [&calls] (int)
    { ++calls; };
    f->strip.onSectionChosen = [&calls] (int)
    { ++calls; };
    f.reset();

    // Result 1 would mean rename here and the first hidden section below, so both handlers have to
    // notice that the strip has gone rather than ignore the number.
    sectionHandler (1);
    overflowHandler (1);
    EXPECT_EQ (calls, 0);
}

TEST (SectionStripMenus, MenusOpenFromTabsAndTheOverflowButtonWithEitherButton)
{
    StripFixture f (6);
    const std::tuple<float, bool, bool> presses[] = {
        {10.0f, true, true},   // right click on a tab: section menu
        {520.0f, false, true}, // overflow, left
        {520.0f, true, true},  // overflow, right
        {126.0f, true, false}, // beside the tabs
        {10.0f, false, false}, // left click on a tab presses it
    };
    for (const auto& [x, right, opens] : presses)
    {
        if (right)
            f.pointer.rightPress ({x, 10.0f});
        else
            f.pointer.press ({x, 10.0f});
        // The call closes the open menus and also tells whether there were any, so each press
        // starts with none open.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), opens) << x << (right ? " right" : " left");
        // A dismissed menu delivers its result later, through the message loop. Without this wait
        // the check after the loop could pass before a callback had its chance to run.
        runMessageLoopFor (20);
    }
    EXPECT_TRUE (f.calls.isEmpty()); // dismissed menus report nothing

    StripFixture none (3); // every section has a tab: the overflow menu has nothing to list
    // There is no overflow button to press with three sections, so the menu is asked for directly.
    none.strip.showOverflowMenu();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (SectionStripPlayback, ProgressRepaintsOnlyTheBandItMovedOrBothTabs)
{
    StripFixture f (3);
    auto& repainted = f.window.peer().repaintedAreas;
    const auto step = [&] (int section, float progress)
    {
        repainted.clear();
        f.strip.setPlaybackProgress (section, progress);
        // A copy is returned because the next step clears the peer's list.
        return std::vector<juce::Rectangle<int>> (repainted);
    };
    using Areas = std::vector<juce::Rectangle<int>>;

    EXPECT_EQ (step (0, 0.5f), (Areas{{0, 0, 124, 30}}));
    EXPECT_EQ (step (0, 0.50005f), Areas{});
    // On a 124 px tab the playhead moves from 62 to 74.4. Widened by 8 on both sides and rounded
    // outward, that is 54 to 83, a width of 29.
    EXPECT_EQ (step (0, 0.6f), (Areas{{54, 0, 29, 30}}));
    // A change of section repaints the tab left behind and the new one in full. The progress of
    // 2.0 is clamped to 1.
    EXPECT_EQ (step (1, 2.0f), (Areas{{0, 0, 124, 30}, {128, 0, 124, 30}}));
    EXPECT_EQ (f.strip.getPlayingProgress(), 1.0f);
    EXPECT_EQ (step (7, 0.5f), (Areas{{128, 0, 124, 30}})); // no such section: no valid position
    EXPECT_EQ (f.strip.getPlayingSection(), -1);
    // Nothing was playing before this step either, so there is no tab to repaint.
    EXPECT_EQ (step (-1, 0.0f), Areas{});
}

TEST (SectionStripPaint, TabFillsMarkerAndPlayheadInDarkAndLightThemes)
{
    for (const auto light : {false, true})
    {
        StripFixture f (3, 1);
        // This must follow the fixture, whose constructor selects the dark theme, and come before
        // the colours below are looked up.
        theme::applySelection ({0, light ? 1 : 0}, !light);
        f.strip.setPlaybackProgress (0, 0.5f);
        // Kind 2 is an insertion between tabs, here at index 1, so the marker sits around x 126,
        // the middle of the gap between tabs 0 and 1.
        f.strip.setExternalDrop ({2, -1, 1});
        const auto image = f.snapshot();
        saveRender (image, light ? "section-strip-light" : "section-strip-dark");
        SCOPED_TRACE (light ? "light" : "dark");

        const auto role = [] (int r)
        { return theme::roleColour (r); };
        const auto accent = juce::Colour (theme::getState().accentColour);
        const auto mantle = role (theme::role::mantle);
        const auto surface1 = role (theme::role::surface1);

        // Tab 2 is neither current nor playing; tab 1 is current.
        EXPECT_TRUE (coloursNear (image.getPixelAt (290, 5), surface1));
        EXPECT_TRUE (coloursNear (image.getPixelAt (160, 5), mantle.overlaidWith (role (theme::role::mauve).withAlpha ((juce::uint8)0x1f))));

        // The playhead line of progress 0.5 on tab 0 covers x 61 to 63; the progress fill ends before it.
        const auto line = surface1.overlaidWith (accent.withAlpha ((juce::uint8)204));
        EXPECT_TRUE (coloursNear (image.getPixelAt (61, 15), line));
        EXPECT_TRUE (coloursNear (image.getPixelAt (62, 15), line));
        EXPECT_TRUE (coloursNear (image.getPixelAt (63, 15), surface1));
        EXPECT_TRUE (coloursNear (image.getPixelAt (60, 15), surface1.overlaidWith (accent.withAlpha ((juce::uint8)36))));

        // The insertion marker for index 1 spans x 124.5 to 127.5: whole pixels 125 and 126, half of 124 and 127.
        const auto lavender = role (theme::mapRoleForAppearance (theme::role::lavender));
        // The marker lies in a gap, so its base is mantle and not a tab fill. The two lavender
        // layers together leave only about 4 percent of mantle showing.
        const auto bar = mantle.overlaidWith (lavender.withAlpha ((juce::uint8)0xf2)).overlaidWith (lavender.withAlpha ((juce::uint8)0x38));
        EXPECT_TRUE (coloursNear (image.getPixelAt (125, 15), bar));
        EXPECT_TRUE (coloursNear (image.getPixelAt (126, 15), bar));
        // A half-covered pixel is a mix of bar and background, so it is only required to differ
        // from the full bar colour.
        EXPECT_FALSE (coloursNear (image.getPixelAt (124, 15), bar, 10));
        EXPECT_FALSE (coloursNear (image.getPixelAt (127, 15), bar, 10));
    }
}

TEST (SectionStripPaint, ABlankNameShowsTheSectionsNumber)
{
    const auto render = [] (const char* name)
    {
        StripFixture f (4, 0);
        auto song = songOf (4);
        // Section 3 is the last of four tabs and is not current, so its tab covers x 384 to 507,
        // the columns compared below.
        song.sections[3].name = name;
        f.strip.setProject (song);
        return f.snapshot();
    };
    const auto blank = render ("   ");
    const auto named = render ("Section 4");
    const auto other = render ("Section 5");
    saveRender (blank, "section-strip-blank-name");

    const auto sameTab = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 384; x < 508; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE (sameTab (blank, named));
    // This guards the comparison itself: a name that differs by one digit must change the pixels,
    // or the match above would prove nothing.
    EXPECT_FALSE (sameTab (blank, other));
}

} // namespace
