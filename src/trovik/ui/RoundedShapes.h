#pragma once

#include <JuceHeader.h>

namespace trovik::theme
{
/** The base of the product's look-and-feels: rounded text editors (corner 4), and rounded popup
    menus, scroll arrows and resizable frames in the theme's colours. The popup shapes are rounded
    only while this look-and-feel's popup background is not opaque (the theme colouring gives it
    alpha FE, which also makes the menu windows transparent); with an opaque one they draw exactly
    as the base does. */
template <typename Base>
class RoundedShapes : public Base
{
public:
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawPopupMenuUpDownArrowWithOptions (juce::Graphics&, int width, int height, bool isScrollUpArrow,
                                              const juce::PopupMenu::Options&) override;

    void drawResizableFrame (juce::Graphics&, int width, int height, const juce::BorderSize<int>&) override;

    /** A menu opened inside another component is made transparent while the style is rounded, so
        its corners show the window behind it: JUCE makes every menu window opaque (and fills it
        white) where the desktop has no transparent windows, which is always so on Linux. */
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    /** True while this look-and-feel's popup background is not opaque. */
    bool isRoundedStyleActive() const;
};

extern template class RoundedShapes<juce::LookAndFeel_V4>;
} // namespace trovik::theme
