#pragma once

#include "engine/PatternData.h"
#include "engine/SongModel.h"

#include <JuceHeader.h>

/** The JSON view: shows the song as JSON and applies pasted or edited JSON. */
class SongJsonOverlay : public juce::Component
{
public:
    SongJsonOverlay();
    ~SongJsonOverlay() override;

    /** Each applies what the view read, or fails with the message the view shows. */
    std::function<juce::Result (const Vexla::PatternData&, const juce::String& name)> onPatternApplied;
    std::function<juce::Result (const SongMode::SongChain&, const juce::String& name)> onChainApplied;
    std::function<juce::Result (const SongMode::SectionedProject&)> onProjectApplied;

    /** Reads the field's text as a song, a chain or a pattern and hands it to its callback;
        anything refused, here or by the callback, is shown as an error and the view stays open
        with its text. */
    void applyJson();

    /** Puts clipboard text into the field when it is JSON of a kind this view applies. */
    void pasteFromClipboard();

    void showError (const juce::String& message);

    /** Shows the text with no error, as a fresh opening does. */
    void showText (const juce::String& text);

    /** Opens the view over its parent's whole area with the text and no error, the text field
        taking the keyboard focus. */
    void open (const juce::String& text);

    void applyTheme();

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    friend struct SongJsonOverlayTestAccess;

    juce::TextEditor jsonEditor;
    juce::TextButton applyButton{"Apply"};
    juce::TextButton closeButton{"Close"};
    juce::DrawableButton pasteButton{"Paste", juce::DrawableButton::ImageFitted};
    juce::Label pasteHint;
    juce::Label errorLabel;

    void applyPattern (const juce::var& object, const juce::String& name);
    /** Closes the view after an apply, or shows why the callback refused it. */
    void finishApply (const juce::Result& outcome);
    void updatePasteHint();
    void refreshOutline();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongJsonOverlay)
};
