#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window confirmation card: a title, a message, a confirm button, an optional second
    button and "Cancel". It is also the editor's message box (openMessage). Every way of closing
    drops all callbacks before the chosen one runs, so that callback may open the card again. */
class VexlaAudioProcessorEditor::ConfirmationOverlay : public juce::Component
{
public:
    ConfirmationOverlay();
    ~ConfirmationOverlay() override;

    /** Opens a confirmation; the second button shows only with both its text and its callback. */
    void show (const juce::String& title, const juce::String& message, const juce::String& confirmText,
               std::function<void()> onConfirm, const juce::String& secondText = {}, std::function<void()> onSecond = {});

    /** Opens a message: the first button of the options confirms (1), Cancel and Escape report 0.
        Keyboard focus goes back afterwards to the component that had it. */
    void openMessage (const juce::MessageBoxOptions& options, std::function<void (int)> onResult);

    /** The card and the rectangles of its children in an overlay of the given size. */
    struct Layout
    {
        juce::Rectangle<int> card, message, confirm, second, cancel;
        int headerHeight = 0;
        float titleHeight = 0.0f;
    };
    static Layout layoutFor (int width, int height, bool messageMode, bool withSecondButton, int confirmTextLength);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;

    juce::String title;
    juce::Label messageLabel;
    juce::TextButton confirmButton{"Confirm"};
    juce::TextButton secondButton{"Write & Continue"};
    juce::TextButton cancelButton{"Cancel"};
    std::function<void()> onConfirm, onSecond, onDismiss;
    juce::Component::SafePointer<juce::Component> previousFocus;
    bool messageMode = false;

private:
    void confirm();
    void chooseSecond();
    void cancel();
    void closeAndRun (std::function<void()>& chosen);
    void close();
    void applyTheme();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationOverlay)
};
