#include "profile_editor/DeviceProfileBrowser.h"

DeviceProfileBrowser::DeviceProfileBrowser() = default;

DeviceProfileBrowser::~DeviceProfileBrowser() = default;

void DeviceProfileBrowser::setSelectedKit (const juce::String&) {}

void DeviceProfileBrowser::scrollKitIntoView (const juce::String&) {}
