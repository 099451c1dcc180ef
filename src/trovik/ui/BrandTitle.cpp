/*
 * Measures and paints a one-line title made of three differently styled parts. The fonts derive
 * from the component's height, and one layout function serves both the preferred width and the
 * painting, so the two agree when given the same height. Colours are looked up at paint time,
 * which is why a theme notification needs no more than a repaint.
 */
#include "trovik/ui/BrandTitle.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr const char* makerWord = "TROVIK";
constexpr const char* separator = "//";
constexpr float minimumContrast = 3.0f;
constexpr float separatorGap = 0.04f; // of the product font's height, before "//"
constexpr float productGap = 0.36f;   // of the product font's height, after "//"

struct Layout
{
    float separatorX;
    float productX;
    float width;
};

// Positions run from left to right, each built on the one before. With a product font 28.8 high,
// the gap before the separator is about 1.2 px and the one after it about 10.4.
Layout layOut (const BrandTitle::Fonts& fonts, const juce::String& productName)
{
    const auto height = fonts.productFont.getHeight();
    const auto separatorX = fonts.makerFont.getStringWidthFloat (makerWord) + separatorGap * height;
    const auto productX = separatorX + fonts.separatorFont.getStringWidthFloat (separator) + productGap * height;
    return {separatorX, productX, productX + fonts.productFont.getStringWidthFloat (productName)};
}
} // namespace

BrandTitle::BrandTitle (juce::String productWord)
    : productName (std::move (productWord)), backgroundRole (theme::role::base)
{
    setName ("TROVIK title");
    setTitle (juce::String (makerWord) + " " + productName);
    setInterceptsMouseClicks (false, false);
    // Paired with removeListener in the destructor, so the theme does not keep a pointer to a
    // destroyed title.
    theme::addListener (this);
}

BrandTitle::~BrandTitle()
{
    theme::removeListener (this);
}

// A height of 40 gives a base of 28.8 and fonts of about 19, 27.4 and 28.8. The floor of 8 takes
// over at heights below about 11, where the text may be taller than the component.
BrandTitle::Fonts BrandTitle::prepareFonts (float height)
{
    const auto base = juce::jmax (8.0f, 0.72f * height);
    return {juce::Font (0.66f * base, juce::Font::bold).withExtraKerningFactor (0.3f),
            juce::Font (0.95f * base),
            juce::Font (base, juce::Font::bold)};
}

int BrandTitle::getPreferredWidth (float height) const
{
    return juce::roundToInt (layOut (prepareFonts (height), productName).width);
}

void BrandTitle::paint (juce::Graphics& g)
{
    const auto fonts = prepareFonts ((float)getHeight());
    const auto layout = layOut (fonts, productName);
    const auto background = theme::roleColour (backgroundRole);
    const auto readable = [&background] (juce::Colour c)
    { return theme::adjustForContrast (c, background, minimumContrast); };

    // The product word's line is centred; the other two parts share its baseline.
    const auto baseline = ((float)getHeight() - fonts.productFont.getHeight()) / 2.0f + fonts.productFont.getAscent();

    // Turned into a path so that a gradient running across the word's own bounds can fill the
    // letters.
    juce::GlyphArrangement maker;
    maker.addLineOfText (fonts.makerFont, makerWord, 0.0f, baseline);
    juce::Path makerPath;
    maker.createPath (makerPath);

    // Without an outline the gradient's two end points would coincide, so an empty path is not
    // filled.
    if (!makerPath.isEmpty() && !g.getClipBounds().isEmpty())
    {
        const auto bounds = makerPath.getBounds();
        // The three gradient colours are adjusted separately, as one may need more change than
        // another to stand out from the background.
        juce::ColourGradient gradient (readable (theme::roleColour (theme::role::sky)), bounds.getTopLeft(),
                                       readable (theme::roleColour (theme::role::mauve)), bounds.getBottomRight(), false);
        gradient.addColour (0.5, readable (theme::roleColour (theme::role::blue)));
        g.setGradientFill (gradient);
        g.fillPath (makerPath);
    }

    g.setColour (readable (juce::Colour (theme::getState().accentColour)));
    g.setFont (fonts.separatorFont);
    g.drawSingleLineText (separator, juce::roundToInt (layout.separatorX), juce::roundToInt (baseline));

    g.setColour (theme::roleColour (theme::role::text));
    g.setFont (fonts.productFont);
    g.drawSingleLineText (productName, juce::roundToInt (layout.productX), juce::roundToInt (baseline));
}

void BrandTitle::themeChanged()
{
    repaint();
}
} // namespace trovik
