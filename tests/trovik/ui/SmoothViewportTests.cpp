/*
 * Checks a viewport that turns wheel notches into a glide. The first tests cover the arithmetic
 * alone: pixels per notch, the choice of axis and the share of the way covered per frame. The
 * others send events through a headless window's peer and run each frame by hand with a clock they
 * set, so positions can be predicted. A notch only sets a target, and each frame then moves the
 * view part of the way there; the later tests go through what bypasses, stops or redirects that
 * glide.
 */
#include "support/HeadlessWindow.h"
#include "support/MessageLoop.h"
#include "trovik/ui/SmoothViewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using trovik::SmoothScrollAnimator;
using trovik::SmoothViewport;
namespace detail = trovik::SmoothScrollDetail;

// The share of the remaining way covered by a frame at the 50 ms cap, with a time constant of 45
// ms: e^(-1.11) is about 0.329, which leaves 0.671.
const double stallFraction = 1.0 - std::exp (-50.0 / 45.0); // about 0.671

// All five fields are set because JUCE's struct gives them no defaults.
juce::MouseWheelDetails wheelDetails (float deltaX, float deltaY, bool isSmooth = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = isSmooth;
    wheel.isInertial = false;
    return wheel;
}

/** A 200 × 100 list of 1,000 pixels in a headless window, with a clock the test moves. */
struct ScrollingList
{
    // The viewport's clock callback reads this member through the captured this, so changing it is
    // enough to move time on.
    double clockSeconds = 0.0;
    juce::int64 eventTime = 1000;
    vexla::test::HeadlessWindow window{{0, 0, 200, 100}};
    SmoothViewport viewport{{}, [this]
                            { return clockSeconds; }};
    juce::Component content;

    ScrollingList()
    {
        // With 1,000 pixels of content in a view 100 high, the vertical position runs from 0 to
        // 900.
        content.setSize (180, 1000);
        viewport.setScrollBarsShown (true, false);
        // Passing false leaves ownership here; the viewport must not delete a component that is a
        // member of this struct.
        viewport.setViewedComponent (&content, false);
        viewport.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (viewport);
    }

    // wheel() changes JUCE's global modifier state, so it is cleared here to keep a held Ctrl or
    // Alt from leaking into the next list.
    ~ScrollingList() { juce::ModifierKeys::currentModifiers = {}; }

    // A negative deltaY scrolls down. The default position lies over the content, away from the
    // scroll bar.
    void wheel (float deltaY, juce::ModifierKeys mods = {}, bool isSmooth = false, float deltaX = 0.0f,
                juce::Point<float> position = {50.0f, 50.0f})
    {
        // The peer call takes no modifiers, so they have to be in the global state before the
        // event is sent.
        juce::ModifierKeys::currentModifiers = mods;
        window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position,
                                        eventTime++, wheelDetails (deltaX, deltaY, isSmooth));
    }

    // Takes an absolute time, not a step. The clock is set before the refresh so that the frame
    // callbacks already read the new time.
    void frameAt (double seconds)
    {
        clockSeconds = seconds;
        window.peer().refreshDisplay();
    }

    int viewY() const { return viewport.getViewPositionY(); }
    bool animating() const { return viewport.getAnimator().isAnimating(); }
};

TEST (SmoothViewport, WheelDistanceIsStepTimesDeltaTimesFourteenAndAtLeastOnePixel)
{
    struct Case
    {
        float delta;
        double step;
        double distance;
    };
    // The first row is 0.1 × 14 × 16 = 22.4. A delta of 0.001 gives 0.224, which is raised to one
    // pixel with its sign kept, while a delta of zero stays zero. A step of 10.7 counts as 10, so
    // the result is 14.
    const Case cases[] = {
        {0.1f, 16.0, 22.4},
        {0.001f, 16.0, 1.0},
        {-0.001f, 16.0, -1.0},
        {0.1f, 0.0, 22.4},  // no step: 16
        {0.1f, 10.7, 14.0}, // the step counts in whole pixels
        {-0.25f, 16.0, -56.0},
        {0.0f, 16.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (detail::wheelDistance (c.delta, c.step), c.distance, 1.0e-5) << c.delta << " step " << c.step;
}

TEST (SmoothViewport, WheelMoveFollowsTheAxesThatCanScroll)
{
    struct Case
    {
        const char* name;
        float deltaX, deltaY;
        bool vertical, horizontal, shift;
        juce::Point<double> move;
    };
    // The move has the opposite sign to the delta: 0.1 gives -22.4, towards the start. On a
    // vertical list the horizontal delta is dropped and not added, so 0.1 and 0.2 together give
    // only the -44.8 of the vertical one.
    const Case cases[] = {
        {"vertical list", 0.0f, 0.1f, true, false, false, {0.0, -22.4}},
        {"horizontal strip takes the vertical wheel", 0.0f, -0.1f, false, true, false, {22.4, 0.0}},
        {"shift turns the wheel horizontal", 0.0f, 0.1f, true, true, true, {-22.4, 0.0}},
        {"both deltas on both axes", 0.1f, 0.1f, true, true, false, {-22.4, -22.4}},
        {"horizontal delta on a vertical list", 0.1f, 0.2f, true, false, false, {0.0, -44.8}},
        {"horizontal delta alone on a vertical list", 0.1f, 0.0f, true, false, false, {0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        const auto move = detail::wheelMove (wheelDetails (c.deltaX, c.deltaY), {16.0, 16.0},
                                             {c.vertical, c.horizontal}, c.shift);
        EXPECT_NEAR (move.x, c.move.x, 1.0e-5) << c.name;
        EXPECT_NEAR (move.y, c.move.y, 1.0e-5) << c.name;
    }
}

TEST (SmoothViewport, FrameFractionIsExponentialAndCappedAtFiftyMilliseconds)
{
    // Both 200 ms and 50 ms give 0.671 because of the cap, while 16 ms gives about 0.299. A clock
    // that runs backwards gives no movement.
    EXPECT_NEAR (detail::approachFraction (0.2), stallFraction, 1.0e-4);
    EXPECT_NEAR (detail::approachFraction (0.05), stallFraction, 1.0e-4);
    EXPECT_NEAR (detail::approachFraction (0.016), 1.0 - std::exp (-16.0 / 45.0), 1.0e-9);
    EXPECT_EQ (detail::approachFraction (-0.1), 0.0);
}

TEST (SmoothViewport, NotchesAddUpAndTheViewGlidesToTheTarget)
{
    ScrollingList list;
    list.wheel (-0.1f);
    list.wheel (-0.1f);

    EXPECT_TRUE (list.animating());
    // Two notches of 22.4 pixels add up to 44.8, which the view shows as 45 once the glide is
    // over.
    EXPECT_NEAR (list.viewport.getAnimator().getTarget().y, 44.8, 1.0e-4);
    EXPECT_EQ (list.viewY(), 0) << "the wheel only sets the target";

    int previous = 0;
    // The limit of 60 frames, one second on the test clock, makes a glide that does not end fail
    // below and not hang.
    for (int frame = 1; frame <= 60 && list.animating(); ++frame)
    {
        list.frameAt (frame / 60.0);
        // Equal positions are allowed because the view moves in whole pixels and a late frame may
        // cover less than one.
        EXPECT_GE (list.viewY(), previous);
        previous = list.viewY();
    }
    EXPECT_FALSE (list.animating());
    EXPECT_EQ (list.viewY(), 45);
}

TEST (SmoothViewport, AFrameAfterAStallMovesOnlyFiftyMillisecondsWorth)
{
    ScrollingList list;
    list.wheel (-0.1f);
    // The frame comes 200 ms after the notch but counts as 50 ms: 22.4 × 0.671 is about 15.03,
    // shown as 15.
    list.frameAt (0.2);

    EXPECT_NEAR (list.viewport.getAnimator().getCurrent().y, 22.4 * stallFraction, 1.0e-3);
    EXPECT_EQ (list.viewY(), 15);
}

TEST (SmoothViewport, AnOppositeNotchRestartsFromTheAnimatedPosition)
{
    ScrollingList list;
    list.wheel (-0.1f);
    list.wheel (-0.1f);
    list.frameAt (0.05);
    const auto current = list.viewport.getAnimator().getCurrent().y;
    ASSERT_NEAR (current, 44.8 * stallFraction, 1.0e-3);

    // The view is at about 30.05 here, so the new target is about 7.65. Counting from the old
    // target of 44.8 would give 22.4 instead.
    list.wheel (0.1f);
    EXPECT_NEAR (list.viewport.getAnimator().getTarget().y, current - 22.4, 1.0e-4);
}

TEST (SmoothViewport, TheTargetStaysWithinTheContent)
{
    ScrollingList list;
    list.viewport.setViewPosition (0, 890);
    // 890 + 22.4 would be 912.4, past the last position of 900.
    list.wheel (-0.1f);
    EXPECT_NEAR (list.viewport.getAnimator().getTarget().y, 900.0, 1.0e-9);

    list.wheel (0.5f);
    list.wheel (0.5f);
    EXPECT_GE (list.viewport.getAnimator().getTarget().y, 0.0);
}

TEST (SmoothViewport, AtTheEndOfTheContentTheWheelReachesTheOuterList)
{
    vexla::test::HeadlessWindow window{{0, 0, 200, 100}};
    juce::Viewport outer;
    juce::Component page;
    SmoothViewport inner;
    juce::Component content;

    // The inner content is 300 high in a view of 100, so 200 is its last position. The outer page
    // is 400 high and still has room to scroll.
    content.setSize (180, 300);
    inner.setViewedComponent (&content, false);
    inner.setBounds (0, 0, 190, 100);
    page.setSize (190, 400);
    page.addAndMakeVisible (inner);
    outer.setViewedComponent (&page, false);
    outer.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (outer);

    inner.setViewPosition (0, 200);
    ASSERT_EQ (inner.getViewPositionY(), 200);

    window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {50.0f, 50.0f}, 1000,
                                    wheelDetails (0.0f, -0.1f));

    EXPECT_FALSE (inner.getAnimator().isAnimating());
    EXPECT_EQ (inner.getViewPositionY(), 200);
    // The outer list is a plain juce::Viewport that scrolls at once, so no frame has to run before
    // this check.
    EXPECT_GT (outer.getViewPositionY(), 0);
}

TEST (SmoothViewport, AClickStopsTheGlideAtOnce)
{
    ScrollingList list;
    // The target is 112 pixels away and a 16 ms frame covers about 0.299 of that, so the click
    // lands in mid-glide.
    list.wheel (-0.5f);
    list.frameAt (0.016);
    const auto stoppedAt = list.viewY();
    ASSERT_GT (stoppedAt, 0);

    list.window.click ({50.0f, 50.0f});
    EXPECT_FALSE (list.animating());

    // A further frame shows that the click ended the glide for good and did not just pause it.
    list.frameAt (0.032);
    EXPECT_EQ (list.viewY(), stoppedAt);
}

TEST (SmoothViewport, ATrackpadScrollsAtOnceAndModifiedWheelsNeverGlide)
{
    {
        ScrollingList list;
        list.wheel (-0.1f, {}, true);
        EXPECT_FALSE (list.animating());
        EXPECT_EQ (list.viewY(), 22) << "the viewport's own handling scrolls at once";
    }
    for (const auto modifier : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
    {
        // Each modifier gets a fresh list, so neither a glide nor a position carries over.
        ScrollingList list;
        list.wheel (-0.1f, juce::ModifierKeys (modifier));
        EXPECT_FALSE (list.animating()) << modifier;
    }
    {
        ScrollingList list;
        list.wheel (-0.1f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        EXPECT_TRUE (list.animating()) << "Shift alone still glides";
    }
}

TEST (SmoothViewport, AWheelOverTheScrollBarIsTheScrollBarsOwn)
{
    ScrollingList list;
    // The viewport fills the window from its top left corner, so bounds relative to the viewport
    // also serve as window coordinates.
    const auto bar = list.viewport.getVerticalScrollBar().getBoundsInParent().toFloat();
    ASSERT_FALSE (bar.isEmpty());

    list.wheel (-0.1f, {}, false, 0.0f, bar.getCentre());
    EXPECT_FALSE (list.animating()) << "no glide on top of the scroll bar's own step";

    // The scroll bar moves the view through the message loop and not within the wheel call, so the
    // test waits for up to a second.
    vexla::test::runMessageLoopUntil ([&list]
                                      { return list.viewY() > 0; },
                                      1000);
    EXPECT_EQ (list.viewY(), 16) << "one step of the scroll bar's own";
}

TEST (SmoothViewport, MovingTheViewElsewhereEndsTheGlideAtTheNextFrame)
{
    ScrollingList list;
    list.wheel (-0.5f);
    // The view is now somewhere the glide did not put it. The next frame has to give way and leave
    // it at 500, not pull it back towards the target of 112.
    list.viewport.setViewPosition (0, 500); // as a scroll-bar drag does
    list.frameAt (0.016);

    EXPECT_FALSE (list.animating());
    EXPECT_EQ (list.viewY(), 500);
}

TEST (SmoothViewport, KeysResizesAndHidingStopTheGlide)
{
    const std::function<void (ScrollingList&)> stoppers[] = {
        [] (ScrollingList& list)
        { list.viewport.keyPressed (juce::KeyPress (juce::KeyPress::downKey)); },
        [] (ScrollingList& list)
        { list.viewport.setSize (200, 90); },
        [] (ScrollingList& list)
        { list.viewport.setVisible (false); },
    };
    for (const auto& stop : stoppers)
    {
        ScrollingList list;
        list.wheel (-0.5f);
        // Makes sure there is a glide to stop. No frame runs between the stopper and the check, so
        // the stop has to be immediate.
        ASSERT_TRUE (list.animating());
        stop (list);
        EXPECT_FALSE (list.animating());
    }
}

TEST (SmoothViewport, AGlideInAWindowThatIsNotShowingEndsAtItsNextFrame)
{
    ScrollingList list;
    list.wheel (-0.5f);
    // Here the window is hidden and not the viewport itself, so the glide ends only when the next
    // frame runs, without moving the view.
    list.window.setVisible (false);
    list.frameAt (0.016);

    EXPECT_FALSE (list.animating());
    EXPECT_EQ (list.viewY(), 0);
}
} // namespace
