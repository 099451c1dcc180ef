/*
 * Intersects the component with its viewport's view area and narrows the graphics clip to that
 * part, leaving the clip alone when nothing or everything is visible.
 */
#include "trovik/ui/ViewportClip.h"

namespace trovik::theme
{
void clipToViewportVisibleArea (juce::Graphics& g, juce::Component& component)
{
    auto* viewport = component.findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;

    auto* viewed = viewport->getViewedComponent();
    if (viewed == nullptr)
        return;

    const auto bounds = component.getLocalBounds();
    // The view area is in the viewed component's coordinates and must be converted before the two
    // can be compared.
    const auto visible = component.getLocalArea (viewed, viewport->getViewArea()).getIntersection (bounds);
    if (visible.isEmpty() || visible == bounds)
        return;

    const auto leftCut = visible.getX() > 0;
    const auto topCut = visible.getY() > 0;
    const auto rightCut = visible.getRight() < bounds.getWidth();
    const auto bottomCut = visible.getBottom() < bounds.getHeight();

    constexpr auto corner = 4.0f;
    juce::Path clip;
    // A corner is rounded when either edge meeting it is cut: with only the top 10 px hidden, both
    // top corners round and the bottom ones stay square.
    clip.addRoundedRectangle ((float)visible.getX(), (float)visible.getY(), (float)visible.getWidth(), (float)visible.getHeight(),
                              corner, corner,
                              leftCut || topCut, rightCut || topCut, leftCut || bottomCut, rightCut || bottomCut);
    g.reduceClipRegion (clip);
}
} // namespace trovik::theme
