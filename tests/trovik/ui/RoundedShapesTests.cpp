/*
 * Compares pixels drawn by RoundedShapes over LookAndFeel_V4 with those of a stock LookAndFeel_V4
 * and with expected theme colours. With an opaque popup background colour the rounded style is
 * inactive and popups must match the stock ones exactly. Once the theme is applied it is active,
 * and menus, frames and text editors get rounded corners. Drawing functions are mostly called
 * alone on a transparent image, so a pixel with alpha 0 is one that nothing painted, while menus
 * are also opened inside a headless window to check what shows through their corners.
 */
#include "support/HeadlessWindow.h"
#include "trovik/ui/RoundedShapes.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using Rounded = trovik::theme::RoundedShapes<juce::LookAndFeel_V4>;
using Painter = std::function<void (juce::LookAndFeel_V4&, juce::Graphics&)>;

constexpr int width = 200;
constexpr int height = 100;

// The image starts fully transparent, which the checks for cut corners and clipped areas depend
// on.
juce::Image paintWith (juce::LookAndFeel_V4& lookAndFeel, const Painter& painter, int w = width, int h = height)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    painter (lookAndFeel, g);
    return image;
}

// Both images are read over the size of the first, so they must be equally large.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Comparing text makes a failure print a readable colour such as "FF181825".
juce::String argb (const juce::Image& image, int x, int y)
{
    return vexla::test::argbText (image.getPixelAt (x, y));
}

// Stroked paths are anti-aliased: a pixel on the far (right or bottom) edge may come out a step
// short of full coverage, so it is compared channel by channel with a small tolerance.
bool nearlyEqual (juce::Colour a, juce::Colour b)
{
    constexpr int tolerance = 4;
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The outline colour that the exact checks spell as "FF9399B2", kept as a colour for
// nearlyEqual().
const juce::Colour overlay2 (0xff9399b2);

// Tick and submenu flags are both on, so those marks are compared as well. The last nullptr gives
// no text colour of its own, which leaves the choice to the look-and-feel.
void paintItem (juce::LookAndFeel_V4& lf, juce::Graphics& g, bool isSeparator, bool isActive, bool isHighlighted)
{
    lf.drawPopupMenuItem (g, {0, 0, width, 24}, isSeparator, isActive, isHighlighted, true, true,
                          "Highlighted item WWW", "Ctrl+W", nullptr, nullptr);
}

// Other tests pick entries by index: 0 background, 1 highlighted, 2 plain, 3 inactive highlighted,
// 4 separator, 7 frame. Inserting or reordering entries would make them test the wrong painter, so
// add new ones at the end.
const std::pair<const char*, Painter> popupPainters[] = {
    {"background", [] (auto& lf, auto& g)
     { lf.drawPopupMenuBackgroundWithOptions (g, width, height, {}); }},
    {"highlighted item", [] (auto& lf, auto& g)
     { paintItem (lf, g, false, true, true); }},
    {"plain item", [] (auto& lf, auto& g)
     { paintItem (lf, g, false, true, false); }},
    {"inactive highlighted item", [] (auto& lf, auto& g)
     { paintItem (lf, g, false, false, true); }},
    {"separator", [] (auto& lf, auto& g)
     { paintItem (lf, g, true, true, true); }},
    {"up arrow", [] (auto& lf, auto& g)
     { lf.drawPopupMenuUpDownArrowWithOptions (g, width, 10, true, {}); }},
    {"down arrow", [] (auto& lf, auto& g)
     { lf.drawPopupMenuUpDownArrowWithOptions (g, width, 10, false, {}); }},
    {"resizable frame", [] (auto& lf, auto& g)
     { lf.drawResizableFrame (g, width, height, juce::BorderSize<int> (4)); }},
};

TEST (RoundedShapes, WithAnOpaquePopupBackgroundEverythingDrawsAsTheStockLookAndFeel)
{
    // The transparent default colour stands for "set nothing", so the first pass runs with JUCE's
    // own popup background and the second with a custom opaque one.
    for (const auto popupBackground : {juce::Colour(), juce::Colour (0xff123456)})
    {
        juce::LookAndFeel_V4 stock;
        Rounded rounded;
        if (!popupBackground.isTransparent())
            for (juce::LookAndFeel* lf : {(juce::LookAndFeel*)&stock, (juce::LookAndFeel*)&rounded})
                lf->setColour (juce::PopupMenu::backgroundColourId, popupBackground);

        // If the rounded style were active here, the comparison below would not be testing the
        // fallback to stock drawing.
        ASSERT_FALSE (rounded.isRoundedStyleActive());
        for (const auto& [name, painter] : popupPainters)
            EXPECT_TRUE (samePixels (paintWith (stock, painter), paintWith (rounded, painter))) << name;
    }
}

/** A rounded and a stock look-and-feel, both coloured from "catppuccin-mocha". */
struct Themed
{
    Rounded rounded;
    juce::LookAndFeel_V4 stock;

    Themed()
    {
        // applyToLookAndFeel() is given no theme, so the appearance has to be shown before it is
        // called.
        vexla::test::showAppearance ("catppuccin-mocha");
        trovik::theme::applyToLookAndFeel (rounded);
        trovik::theme::applyToLookAndFeel (stock);
    }
};

TEST (RoundedShapes, AThemedPopupBackgroundIsOpaqueWithRoundedCornersAndAnOverlayOutline)
{
    Themed themed;
    ASSERT_TRUE (themed.rounded.isRoundedStyleActive());

    const auto image = paintWith (themed.rounded, popupPainters[0].second);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the corner is cut";
    EXPECT_EQ (argb (image, 100, 50), "FF181825");
    // The top and left edges are compared exactly. The right and bottom ones need the tolerance of
    // nearlyEqual().
    EXPECT_EQ (argb (image, 100, 0), "FF9399B2");
    EXPECT_EQ (argb (image, 0, 50), "FF9399B2");
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (199, 50), overlay2)) << argb (image, 199, 50);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (100, 99), overlay2)) << argb (image, 100, 99);
}

TEST (RoundedShapes, AHighlightedActiveItemGetsAnInsetRoundedHighlightAndTheHighlightedTextColour)
{
    Themed themed;
    const auto highlight = themed.rounded.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    const auto highlightedText = themed.rounded.findColour (juce::PopupMenu::highlightedTextColourId);
    // The image is exactly as high as the item, so the highlight's insets can be read from the
    // image edges: it covers x 2 to 197 and y 1 to 22.
    const auto image = paintWith (themed.rounded, popupPainters[1].second, width, 24);

    EXPECT_EQ (image.getPixelAt (100, 1), highlight) << "inset 1 px from the top";
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 12).getAlpha(), 0) << "inset 2 px from the left";
    EXPECT_EQ (image.getPixelAt (2, 12), highlight);
    EXPECT_EQ (image.getPixelAt (198, 12).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 23).getAlpha(), 0);
    // This is the corner of the inset highlight, not of the item, so only rounding can leave it
    // without the full colour.
    EXPECT_NE (image.getPixelAt (2, 1), highlight) << "rounded corner";

    int textPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < width; ++x)
            textPixels += image.getPixelAt (x, y) == highlightedText ? 1 : 0;
    EXPECT_GT (textPixels, 20);
}

TEST (RoundedShapes, InactiveHighlightedItemsAndSeparatorsStayStock)
{
    // The rounded style is active here, unlike in the comparison with an opaque background, so
    // these items must be passed on to the stock drawing one by one.
    Themed themed;
    for (const auto& [name, painter] : {popupPainters[3], popupPainters[4], popupPainters[2]})
        EXPECT_TRUE (samePixels (paintWith (themed.stock, painter, width, 24), paintWith (themed.rounded, painter, width, 24))) << name;
}

/** Fills everything it may: shows where the arrow is clipped. */
struct ArrowBandProbe : Rounded
{
    // Overrides the plain arrow function, which is reached through the variant with options after
    // the clip has been set. Whatever turns red is inside that clip.
    void drawPopupMenuUpDownArrow (juce::Graphics& g, int, int, bool) override { g.fillAll (juce::Colours::red); }
};

TEST (RoundedShapes, ScrollArrowsAreClippedToABandRoundedOnTheMenusOwnEdge)
{
    // Needed only for its constructor, which shows the theme that applyToLookAndFeel() then gives
    // to the probe.
    Themed themed;
    ArrowBandProbe probe;
    trovik::theme::applyToLookAndFeel (probe);

    // Origin 10 px down: the down arrow's band runs from y -9 to 9, so image rows 1 to 18.
    const auto down = paintWith (
        probe, [] (auto& lf, auto& g)
        {
        // Part of the band has negative y, which would fall outside the image without this shift.
        g.setOrigin (0, 10);
        lf.drawPopupMenuUpDownArrowWithOptions (g, width, 10, false, {}); },
        width, 30);
    const auto up = paintWith (
        probe, [] (auto& lf, auto& g)
        {
        g.setOrigin (0, 10);
        lf.drawPopupMenuUpDownArrowWithOptions (g, width, 10, true, {}); },
        width, 40);

    const auto red = juce::Colours::red;
    EXPECT_EQ (down.getPixelAt (100, 0).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (100, 1), red);
    EXPECT_EQ (down.getPixelAt (100, 18), red);
    EXPECT_EQ (down.getPixelAt (100, 19).getAlpha(), 0);
    // The band is also inset by 1 px on the left and right, so columns 1 to 198 are filled.
    EXPECT_EQ (down.getPixelAt (0, 10).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (1, 10), red);
    EXPECT_EQ (down.getPixelAt (198, 10), red);
    EXPECT_EQ (down.getPixelAt (199, 10).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (1, 1), red) << "top corners square";
    EXPECT_EQ (down.getPixelAt (198, 1), red);
    EXPECT_NE (down.getPixelAt (1, 18), red) << "bottom corners rounded";
    EXPECT_NE (down.getPixelAt (198, 18), red);

    // The up arrow's band runs from y 1 to 19, image rows 11 to 28, rounded at the top.
    EXPECT_EQ (up.getPixelAt (100, 10).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (100, 11), red);
    EXPECT_EQ (up.getPixelAt (100, 28), red);
    EXPECT_EQ (up.getPixelAt (100, 29).getAlpha(), 0);
    // Mirrors the down arrow: here the top corners are rounded and the bottom ones are square.
    EXPECT_NE (up.getPixelAt (1, 11), red);
    EXPECT_EQ (up.getPixelAt (1, 28), red);
}

TEST (RoundedShapes, AThemedResizableFrameIsARoundedOverlayOutline)
{
    Themed themed;
    // The frame is painted with a 4 px border, but the theme draws only an outline and leaves the
    // middle empty.
    const auto image = paintWith (themed.rounded, popupPainters[7].second);
    EXPECT_EQ (argb (image, 100, 0), "FF9399B2");
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (100, 99), overlay2)) << argb (image, 100, 99);
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (199, 50), overlay2)) << argb (image, 199, 50);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "rounded corner";
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0) << "the inside is not filled";
}

/** A window painted in one colour, for menus opened inside it. */
struct PaintedWindow : vexla::test::HeadlessWindow
{
    PaintedWindow() : HeadlessWindow ({0, 0, 300, 200}) {}
    // A single known colour makes it possible to tell the window from the menu in a snapshot.
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    const juce::Colour colour{0xff204060};
};

/** Opens a two-item menu drawn by the look-and-feel as a child of the window; returns the menu's
    own component. */
juce::Component* openMenuInside (PaintedWindow& window, juce::LookAndFeel& lookAndFeel)
{
    // The local menu may go out of scope after showMenuAsync(), because JUCE shows it through a
    // component of its own.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (1, "First");
    menu.addItem (2, "Second");
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (&window)
                            .withTargetScreenArea (window.localAreaToGlobal (juce::Rectangle<int> (20, 20, 100, 1))));
    // The menu is recognised as the only child, so the window must not have other children.
    // Otherwise the result is nullptr, which the callers assert against.
    return window.getNumChildComponents() == 1 ? window.getChildComponent (0) : nullptr;
}

TEST (RoundedShapes, AMenuInsideTheWindowShowsTheWindowThroughItsRoundedCorners)
{
    Themed themed;
    PaintedWindow window;
    auto* menu = openMenuInside (window, themed.rounded);
    ASSERT_NE (menu, nullptr);

    // JUCE does not paint what lies behind an opaque child, so the menu must not be opaque if the
    // window is to show at its corners.
    EXPECT_FALSE (menu->isOpaque());
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    // The snapshot covers the window from its origin, so the menu's bounds in its parent are also
    // pixel positions in the image.
    const auto corner = menu->getBoundsInParent().getTopLeft();
    EXPECT_EQ (image.getPixelAt (corner.x, corner.y), window.colour) << "not JUCE's white";
    EXPECT_EQ (argb (image, menu->getBounds().getCentreX(), menu->getBounds().getCentreY()), "FF181825");
    // Closes the menu while the window and look-and-feel it uses still exist.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (RoundedShapes, AMenuWithAnOpaqueBackgroundStaysAsJuceMadeIt)
{
    // No theme is applied, so the popup background stays opaque and the rounded style inactive.
    Rounded rounded;
    PaintedWindow window;
    auto* menu = openMenuInside (window, rounded);
    ASSERT_NE (menu, nullptr);

    EXPECT_TRUE (menu->isOpaque());
    juce::PopupMenu::dismissAllActiveMenus();
}

/** A text editor in a headless window, painted by the look-and-feel's editor functions. */
struct EditorOnScreen
{
    Themed themed;
    // The window gives the editor a place in which it can take the keyboard focus, which the
    // outline depends on.
    vexla::test::HeadlessWindow window{{0, 0, 300, 100}};
    juce::TextEditor editor;

    EditorOnScreen()
    {
        editor.setBounds (10, 10, width, 30);
        window.addAndMakeVisible (editor);
    }

    // Draws only the outline, at the editor's own size of 200 × 30, so everything inside it stays
    // transparent.
    juce::Image outline()
    {
        return paintWith (
            themed.rounded, [this] (auto& lf, auto& g)
            { lf.drawTextEditorOutline (g, width, 30, editor); },
            width, 30);
    }
};

TEST (RoundedShapes, TextEditorOutlinesFollowFocusReadOnlyAndEnablement)
{
    // The expected colours are looked up through the editor, the component that is passed to the
    // drawing function.
    const auto outlineColour = [] (juce::TextEditor& e)
    { return e.findColour (juce::TextEditor::outlineColourId); };
    const auto focusedColour = [] (juce::TextEditor& e)
    { return e.findColour (juce::TextEditor::focusedOutlineColourId); };
    {
        // Each state gets its own editor and window, so focus, read-only and enablement do not
        // carry over from the block before.
        EditorOnScreen s;
        const auto image = s.outline();
        EXPECT_EQ (image.getPixelAt (100, 0), outlineColour (s.editor));
        EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0) << "1 px";
        EXPECT_NE (image.getPixelAt (0, 0), outlineColour (s.editor)) << "rounded corner";
    }
    {
        EditorOnScreen s;
        s.editor.grabKeyboardFocus();
        ASSERT_TRUE (s.editor.hasKeyboardFocus (true));
        const auto image = s.outline();
        EXPECT_EQ (image.getPixelAt (100, 0), focusedColour (s.editor));
        EXPECT_EQ (image.getPixelAt (100, 1), focusedColour (s.editor)) << "2 px";
        EXPECT_EQ (image.getPixelAt (100, 2).getAlpha(), 0);
    }
    {
        EditorOnScreen s;
        s.editor.setWantsKeyboardFocus (true);
        s.editor.grabKeyboardFocus();
        s.editor.setReadOnly (true);
        // Confirms that the editor still has the focus once it is read-only. Without it, the plain
        // outline could simply come from lost focus.
        ASSERT_TRUE (s.editor.hasKeyboardFocus (true));
        const auto image = s.outline();
        EXPECT_EQ (image.getPixelAt (100, 0), outlineColour (s.editor)) << "read-only: the plain 1 px outline";
        EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
    }
    {
        EditorOnScreen s;
        // The editor itself is never disabled. It counts as disabled because its parent is.
        s.window.setEnabled (false);
        EXPECT_TRUE (isBlank (s.outline())) << "disabled through an ancestor: no outline";
    }
}

TEST (RoundedShapes, TextEditorBackgroundsAreRoundedAndOpaque)
{
    EditorOnScreen s;
    // An alpha of 0xfe is drawn as fully opaque, as the expected "FF313244" shows, whereas the
    // 0x80 further down is kept.
    s.editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xfe313244));
    const auto marked = paintWith (
        s.themed.rounded, [&s] (auto& lf, auto& g)
        { lf.fillTextEditorBackground (g, width, 30, s.editor); },
        width, 30);
    EXPECT_EQ (argb (marked, 100, 15), "FF313244");
    // The fill is rounded as well, so the corner pixel stays unpainted.
    EXPECT_EQ (marked.getPixelAt (0, 0).getAlpha(), 0);

    s.editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x80313244));
    const auto translucent = paintWith (
        s.themed.rounded, [&s] (auto& lf, auto& g)
        { lf.fillTextEditorBackground (g, width, 30, s.editor); },
        width, 30);
    EXPECT_EQ (translucent.getPixelAt (100, 15).getAlpha(), 0x80) << "other alphas stay";
}

// An alert window goes on the desktop as it is built, which needs a window manager.
TEST (RoundedShapesWindow, EditorsInAnAlertWindowStayStock)
{
    if (std::getenv ("VEXLA_GUI_SESSION") == nullptr)
        GTEST_SKIP() << "needs a desktop session with a window manager";

    // The theme is applied, so the rounded style would be used for an editor elsewhere. Being
    // inside an AlertWindow is what makes both functions draw as stock.
    Themed themed;
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "text");
    // The alert window owns this editor, so the reference is valid only while the alert exists.
    auto& editor = *alert.getTextEditor ("name");
    // Gives the editor the same size as the images that the painters below draw into.
    editor.setSize (width, 30);

    for (const auto& painter : {Painter ([&editor] (auto&lf, auto&g)
                                         { lf.fillTextEditorBackground (g, width, 30, editor); }),
                                Painter ([&editor] (auto&lf, auto&g)
                                         { lf.drawTextEditorOutline (g, width, 30, editor); })})
        EXPECT_TRUE (samePixels (paintWith (themed.stock, painter, width, 30), paintWith (themed.rounded, painter, width, 30)));
}
} // namespace
