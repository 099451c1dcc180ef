#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window question what to do with unsaved changes before another project loads: save in
    place, save a copy through its own form, discard, or cancel. Every close drops the three
    callbacks; a failed save keeps the card open with the returned error. */
class VexlaAudioProcessorEditor::ProjectDirtyOverlay : public juce::Component
{
public:
    ProjectDirtyOverlay();
    ~ProjectDirtyOverlay() override;

    /** Shows the choice (mode 0) over the parent with the fields the caller has set. */
    void open();

    struct Layout
    {
        juce::Rectangle<int> card, message, nameLabel, nameEditor, descriptionLabel, descriptionEditor, error;
        juce::Rectangle<int> saveAndLoad, saveAs, saveCopyAndLoad, discardAndLoad, cancel;
    };
    static Layout layoutFor (int width, int height, bool form, bool offersSaveInPlace);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;

    /** 0 the choice, 1 the save-as form. */
    int mode = 0;
    /** Whether "Save & Load" is offered: the current project has a file. */
    bool canSaveInPlace = false;
    juce::String title{"Unsaved Project"};
    juce::String defaultName, defaultDescription;
    juce::Label messageLabel;
    juce::Label nameLabel{{}, "Name"};
    juce::Label descriptionLabel{{}, "Description"};
    juce::TextEditor nameEditor, descriptionEditor;
    juce::Label errorLabel;
    juce::TextButton saveAndLoadButton{"Save & Load"};
    juce::TextButton saveAsButton{"Save As..."};
    juce::TextButton saveCopyAndLoadButton{"Save Copy & Load"};
    juce::TextButton discardAndLoadButton{"Discard & Load"};
    juce::TextButton cancelButton{"Cancel"};
    /** Return an error text, which keeps the card open; empty closes it. */
    std::function<juce::String()> onSaveAndLoad;
    std::function<juce::String (const juce::String& name, const juce::String& description)> onSaveCopyAndLoad;
    std::function<void()> onDiscardAndLoad;

private:
    void saveAndLoad();
    void enterForm();
    void submitForm();
    void finishSave (const juce::String& error);
    void discardAndLoad();
    void dismiss();
    void applyTheme();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectDirtyOverlay)
};
