#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The maker's "Help & Privacy" dialog; a product fills it with its own help. */
class HelpDialog : public juce::Component
{
public:
    HelpDialog();
    ~HelpDialog() override;

    std::function<void()> onClose;
    std::function<void()> onContactSupport;
    std::function<void (bool)> onTelemetryChanged;

    /** The latest version and its download page; empty texts when no update is available. */
    void setUpdateInfo (const juce::String& latestVersion, const juce::String& downloadUrl);
    void setMcpInstanceId (const juce::String& instanceId);
    void setTelemetryToggle (bool enabled);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDialog)
};
} // namespace trovik
