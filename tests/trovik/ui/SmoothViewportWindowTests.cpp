#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/SmoothViewport.h"

#include <cmath>

namespace
{
const double stallFraction = 1.0 - std::exp (-50.0 / 45.0); // about 0.671

/** A 200 × 100 list of 1,000 pixels in a real window whose display refreshes drive the glide. Each
    refresh first records where the view is, then moves the clock the glide reads: 200 ms at the
    first refresh (a stalled frame), a 60 Hz frame at each later one. */
struct SmoothViewportWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        content.setSize (180, 1000);
        viewport.setScrollBarsShown (true, false);
        viewport.setViewedComponent (&content, false);
        viewport.setBounds (0, 0, 200, 100);
        window.addAndMakeVisible (viewport);
        window.setBounds (100, 100, 200, 100);
        ASSERT_TRUE (show (window));
    }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {50.0f, 50.0f},
                                            eventTime++, details);
    }

    void countFrames()
    {
        frames = std::make_unique<juce::VBlankAttachment> (&window, [this]
                                                           {
            positions.push_back (viewport.getAnimator().getCurrent().y);
            clockSeconds += positions.size() == 1 ? 0.2 : 1.0 / 60.0; });
    }

    void mouse (juce::Point<int> inViewport, bool down)
    {
        const auto where = window.getLocalPoint (&viewport, inViewport).toFloat();
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                            down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, 0.0f, eventTime++);
    }

    double clockSeconds = 0.0;
    juce::int64 eventTime = 1000;
    juce::Component window;
    trovik::SmoothViewport viewport{{}, [this]
                                    { return clockSeconds; }};
    juce::Component content;
    std::vector<double> positions;
    std::unique_ptr<juce::VBlankAttachment> frames;
};
} // namespace

TEST_F (SmoothViewportWindow, TheWheelGlidesFrameByFrameAndAStallMovesOnlyFiftyMillisecondsWorth)
{
    wheel (-0.1f);
    ASSERT_TRUE (viewport.getAnimator().isAnimating());
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "the wheel only sets the target";
    countFrames();

    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return !viewport.getAnimator().isAnimating(); },
                                                   5000));
    EXPECT_EQ (viewport.getViewPositionY(), 22);

    // The first move after the stall covers 0.671 of the way, the later ones glide in many frames.
    auto moved = std::find_if (positions.begin(), positions.end(), [] (double y)
                               { return y > 0.0; });
    ASSERT_NE (moved, positions.end());
    EXPECT_NEAR (*moved, 22.4 * stallFraction, 1.0e-3);
    EXPECT_TRUE (std::is_sorted (positions.begin(), positions.end()));
    EXPECT_GE (std::count_if (moved, positions.end(), [] (double y)
                              { return y < 22.0; }),
               3);
}

TEST_F (SmoothViewportWindow, AScrollBarDragEndsTheGlideAtTheNextFrame)
{
    wheel (-0.5f);
    ASSERT_TRUE (viewport.getAnimator().isAnimating());

    // Drag the thumb (at the top of the 100 px track, a tenth of it) 40 px down.
    auto& bar = viewport.getVerticalScrollBar();
    const auto x = bar.getBoundsInParent().getCentreX();
    mouse ({x, 5}, true);
    for (int y = 10; y <= 45; y += 5)
        mouse ({x, y}, true);
    mouse ({x, 45}, false);

    // The scroll bar moves the view through the message loop; the glide then stops at the latest
    // at the next frame and leaves the view where the drag put it.
    countFrames();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return viewport.getViewPositionY() > 300; },
                                                   5000));
    const auto dragged = viewport.getViewPositionY();
    const auto framesBefore = positions.size();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return positions.size() > framesBefore; },
                                                   5000));
    EXPECT_FALSE (viewport.getAnimator().isAnimating());
    vexla::test::runMessageLoopFor (100);
    EXPECT_EQ (viewport.getViewPositionY(), dragged);
}
