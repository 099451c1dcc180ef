/*
 * Gives tests static accessors that return references to a kit browser's private widgets, so a
 * test acts on the live control and not on a copy. The references last only as long as the browser
 * they came from.
 */
#pragma once

#include "profile_editor/DeviceProfileBrowser.h"

/** Reaches the kit browser's private members from tests. */
struct KitBrowserTestAccess
{
    static juce::TextEditor& searchEditor (DeviceProfileBrowser& b) { return b.searchEditor; }
    static juce::OwnedArray<DeviceProfileBrowser::KitButton>& kitButtons (DeviceProfileBrowser& b) { return b.kitButtons; }
    static juce::Label& emptyLabel (DeviceProfileBrowser& b) { return b.emptyLabel; }
    static juce::Viewport& viewport (DeviceProfileBrowser& b) { return b.viewport; }
    static juce::Button& categoryButton (DeviceProfileBrowser& b, int category)
    {
        /* 0 gives the all button, 1 the my-kits button, and 2 or anything else the included
           button; the casts give the arms one type. */
        return category == 0 ? (juce::Button&)b.allButton : category == 1 ? (juce::Button&)b.myKitsButton
                                                                          : (juce::Button&)b.includedButton;
    }
    static int selectedIndex (DeviceProfileBrowser& b) { return b.selectedIndex; }
};
