#pragma once

#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/RoundedShapes.h"

#include <JuceHeader.h>

/** The "×N" button on a pattern chip: shows how many times the pattern plays in a row and opens a
    menu of 1 to 8 passes. */
class RepeatCountButton : public juce::Button
{
public:
    /** The look of the repeat menu: the stock menu with a "Repeat" header sized to its bold text. */
    class RepeatMenuLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        /** The header's size for text of the given width in the bold menu font. */
        static juce::Point<int> sectionHeaderSize (float boldTextWidth, int standardItemHeight);

        void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
    };

    RepeatCountButton();
    ~RepeatCountButton() override;

    /** A different count from 1 to 8 was chosen in the menu. */
    std::function<void (int)> onRepeatChosen;
    int repeatCount = 1;

    void showRepeatMenu();
    juce::PopupMenu buildRepeatMenu() const;
    /** What the menu's result does; holds the button weakly. */
    static std::function<void (int)> makeMenuHandler (RepeatCountButton& button);

    juce::Colour textColour (bool down) const;

    void clicked() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    RepeatMenuLookAndFeel menuLookAndFeel;
    trovik::PopupMenuGuard menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepeatCountButton)
};
