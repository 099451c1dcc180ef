#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

namespace trovik
{
/** Glides a viewport's view position towards a target, one display frame at a time: an
    exponential approach with a 45 ms time constant that never covers more than 50 ms of motion
    in one frame, so a stalled frame does not jump. */
class SmoothScrollAnimator
{
public:
    /** Axes that may scroll even without a visible scroll bar (when the content overflows). */
    struct Permissions
    {
        bool vertical = false;
        bool horizontal = false;
    };

    /** Seconds on a monotonic clock. The display's refresh callback carries no time of its own,
        so each frame reads this clock; tests give their own. */
    using Clock = std::function<double()>;

    /** An empty clock means the high-resolution millisecond counter. */
    explicit SmoothScrollAnimator (juce::Viewport& viewportToMove, Clock clockToUse = {});
    ~SmoothScrollAnimator();

    /** Moves the target by a wheel step (in view-position pixels) and starts gliding. Returns
        true when the animation took the step, false when the view cannot move that way and the
        wheel should be handled as usual. */
    bool scrollBy (juce::Point<double> move);

    void start();
    void stop();

    /** One display frame at the given time on the clock. */
    void frame (double timestampSeconds);

    bool isAnimating() const noexcept { return animating; }
    juce::Point<double> getTarget() const noexcept { return target; }
    juce::Point<double> getCurrent() const noexcept { return current; }

    /** May be empty; asked whenever the scrollable axes are worked out. */
    std::function<Permissions()> permissions;

    /** Axes the view can move along now: a visible scroll bar, or a permission while the content
        overflows. */
    Permissions scrollableAxes() const;

private:
    juce::Point<double> clampToContent (juce::Point<double> position) const;
    double now() const;

    juce::Viewport& viewport;
    Clock clock;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    juce::Point<double> current, target;
    juce::Point<int> lastSetPosition;
    double startTimeSeconds = 0.0;
    double lastFrameTime = 0.0;
    bool hasLastFrameTime = false;
    bool animating = false;
    bool inFrameCallback = false;

    JUCE_DECLARE_NON_COPYABLE (SmoothScrollAnimator)
};

namespace SmoothScrollDetail
{
/** Stops the animation at any mouse-down it hears. */
class ClickStopper : public juce::MouseListener
{
public:
    explicit ClickStopper (SmoothScrollAnimator* animatorToStop) : animator (animatorToStop) {}
    void mouseDown (const juce::MouseEvent&) override;

private:
    SmoothScrollAnimator* animator;
};

/** Fraction of the remaining way one frame covers after dt seconds (clamped to 0 .. 50 ms). */
double approachFraction (double dtSeconds);

/** A wheel delta turned into pixels: step × delta × 14, at least 1 pixel in size when the delta
    is not zero. A step that is not positive counts as 16. */
double wheelDistance (float delta, double singleStepSize);

/** The view-position change one wheel event asks for along the axes that can scroll (a positive
    delta scrolls towards the start; Shift turns a vertical wheel horizontal). */
juce::Point<double> wheelMove (const juce::MouseWheelDetails& wheel,
                               juce::Point<double> singleStepSizes,
                               SmoothScrollAnimator::Permissions scrollable,
                               bool shiftDown);
} // namespace SmoothScrollDetail
} // namespace trovik
