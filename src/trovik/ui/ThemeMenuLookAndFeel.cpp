/*
 * Gives the theme popup menu the colours and font of its opener and draws colour squares on the
 * family items. refresh takes a snapshot of all this, and the drawing and sizing callbacks only
 * read it, so it has to run before a menu is measured or shown.
 */
#include "trovik/ui/ThemeMenuLookAndFeel.h"

namespace trovik
{
namespace
{
constexpr int copiedPopupColourIds[] = {
    juce::PopupMenu::backgroundColourId,
    juce::PopupMenu::textColourId,
    juce::PopupMenu::headerTextColourId,
    juce::PopupMenu::highlightedBackgroundColourId,
    juce::PopupMenu::highlightedTextColourId,
};

// Indices into a palette's colours, in drawing order from left to right. The drawing loop counts
// to five, so the two must change together.
constexpr int swatchRoles[] = {theme::role::base, theme::role::surface0,
                               theme::role::mauve, theme::role::teal,
                               theme::role::peach};
} // namespace

ThemeMenuLookAndFeel::ThemeMenuLookAndFeel() = default;
ThemeMenuLookAndFeel::~ThemeMenuLookAndFeel() = default;

void ThemeMenuLookAndFeel::refresh (juce::Component& source)
{
    auto& sourceLookAndFeel = source.getLookAndFeel();
    for (auto id : copiedPopupColourIds)
        setColour (id, sourceLookAndFeel.findColour (id));

    // A look and feel without the popup menu methods leaves the previous font in place.
    if (auto* methods = dynamic_cast<juce::PopupMenu::LookAndFeelMethods*> (
            &sourceLookAndFeel))
        menuFont = methods->getPopupMenuFont();

    swatchOutline = sourceLookAndFeel.findColour (juce::PopupMenu::textColourId)
                        .withAlpha ((juce::uint8)0x59);

    swatches.clear();
    swatchItemTexts.clear();
    // Mode 2 asks the system, mode 0 is dark and mode 1 is light.
    const auto mode = theme::getState().selection.mode;
    const auto dark =
        mode == 2 ? juce::Desktop::getInstance().isDarkModeActive() : mode == 0;
    for (int family = 0; family < theme::familyCount; ++family)
    {
        // Each family has two neighbouring appearances, dark first: family 3 uses index 6 when
        // dark and 7 when light.
        swatches[firstFamilyItemId + family] =
            theme::makePalette (theme::appearances[2 * family + (dark ? 0 : 1)]);
        swatchItemTexts.add (
            juce::CharPointer_UTF8 (theme::families[family].displayName));
    }
}

void ThemeMenuLookAndFeel::drawPopupMenuItemWithOptions (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
    const juce::PopupMenu::Item& item,
    const juce::PopupMenu::Options& options)
{
    RoundedShapes::drawPopupMenuItemWithOptions (g, area, isHighlighted, item,
                                                 options);

    // Swatches are keyed by item id, so modes and separators find none and keep the base drawing.
    const auto swatch = swatches.find (item.itemID);
    if (swatch == swatches.end() || item.subMenu != nullptr)
        return;

    // The fifth square starts 40 to the right and is 8 wide, which leaves 58 - 48 = 10 pixels at
    // the edge.
    const auto left = (float)(area.getRight() - 58);
    const auto centreY = (float)(area.getY() + area.getHeight() / 2);
    for (int k = 0; k < 5; ++k)
    {
        const auto x = left + 10.0f * (float)k;
        g.setColour (juce::Colour (swatch->second.colours[(size_t)swatchRoles[k]]));
        g.fillRoundedRectangle (x, centreY - 4.0f, 8.0f, 8.0f, 2.0f);
        g.setColour (swatchOutline);
        g.drawRoundedRectangle (x + 0.25f, centreY - 3.75f, 7.5f, 7.5f, 2.0f, 0.5f);
    }
}

juce::Font ThemeMenuLookAndFeel::getPopupMenuFont() { return menuFont; }

void ThemeMenuLookAndFeel::getIdealPopupMenuItemSizeWithOptions (
    const juce::String& text, bool isSeparator, int standardMenuItemHeight,
    int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight,
                               idealWidth, idealHeight);
    // This callback receives no item id, so family items are recognised by their display name.
    if (!isSeparator && swatchItemTexts.contains (text))
        idealWidth += swatchItemExtraWidth;
}
} // namespace trovik
