/*
 * Paints a red tile through the viewport clip into an image and reads the alpha of single pixels
 * to see where paint got through. The limits of filled and empty leave a gap, so a half-covered
 * pixel satisfies neither.
 */
#include "trovik/ui/ViewportClip.h"

#include <gtest/gtest.h>

namespace
{
struct FilledTile : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        trovik::theme::clipToViewportVisibleArea (g, *this);
        g.fillAll (juce::Colours::red);
    }
};

struct ViewportFixture
{
    juce::Viewport viewport;
    FilledTile tile;

    ViewportFixture (int viewportWidth, int viewportHeight)
    {
        tile.setSize (100, 100);
        viewport.setScrollBarsShown (false, false);
        // The false leaves ownership with the fixture; the viewport must not delete a member.
        viewport.setViewedComponent (&tile, false);
        viewport.setSize (viewportWidth, viewportHeight);
    }

    // The snapshot covers the whole tile, even what the viewport hides, so only the clip in paint
    // can leave pixels empty.
    juce::Image paintTile() { return tile.createComponentSnapshot (tile.getLocalBounds()); }
};

// Path clips are anti-aliased: a pixel on the clip's far edge may come out at alpha FD.
bool filled (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() >= 0xf0;
}

bool empty (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() <= 0x80;
}
} // namespace

TEST (ViewportClip, RoundsOnlyTheCornersAtTheCutEdges)
{
    // Rows 0 to 49 are visible. The corner pixel (0, 49) is cut but (0, 45) is not, so the
    // rounding ends within a few rows.
    ViewportFixture bottomHidden (100, 50);
    const auto image = bottomHidden.paintTile();

    EXPECT_TRUE (filled (image, 0, 0));
    EXPECT_TRUE (filled (image, 99, 0));
    EXPECT_TRUE (empty (image, 0, 49));
    EXPECT_TRUE (empty (image, 99, 49));
    EXPECT_TRUE (filled (image, 50, 49));
    EXPECT_TRUE (filled (image, 0, 45));
    EXPECT_TRUE (empty (image, 50, 50));
    EXPECT_TRUE (empty (image, 50, 99));

    // Scrolled to the bottom, the top edge is the cut one.
    bottomHidden.viewport.setViewPosition (0, 50);
    const auto scrolled = bottomHidden.paintTile();
    EXPECT_TRUE (empty (scrolled, 0, 50));
    EXPECT_TRUE (empty (scrolled, 99, 50));
    EXPECT_TRUE (filled (scrolled, 0, 99));
    EXPECT_TRUE (filled (scrolled, 99, 99));
    EXPECT_TRUE (empty (scrolled, 50, 49));
}

TEST (ViewportClip, WhollyVisibleOrOutsideAViewportPaintsEverything)
{
    ViewportFixture wholly (100, 100);
    const auto image = wholly.paintTile();
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}})
        EXPECT_TRUE (filled (image, x, y)) << x << "," << y;

    // Without a viewport around it, the tile must paint unclipped.
    FilledTile alone;
    alone.setSize (100, 100);
    const auto aloneImage = alone.createComponentSnapshot (alone.getLocalBounds());
    EXPECT_TRUE (filled (aloneImage, 0, 0));
    EXPECT_TRUE (filled (aloneImage, 99, 99));
}
