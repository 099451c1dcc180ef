/*
 * Holds four line drawings as SVG texts and turns one of them into the images of a button. The
 * shared macro gives the drawings the same 24 by 24 view box and stroke colour, which apply()
 * later finds in the parsed drawing and swaps for the caller's colours. The text is parsed anew on
 * each call, so apply() can run again with other colours after a theme change.
 */
#include "trovik/services/HelpDialogIcons.h"

namespace trovik::helpIcons
{
namespace
{
// Must stay equal to the #cad3f5 in the SVG texts: replaceColour() changes exact matches, so a
// shape in another colour would keep it.
const juce::Colour placeholder (0xffcad3f5);
} // namespace

#define TROVIK_ICON_SVG(body)                                                                                   \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" fill=\"none\" " \
    "stroke=\"#cad3f5\" stroke-width=\"1.8\">" body "</svg>"

const char* const website = TROVIK_ICON_SVG (
    "<circle cx=\"12\" cy=\"12\" r=\"8.5\"/>"
    "<path d=\"M3.5 12h17M12 3.5c4.5 5 4.5 12 0 17-4.5-5-4.5-12 0-17z\"/>");

const char* const community = TROVIK_ICON_SVG (
    "<path d=\"M7.5 7.5c3-1.2 6-1.2 9 0 1.3 2.1 2 4.4 2.1 7-1.1.9-2.2 1.5-3.4 1.9l-.9-1.3c-1.5.4-3.1.4-4.6 0l-.9 "
    "1.3c-1.2-.4-2.3-1-3.4-1.9.1-2.6.8-4.9 2.1-7z\"/>"
    "<circle cx=\"9.5\" cy=\"12\" r=\"1\" fill=\"#cad3f5\" stroke=\"none\"/>"
    "<circle cx=\"14.5\" cy=\"12\" r=\"1\" fill=\"#cad3f5\" stroke=\"none\"/>");

const char* const email = TROVIK_ICON_SVG (
    "<rect x=\"4\" y=\"6\" width=\"16\" height=\"12\" rx=\"2\"/>"
    "<path d=\"m5 8 7 5 7-5\"/>");

const char* const documentation = TROVIK_ICON_SVG (
    "<path stroke-linejoin=\"round\" d=\"M4 5.5c3 0 5 .7 8 2.3v11c-3-1.6-5-2.3-8-2.3zm16 0c-3 0-5 .7-8 2.3v11c3-1.6 5-2.3 8-2.3z\"/>");

#undef TROVIK_ICON_SVG

bool apply (juce::DrawableButton& button, const char* svgText, juce::Colour normal, juce::Colour hover)
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (svgText));
    if (xml == nullptr)
        return false;
    auto drawing = juce::Drawable::createFromSVG (*xml);
    if (drawing == nullptr)
        return false;

    auto normalImage = drawing->createCopy();
    normalImage->replaceColour (placeholder, normal);
    auto hoverImage = drawing->createCopy();
    hoverImage->replaceColour (placeholder, hover);
    auto pressedImage = hoverImage->createCopy();
    // setImages() makes its own copies, so the local drawings may be destroyed on return.
    button.setImages (normalImage.get(), hoverImage.get(), pressedImage.get());
    return true;
}
} // namespace trovik::helpIcons
