/*
 * Gives tests the live widgets and layout results inside a HelpDialog and its HelpDialogContent,
 * which works only as long as both classes grant this struct access. Most functions return
 * references into the dialog, so a test can click the real button, but must not keep them beyond
 * the dialog's life.
 */
#pragma once

#include "trovik/services/HelpDialog.h"

namespace trovik
{
/** Reaches the help dialog's private parts. */
struct HelpDialogTestAccess
{
    static HelpDialogContent& content (HelpDialog& d) { return d.content; }
    static juce::TextButton& closeButton (HelpDialog& d) { return d.closeButton; }
    static juce::DrawableButton& documentationButton (HelpDialog& d) { return d.documentationButton; }
    static juce::DrawableButton& emailButton (HelpDialog& d) { return d.emailButton; }
    static juce::DrawableButton& websiteButton (HelpDialog& d) { return d.websiteButton; }
    static juce::DrawableButton& discordButton (HelpDialog& d) { return d.discordButton; }
    static juce::Viewport& viewport (HelpDialog& d) { return d.viewport; }

    static juce::HyperlinkButton& downloadLink (HelpDialog& d) { return d.content.downloadLink; }
    static juce::HyperlinkButton& creditLink (HelpDialog& d) { return d.content.creditLink; }
    static juce::HyperlinkButton& mcpSetupLink (HelpDialog& d) { return d.content.mcpSetupLink; }
    static juce::ToggleButton& telemetryToggle (HelpDialog& d) { return d.content.telemetryToggle; }
    static juce::TextButton& copyIdButton (HelpDialog& d) { return d.content.copyIdButton; }
    static juce::Label& instanceIdLabel (HelpDialog& d) { return d.content.instanceIdLabel; }
    // The two boxes are returned by value: a copy taken before a new layout keeps the old bounds,
    // so tests ask again after each change.
    static juce::Rectangle<int> updateBox (HelpDialog& d) { return d.content.updateBox; }
    static juce::Rectangle<int> mcpBox (HelpDialog& d) { return d.content.mcpBox; }
    static const juce::String& updateVersion (HelpDialog& d) { return d.content.updateVersion; }

    // Keeps the order of the blocks, so tests can check what follows a heading by adding one to
    // its index.
    static juce::StringArray blockTexts (HelpDialog& d)
    {
        juce::StringArray texts;
        for (const auto& block : d.content.blocks)
            texts.add (block.text);
        return texts;
    }

    // Matches the whole text and returns the first hit, or null. The pointer leads into the
    // dialog's own blocks, so look it up again after a change to the content.
    static const HelpDialogContent::TextBlock* findBlock (HelpDialog& d, const juce::String& text)
    {
        for (const auto& block : d.content.blocks)
            if (block.text == text)
                return &block;
        return nullptr;
    }
};
} // namespace trovik
