#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window name prompt: one name (renaming a section or a pattern of the chain), or a name
    and a category (saving or renaming a user pattern). Names and categories are passed on trimmed;
    an empty name, or one longer than a project file takes, is refused on the card. */
class VexlaAudioProcessorEditor::ChainNameOverlay : public juce::Component
{
public:
    ChainNameOverlay();
    ~ChainNameOverlay() override;

    /** Asks for one name, starting from initialText. */
    void openRename (const juce::String& title, const juce::String& confirmText, const juce::String& fieldLabel,
                     const juce::String& initialText);

    /** Asks for a name and a category; the box offers the given categories and takes a typed one. */
    void openWithCategory (const juce::String& title, const juce::String& confirmText, const juce::String& initialName,
                           const juce::StringArray& categories, const juce::String& initialCategory);

    struct Layout
    {
        juce::Rectangle<int> card, confirm, cancel, categoryLabel, categoryBox, nameLabel, nameEditor, error;
    };
    static Layout layoutFor (int width, int height, bool categoryMode, bool hasCaption, bool showsError);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;

    std::function<void (const juce::String& name)> onSubmit;
    std::function<void (const juce::String& name, const juce::String& category)> onSubmitWithCategory;
    juce::String title{"Add Pattern"};
    juce::String caption{"PATTERN"};
    bool categoryMode = false;
    juce::Label categoryLabel{{}, "Category"};
    juce::ComboBox categoryBox;
    juce::Label nameLabel{{}, "Name"};
    juce::TextEditor nameEditor;
    juce::Label errorLabel;
    juce::TextButton confirmButton{"Add"};
    juce::TextButton cancelButton{"Cancel"};

private:
    void showCard();
    void submit();
    void showError (const juce::String& text);
    void applyTheme();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainNameOverlay)
};
