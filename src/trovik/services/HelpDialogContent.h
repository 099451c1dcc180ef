#pragma once

#include "trovik/services/ServiceLinkButton.h"

#include <JuceHeader.h>

#include <vector>

namespace trovik
{
class HelpDialog;

/** The help dialog's scrolled body: the update notice, the product's help sections, the
    assistant block with the instance ID, the privacy block and the notices. Its paragraphs are
    laid out for a width and drawn from the stored layouts. */
class HelpDialogContent : public juce::Component
{
public:
    /** A laid-out paragraph and where it is drawn, in content coordinates. */
    struct TextBlock
    {
        juce::String text;
        juce::TextLayout layout;
        juce::Rectangle<float> area;
    };

    explicit HelpDialogContent (HelpDialog& owner);
    ~HelpDialogContent() override;

    /** Lays the body out for the width and takes the height it needs. */
    void layoutForWidth (int width);

    void setUpdateInfo (const juce::String& latestVersion, const juce::String& downloadUrl);
    void setMcpInstanceId (const juce::String& instanceId);
    const juce::String& getMcpInstanceId() const noexcept { return mcpInstanceId; }
    void setTelemetryToggle (bool enabled);
    void applyColours();

    void paint (juce::Graphics&) override;

private:
    friend struct HelpDialogTestAccess;

    /** Appends a paragraph at (x, y) wrapped to the width; returns its height. */
    int addTextBlock (const juce::String& text, int x, int y, int width, juce::Colour colour, float fontHeight, bool bold);
    int layoutSections (int y, int textWidth);
    int layoutMcpBlock (int y, int width, int textWidth);
    void copyInstanceId();

    juce::String updateVersion;
    juce::String mcpInstanceId;
    ServiceLinkButton downloadLink;
    juce::ToggleButton telemetryToggle;
    juce::TextButton copyIdButton{"Copy ID"};
    juce::Label instanceIdLabel;
    HelpDialog& owner;
    std::vector<TextBlock> blocks;
    juce::Rectangle<int> updateBox, mcpBox;
    ServiceLinkButton mcpSetupLink;
    ServiceLinkButton termsLink;
    ServiceLinkButton noticesLink;
    ServiceLinkButton creditLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDialogContent)
};
} // namespace trovik
