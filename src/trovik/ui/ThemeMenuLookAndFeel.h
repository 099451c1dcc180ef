#pragma once

#include "trovik/ui/RoundedShapes.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>

#include <map>

namespace trovik
{
/** The look of the theme and display popup menus: colours and font taken from
   the button that opens the menu, and the family items widened to end in a
   five-colour swatch. */
class ThemeMenuLookAndFeel : public theme::RoundedShapes<juce::LookAndFeel_V4>
{
public:
    ThemeMenuLookAndFeel();
    ~ThemeMenuLookAndFeel() override;

    /** Menu item ids of the ten families, in family order from this one. */
    static constexpr int firstFamilyItemId = 100;

    /** Extra width of a family item, room for its swatch. */
    static constexpr int swatchItemExtraWidth = 60;

    /** Takes the popup colours and font of the look and feel the source component
       uses, and the family swatches of the appearance (dark or light) the current
       selection shows. */
    void refresh (juce::Component& source);

    void drawPopupMenuItemWithOptions (
        juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
        const juce::PopupMenu::Item& item,
        const juce::PopupMenu::Options& options) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (
        const juce::String& text, bool isSeparator, int standardMenuItemHeight,
        int& idealWidth, int& idealHeight,
        const juce::PopupMenu::Options& options) override;

private:
    juce::Font menuFont{14.0f};
    juce::Colour swatchOutline;
    std::map<int, theme::Palette> swatches;
    juce::StringArray swatchItemTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeMenuLookAndFeel)
};
} // namespace trovik
