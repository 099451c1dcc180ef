#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The "Contact support" card shown over the whole editor. */
class SupportDialog : public juce::Component
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String version;
        juce::String pluginFormat;
        juce::String attachProjectText;
        juce::String endpointUrl;
        std::function<juce::String()> dawNameProvider;
    };

    explicit SupportDialog (Config config);
    ~SupportDialog() override;

    /** The project snapshot to attach; empty when none could be captured. */
    std::function<juce::String()> projectJsonProvider;
    /** Called whenever the dialog closes. */
    std::function<void()> onClosed;

    /** Opens the card with a reply address to start from. */
    void open (const juce::String& initialEmail);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Config config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportDialog)
};
} // namespace trovik
