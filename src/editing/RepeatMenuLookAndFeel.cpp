#include "editing/RepeatCountButton.h"

juce::Point<int> RepeatCountButton::RepeatMenuLookAndFeel::sectionHeaderSize (float boldTextWidth, int standardItemHeight)
{
    return {(int)std::ceil (boldTextWidth) + 20, standardItemHeight > 0 ? standardItemHeight + 6 : 30};
}

void RepeatCountButton::RepeatMenuLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                                     int standardMenuItemHeight, int& idealWidth,
                                                                                     int& idealHeight, const juce::PopupMenu::Options& options)
{
    // JUCE measures a section header with a standard height of -1 and then grows the result by a
    // half in height and a quarter in width; answer with the size that grows into the header's.
    if (isSeparator || standardMenuItemHeight != -1)
    {
        RoundedShapes::getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options);
        return;
    }

    const auto size = sectionHeaderSize (getPopupMenuFont().boldened().getStringWidthFloat (text), options.getStandardItemHeight());
    idealWidth = 0;
    while (idealWidth + idealWidth / 4 < size.x)
        ++idealWidth;
    idealHeight = 0;
    while (idealHeight + idealHeight / 2 < size.y)
        ++idealHeight;
}
