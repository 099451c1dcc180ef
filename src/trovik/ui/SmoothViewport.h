#pragma once

#include "trovik/ui/SmoothScrollAnimator.h"

#include <JuceHeader.h>

namespace trovik
{
/** A viewport whose mouse wheel glides to its destination frame by frame instead of jumping.
    Trackpad gestures, modified wheels and wheels the view cannot follow keep the viewport's
    usual handling; a click, a key, a resize or a visibility change stops the glide. */
class SmoothViewport : public juce::Viewport
{
public:
    /** An empty clock means the high-resolution millisecond counter. */
    explicit SmoothViewport (const juce::String& componentName = {}, SmoothScrollAnimator::Clock clock = {});
    ~SmoothViewport() override;

    /** As the viewport's own; the two allow flags also let the glide move along an axis without
        a visible scroll bar. */
    void setScrollBarsShown (bool showVerticalScrollbarIfNeeded,
                             bool showHorizontalScrollbarIfNeeded,
                             bool allowVerticalScrollingWithoutScrollbar = false,
                             bool allowHorizontalScrollingWithoutScrollbar = false);

    const SmoothScrollAnimator& getAnimator() const noexcept { return animator_; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    /** True when the glide took the wheel event. */
    bool glide (const juce::MouseEvent&, const juce::MouseWheelDetails&);

    /** The viewport's immediate wheel scrolling; a wheel that moves nothing goes to the parent. */
    void scrollAtOnceOrPassOn (const juce::MouseEvent&, const juce::MouseWheelDetails&);

    SmoothScrollAnimator::Permissions scrollPermissions;
    SmoothScrollAnimator animator_;
    SmoothScrollDetail::ClickStopper clickStopper{&animator_};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothViewport)
};
} // namespace trovik
