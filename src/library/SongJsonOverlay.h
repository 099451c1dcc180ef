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

    std::function<void (const Vexla::PatternData&, const juce::String& name)> onPatternApplied;
    std::function<void (const SongMode::SongChain&, const juce::String& name)> onChainApplied;
    std::function<void (const SongMode::SectionedProject&)> onProjectApplied;

    /** Reads the field's text as a song, a chain or a pattern and hands it to its callback;
        anything refused is shown as an error and the view stays open. */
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
    void updatePasteHint();
    void refreshOutline();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongJsonOverlay)
};
