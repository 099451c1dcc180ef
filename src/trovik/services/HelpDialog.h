#pragma once

#include "trovik/services/HelpDialogConfig.h"
#include "trovik/services/HelpDialogContent.h"
#include "trovik/services/HelpDialogLookAndFeel.h"
#include "trovik/ui/SmoothViewport.h"

#include <JuceHeader.h>

#include <array>

namespace trovik
{
/** The maker's "Help & Privacy" dialog; a product fills it with its own help. It covers the
    whole editor: a card with a header of link icons and a close button, a scrolling body and a
    footer with the version. */
class HelpDialog : public juce::Component
{
public:
    using Content = HelpDialogContent;
    using LookAndFeel = HelpDialogLookAndFeel;

    /** Where the card and its header controls go in a dialog of a given size. */
    struct Geometry
    {
        juce::Rectangle<int> card;
        juce::Rectangle<int> closeButton;
        std::array<juce::Rectangle<int>, 4> icons; ///< website, community, e-mail, documentation (empty without a guide)
        juce::Rectangle<int> viewport;
        int contentWidth = 1;
    };

    static Geometry computeGeometry (int width, int height, bool hasGuide);

    explicit HelpDialog (HelpDialogConfig config);
    ~HelpDialog() override;

    /** Called after the dialog has hidden itself. */
    std::function<void()> onClose;
    /** The e-mail icon's action; without it the icon opens the maker's contact page. */
    std::function<void()> onContactSupport;
    /** Called with the toggle's new state when the user clicks the telemetry toggle. */
    std::function<void (bool)> onTelemetryChanged;

    /** The latest version and its download page; empty texts when no update is available. Only a
        safe https download page shows the notice. */
    void setUpdateInfo (const juce::String& latestVersion, const juce::String& downloadUrl);
    void setMcpInstanceId (const juce::String& instanceId);
    juce::String getMcpInstanceId() const;
    /** Sets the telemetry toggle without calling onTelemetryChanged. */
    void setTelemetryToggle (bool enabled);

    const HelpDialogConfig& getConfig() const noexcept { return config; }

    /** "v" followed by the version, as the footer shows it. */
    juce::String getVersionText() const;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    friend struct HelpDialogTestAccess;

    void setupIcon (juce::DrawableButton& button, const juce::String& tooltip);
    /** An icon that opens the link; hidden when the link is empty. */
    void setupLinkIcon (juce::DrawableButton& button, const juce::String& tooltip, const juce::String& link);
    void applyColours();
    void layoutContent();

    LookAndFeel lookAndFeel;
    HelpDialogConfig config;
    Content content{*this};
    SmoothViewport viewport;
    juce::TextButton closeButton{"Close"};
    juce::DrawableButton websiteButton{"Website", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton discordButton{"Discord", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton emailButton{"Email", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton documentationButton{"Documentation", juce::DrawableButton::ImageOnButtonBackground};
    juce::TooltipWindow tooltipWindow{this, 700};
    bool destroying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDialog)
};
} // namespace trovik
