#include "trovik/services/HelpDialog.h"

namespace trovik
{
HelpDialog::HelpDialog() = default;

HelpDialog::~HelpDialog() = default;

void HelpDialog::setUpdateInfo (const juce::String&, const juce::String&) {}

void HelpDialog::setMcpInstanceId (const juce::String&) {}

void HelpDialog::setTelemetryToggle (bool) {}

void HelpDialog::paint (juce::Graphics&) {}

bool HelpDialog::keyPressed (const juce::KeyPress&)
{
    return false;
}

void HelpDialog::resized() {}
} // namespace trovik
