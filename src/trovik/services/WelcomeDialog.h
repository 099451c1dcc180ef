#pragma once

#include "trovik/services/DialogToggleLookAndFeel.h"
#include "trovik/services/WelcomeButtonLookAndFeel.h"
#include "trovik/services/WelcomeLinkButton.h"

#include <JuceHeader.h>

namespace trovik
{
class TelemetryClient;

/** The maker's first-run card: the product's introduction and the telemetry consent. It covers
    the whole editor with a dimmed backdrop and shows once per welcome version. */
class WelcomeDialog : public juce::Component
{
public:
    struct Config
    {
        juce::String message;  ///< the introduction paragraph
        juce::String termsUrl; ///< target of the "Terms & Privacy" link
    };

    using LinkButton = WelcomeLinkButton;
    using ToggleLookAndFeel = DialogToggleLookAndFeel;
    using DialogButtonLookAndFeel = WelcomeButtonLookAndFeel;

    WelcomeDialog (TelemetryClient& client, Config config);
    ~WelcomeDialog() override;

    /** Called after "Continue" with the consent choice. */
    std::function<void (bool)> onComplete;

    /** Shows the card when the client has not had the current welcome acknowledged; returns whether it did. */
    bool showIfNeeded();

    /** The action of "Continue": stores the choice and the acknowledgement, hides, tells the owner. */
    void complete();

    const juce::String& getMessage() const noexcept { return message; }

    /** The card's rectangle inside an area. */
    juce::Rectangle<int> getDialogBounds (juce::Rectangle<int> area) const;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct WelcomeDialogTestAccess;

    void applyColours();

    TelemetryClient& telemetry;
    juce::String productName;
    juce::String message;
    DialogButtonLookAndFeel buttonLookAndFeel;
    ToggleLookAndFeel toggleLookAndFeel{13.5f};
    juce::ToggleButton telemetryToggle;
    LinkButton termsLink;
    juce::TextButton continueButton{"Continue"};
    juce::Rectangle<int> messageArea, privacyHeadingArea, disclosureArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeDialog)
};
} // namespace trovik
