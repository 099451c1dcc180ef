#pragma once

#include "trovik/services/DialogToggleLookAndFeel.h"
#include "trovik/services/RoundedInputLookAndFeel.h"
#include "trovik/services/SupportButtonLookAndFeel.h"
#include "trovik/services/SupportRequestClient.h"

#include <JuceHeader.h>

namespace trovik
{
/** The "Contact support" card shown over the whole editor: a reply address, a description and
    an optional project snapshot, sent through its own support request client. */
class SupportDialog : public juce::Component
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String version;
        juce::String pluginFormat;
        juce::String attachProjectText; ///< the attach toggle's text
        juce::String endpointUrl;
        std::function<juce::String()> dawNameProvider;
    };

    using DialogButtonLookAndFeel = SupportButtonLookAndFeel;
    using ToggleLookAndFeel = DialogToggleLookAndFeel;

    explicit SupportDialog (Config config);
    ~SupportDialog() override;

    /** The project snapshot to attach; empty when none could be captured. */
    std::function<juce::String()> projectJsonProvider;
    /** Called whenever the dialog closes. */
    std::function<void()> onClosed;

    /** Opens the card afresh with a reply address to start from (may be empty). */
    void open (const juce::String& initialEmail);

    /** The Send button's action: checks the input and starts the request. */
    void sendRequest();
    /** Shows the outcome of a request. */
    void finishRequest (const SupportResponse& response);
    /** Cancel, Close and Escape: abandons a running request and hides the card. */
    void dismiss();
    void setSending (bool sending);
    void showStatus (const juce::String& text, bool isError);
    /** Snapshots what lies behind the card, so the card can be drawn opaque over it. */
    void captureBackdrop();

    /** The card's rectangle within the dialog. */
    juce::Rectangle<int> getDialogBounds() const;
    const Config& getConfig() const noexcept { return config; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    friend struct SupportDialogTestAccess;

    void applyColours();
    void setInputsEnabled (bool enabled);
    void dropBackdrop();

    Config config;
    SupportRequestClient client;
    DialogButtonLookAndFeel buttonLookAndFeel;
    ToggleLookAndFeel toggleLookAndFeel{12.5f};
    RoundedInputLookAndFeel inputLookAndFeel;
    juce::TextEditor emailEditor{"Reply email"};
    juce::TextEditor messageEditor{"Problem description"};
    juce::ToggleButton attachProjectToggle;
    juce::TextButton cancelButton{"Cancel"};
    juce::TextButton sendButton{"Send to TROVIK"};
    juce::String statusText;
    juce::Image backdrop;
    bool statusIsError = false;
    bool sent = false;
    juce::Rectangle<int> emailLabelArea, messageLabelArea, noteArea, statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportDialog)
};
} // namespace trovik
