#include "trovik/services/WelcomeDialog.h"

namespace trovik
{
WelcomeDialog::WelcomeDialog (TelemetryClient& telemetryClient, Config configToUse)
    : client (telemetryClient), config (std::move (configToUse))
{
    juce::ignoreUnused (client);
}

WelcomeDialog::~WelcomeDialog() = default;

bool WelcomeDialog::showIfNeeded()
{
    return false;
}

void WelcomeDialog::paint (juce::Graphics&) {}

void WelcomeDialog::resized() {}
} // namespace trovik
