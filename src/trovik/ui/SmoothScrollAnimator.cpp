/*
 * Glides a viewport towards a target position, one step per display refresh. wheelMove() turns a
 * wheel event into a distance in pixels, scrollBy() adds such a distance to the target, and
 * frame() then covers a fraction of the remaining way at each refresh. The glide is computed in
 * fractions of a pixel while the viewport takes whole ones, so lastSetPosition records what the
 * viewport really shows; a different view position means that something else has moved it.
 */
#include "trovik/ui/SmoothScrollAnimator.h"

#include <cmath>

namespace trovik
{
namespace
{
constexpr double timeConstantSeconds = 0.045;
// Caps the step after a stall: at 0.05 seconds a frame covers about 67 % of the remaining way, so
// the view still glides instead of jumping.
constexpr double longestFrameSeconds = 0.05;
constexpr double arrivalDistance = 0.5;
constexpr double wheelScale = 14.0;
constexpr int defaultSingleStep = 16;

double highResolutionSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// A move that points against the travel still to go drops that travel first, so reversing the
// wheel turns at once instead of finishing the old glide.
double restartIfReversed (double move, double current, double target)
{
    // With current 100, target 160 and a move of -20 the result is 100, so the new target is 80,
    // not 140. A zero move on an axis keeps its target.
    return move * (target - current) < 0.0 ? current : target;
}
} // namespace

SmoothScrollAnimator::SmoothScrollAnimator (juce::Viewport& viewportToMove, Clock clockToUse)
    : viewport (viewportToMove), clock (std::move (clockToUse))
{
}

SmoothScrollAnimator::~SmoothScrollAnimator()
{
    animating = false;
    // The attachment's callback captures this, so it goes before the members that frame() uses.
    vblank.reset();
    permissions = nullptr;
}

double SmoothScrollAnimator::now() const
{
    return clock != nullptr ? clock() : highResolutionSeconds();
}

SmoothScrollAnimator::Permissions SmoothScrollAnimator::scrollableAxes() const
{
    const auto allowed = permissions != nullptr ? permissions() : Permissions{};
    Permissions axes;

    if (auto* content = viewport.getViewedComponent())
    {
        const auto bounds = content->getBoundsInParent();
        // A visible scroll bar is enough. Without one the axis must be permitted, and the content
        // must reach beyond the viewport.
        axes.vertical = viewport.getVerticalScrollBar().isVisible() || (allowed.vertical && (bounds.getY() < 0 || bounds.getBottom() > viewport.getHeight()));
        axes.horizontal = viewport.getHorizontalScrollBar().isVisible() || (allowed.horizontal && (bounds.getX() < 0 || bounds.getRight() > viewport.getWidth()));
    }
    return axes;
}

juce::Point<double> SmoothScrollAnimator::clampToContent (juce::Point<double> position) const
{
    auto* content = viewport.getViewedComponent();
    if (content == nullptr)
        return position;

    const auto bounds = content->getBoundsInParent();
    // Content 1000 wide in a view of 300 allows 0 to 700; content smaller than the view allows
    // only 0.
    const auto maxX = (double)juce::jmax (0, bounds.getWidth() - viewport.getViewWidth());
    const auto maxY = (double)juce::jmax (0, bounds.getHeight() - viewport.getViewHeight());
    return {juce::jlimit (0.0, maxX, position.x), juce::jlimit (0.0, maxY, position.y)};
}

bool SmoothScrollAnimator::scrollBy (juce::Point<double> move)
{
    const auto viewPosition = viewport.getViewPosition();
    const bool continuing = animating && viewPosition == lastSetPosition;

    if (!continuing)
    {
        current = target = viewPosition.toDouble();
        lastSetPosition = viewPosition;
    }

    target = {restartIfReversed (move.x, current.x, target.x),
              restartIfReversed (move.y, current.y, target.y)};
    // Clamped after adding, so wheel turns past the end do not pile up.
    target = clampToContent (target + move);

    // Compared in whole pixels, as the viewport shows no less. The result is false only if no
    // glide was under way, which tells the caller that the move had no effect.
    if (juce::roundToInt (target.x) == viewPosition.x && juce::roundToInt (target.y) == viewPosition.y)
    {
        stop();
        return continuing;
    }

    if (!animating)
        start();
    return true;
}

void SmoothScrollAnimator::start()
{
    animating = true;
    startTimeSeconds = now();
    hasLastFrameTime = false;

    // A glide that ended inside frame() leaves its attachment behind, and it is used again here.
    if (vblank == nullptr)
        vblank = std::make_unique<juce::VBlankAttachment> (&viewport, [this]
                                                           { frame (now()); });
}

void SmoothScrollAnimator::stop()
{
    animating = false;

    // The attachment cannot be deleted from inside its own callback; it idles until the next stop.
    if (!inFrameCallback)
        vblank.reset();
}

void SmoothScrollAnimator::frame (double timestampSeconds)
{
    if (!animating)
        return;

    // setViewPosition() below can run other code that calls stop(), which must then leave the
    // attachment alone.
    const juce::ScopedValueSetter<bool> inFrame (inFrameCallback, true);

    if (!viewport.isShowing())
    {
        animating = false;
        return;
    }

    // The first frame has no predecessor, so it counts the time since start().
    const auto dt = hasLastFrameTime ? timestampSeconds - lastFrameTime : now() - startTimeSeconds;
    lastFrameTime = timestampSeconds;
    hasLastFrameTime = true;

    // Someone else moved the view (a scroll-bar drag, code): their position wins.
    if (viewport.getViewPosition() != lastSetPosition)
    {
        animating = false;
        return;
    }

    const auto alpha = SmoothScrollDetail::approachFraction (dt);
    // The content or the viewport may have changed size since scrollBy().
    target = clampToContent (target);
    current += (target - current) * alpha;

    // The approach by fractions never quite arrives, so the last half pixel is skipped once both
    // axes are that close.
    if (std::abs (target.x - current.x) < arrivalDistance && std::abs (target.y - current.y) < arrivalDistance)
    {
        current = target;
        animating = false;
    }

    viewport.setViewPosition (juce::roundToInt (current.x), juce::roundToInt (current.y));
    // Read back because the viewport may limit the position; otherwise the next frame would take
    // the difference for someone else's move.
    lastSetPosition = viewport.getViewPosition();
}

namespace SmoothScrollDetail
{
void ClickStopper::mouseDown (const juce::MouseEvent&)
{
    animator->stop();
}

double approachFraction (double dtSeconds)
{
    const auto dt = juce::jlimit (0.0, longestFrameSeconds, dtSeconds);
    // A frame of 16 ms covers about 30 % of the remaining way. Two frames of 8 ms cover the same,
    // so the speed does not depend on the refresh rate.
    return 1.0 - std::exp (-dt / timeConstantSeconds);
}

double wheelDistance (float delta, double singleStepSize)
{
    if (delta == 0.0f)
        return 0.0;

    const auto step = singleStepSize > 0.0 ? (double)(int)singleStepSize : (double)defaultSingleStep;
    // A delta of 0.1 with step 16 gives 16 * 0.1 * 14 = 22.4 pixels.
    const auto distance = step * (double)delta * wheelScale;
    // A smaller distance could round to the current pixel in scrollBy() and be dropped, so slow
    // turns count as one whole pixel.
    if (std::abs (distance) < 1.0)
        return distance < 0.0 ? -1.0 : 1.0;
    return distance;
}

juce::Point<double> wheelMove (const juce::MouseWheelDetails& wheel,
                               juce::Point<double> singleStepSizes,
                               SmoothScrollAnimator::Permissions scrollable,
                               bool shiftDown)
{
    const auto dx = wheelDistance (wheel.deltaX, singleStepSizes.x);
    const auto dy = wheelDistance (wheel.deltaY, singleStepSizes.y);
    juce::Point<double> distance;

    if (dx != 0.0)
    {
        // Diagonal movement needs both axes scrollable and both deltas non-zero; otherwise the
        // horizontal part wins where it can be used.
        if (scrollable.horizontal && scrollable.vertical && dy != 0.0)
            distance = {dx, dy};
        else if (scrollable.horizontal)
            distance = {dx, 0.0};
        else if (scrollable.vertical)
            distance = {0.0, dy};
    }
    else if (scrollable.horizontal && (shiftDown || !scrollable.vertical))
    {
        // A plain vertical wheel moves sideways with shift held, or where there is no vertical way
        // to go.
        distance = {dy, 0.0};
    }
    else if (scrollable.vertical)
    {
        distance = {0.0, dy};
    }

    // A positive delta scrolls towards the start.
    return -distance;
}
} // namespace SmoothScrollDetail
} // namespace trovik
