#include "profile_editor/DeviceProfileOverlay.h"

DeviceProfileOverlay::DeviceProfileOverlay (Callbacks callbacksToUse)
    : callbacks (std::move (callbacksToUse))
{
    // Messages always have somewhere to go: JUCE's own box when the owner gave none.
    if (!callbacks.showKitMessage)
        callbacks.showKitMessage = [] (juce::MessageBoxOptions options, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showAsync (options, [onResult] (int result)
                                          {
                                              if (onResult)
                                                  onResult (result); });
        };
}

DeviceProfileOverlay::~DeviceProfileOverlay() = default;

void DeviceProfileOverlay::showBrowser() {}

void DeviceProfileOverlay::setMode (int) {}

void DeviceProfileOverlay::tick() {}

void DeviceProfileOverlay::paint (juce::Graphics&) {}

bool DeviceProfileOverlay::keyPressed (const juce::KeyPress&)
{
    return false;
}

void DeviceProfileOverlay::resized() {}
