#pragma once

#include <JuceHeader.h>

#include <functional>

/** The kit list panel of the kit overlay. It reports choices through its callbacks. */
class DeviceProfileBrowser : public juce::Component
{
public:
    DeviceProfileBrowser();
    ~DeviceProfileBrowser() override;

    /** The start-up favourite star of a kit was clicked. */
    std::function<void (const juce::String& id)> onFavoriteToggled;
    /** A kit was selected. */
    std::function<void (const juce::String& id)> onKitSelected;
    /** A kit was double-clicked. */
    std::function<void (const juce::String& id)> onKitOpened;
    /** A kit's context menu was asked for, beside the kit's button. */
    std::function<void (const juce::String& id, juce::Rectangle<int> kitButtonBounds)> onKitContextMenu;

    /** Selects the listed kit with this id, or nothing; calls no callback. */
    void setSelectedKit (const juce::String& kitId);
    /** Scrolls the list so that the kit's button is fully visible. */
    void scrollKitIntoView (const juce::String& kitId);

    /** The selected kit's id; empty when none. */
    juce::String selectedKitId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceProfileBrowser)
};
