#include "trovik/ui/SmoothViewport.h"

namespace trovik
{
namespace
{
// Trackpads scroll smoothly on their own; modifiers other than Shift mean something else (zoom,
// a host's own gesture), so those wheels are never animated.
bool qualifiesForGlide (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto otherModifiers = e.mods.getRawFlags() & ~juce::ModifierKeys::shiftModifier;
    return !wheel.isSmooth && !wheel.isInertial && (wheel.deltaX != 0.0f || wheel.deltaY != 0.0f) && otherModifiers == 0;
}
} // namespace

SmoothViewport::SmoothViewport (const juce::String& componentName, SmoothScrollAnimator::Clock clock)
    : juce::Viewport (componentName), animator_ (*this, std::move (clock))
{
    animator_.permissions = [this]
    { return scrollPermissions; };
    addMouseListener (&clickStopper, true);
}

SmoothViewport::~SmoothViewport()
{
    removeMouseListener (&clickStopper);
    animator_.stop();
}

void SmoothViewport::setScrollBarsShown (bool showVerticalScrollbarIfNeeded,
                                         bool showHorizontalScrollbarIfNeeded,
                                         bool allowVerticalScrollingWithoutScrollbar,
                                         bool allowHorizontalScrollingWithoutScrollbar)
{
    scrollPermissions = {allowVerticalScrollingWithoutScrollbar, allowHorizontalScrollingWithoutScrollbar};
    juce::Viewport::setScrollBarsShown (showVerticalScrollbarIfNeeded,
                                        showHorizontalScrollbarIfNeeded,
                                        allowVerticalScrollingWithoutScrollbar,
                                        allowHorizontalScrollingWithoutScrollbar);
}

bool SmoothViewport::glide (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (getViewedComponent() == nullptr)
        return false;

    const auto scrollable = animator_.scrollableAxes();
    if (!scrollable.vertical && !scrollable.horizontal)
        return false;

    const juce::Point<double> steps{getHorizontalScrollBar().getSingleStepSize(),
                                    getVerticalScrollBar().getSingleStepSize()};
    return animator_.scrollBy (SmoothScrollDetail::wheelMove (wheel, steps, scrollable, e.mods.isShiftDown()));
}

void SmoothViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The viewport also listens to its scroll bars, which handle their own wheel: only the
    // wheel that reaches the viewport itself (over the content or bubbling up) is taken here.
    if (e.eventComponent != this)
        return;

    if (qualifiesForGlide (e, wheel) && glide (e, wheel))
        return;

    animator_.stop();
    scrollAtOnceOrPassOn (e, wheel);
}

void SmoothViewport::scrollAtOnceOrPassOn (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The viewport's own wheel handling reports a move even when the view already sits at the
    // end; judge by the view itself, so an outer scrolling area gets the wheel there.
    const auto before = getViewPosition();
    if (useMouseWheelMoveIfNeeded (e, wheel) && getViewPosition() != before)
        return;

    juce::Component::mouseWheelMove (e, wheel);
}

void SmoothViewport::visibilityChanged()
{
    animator_.stop();
    juce::Viewport::visibilityChanged();
}

bool SmoothViewport::keyPressed (const juce::KeyPress& key)
{
    animator_.stop();
    return juce::Viewport::keyPressed (key);
}

void SmoothViewport::resized()
{
    animator_.stop();
    juce::Viewport::resized();
}
} // namespace trovik
