#pragma once

#include <JuceHeader.h>

namespace trovik
{
class TelemetryClient;

/** The maker's first-run card: the product's introduction and the telemetry consent. */
class WelcomeDialog : public juce::Component
{
public:
    struct Config
    {
        juce::String message;
        juce::String termsUrl;
    };

    WelcomeDialog (TelemetryClient& client, Config config);
    ~WelcomeDialog() override;

    /** Called after "Continue" with the consent choice. */
    std::function<void (bool)> onComplete;

    /** Shows the card when the client has not had the current welcome acknowledged; returns whether it did. */
    bool showIfNeeded();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    TelemetryClient& client;
    Config config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeDialog)
};
} // namespace trovik
