#pragma once

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** Makes the per-export folders and puts a prepared file on the system clipboard. Holds no state. */
class FileClipboard
{
public:
    /** The outcome of one copy; source names the step that produced it. */
    struct Result
    {
        bool ok = false;
        juce::String source;
        juce::String detail;

        /** A sentence for the status line, e.g. "Pattern MIDI file copied to clipboard." */
        juce::String message (const juce::String& label) const;
    };

    /** A new, empty folder: the temporary folder, "Trovik MIDI Exports", the product, then a
        random identifier, every level private to this user. An empty file when any level
        cannot be made, is a symbolic link or belongs to someone else. */
    static juce::File createExportDirectory (const juce::String& productName);

    /** The file's percent-encoded "file://" URI. */
    static juce::String fileUri (const juce::File& file);

    /** Offers the file on the clipboard; the completion always runs later, on the message
        thread. The source component is accepted for the caller's convenience and not used. */
    static void copyFile (const juce::File& file, juce::Component* source, std::function<void (const Result&)> completion);

private:
    static void complete (const Result& result, std::function<void (const Result&)> completion);
};
} // namespace trovik
