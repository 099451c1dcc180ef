#pragma once

#include <JuceHeader.h>

/** What a project file operation reports: the status line's text and tone and, for a refusal,
    the sentence handed back to a dialog that shows it again. */
struct ProjectOutcome
{
    enum class Tone
    {
        success,
        refusal,
        failure
    };

    juce::String status;
    juce::String message;
    Tone tone = Tone::success;

    bool isError() const { return tone != Tone::success; }

    /** Readable green, peach or red of the current theme. */
    juce::Colour colour() const;

    static ProjectOutcome refused (const juce::String& status, const juce::String& message) { return {status, message, Tone::refusal}; }
    static ProjectOutcome failed (const juce::String& status, const juce::String& message) { return {status, message, Tone::failure}; }
};
