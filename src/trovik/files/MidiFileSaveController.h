#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** Saves a prepared MIDI file to a place the user chooses, behind replaceable dialog hooks. */
class MidiFileSaveController
{
public:
    struct Result
    {
        enum Status
        {
            saved = 0,
            cancelled = 1,
            failed = 2
        };

        Status status = cancelled;
        juce::File file;
        juce::String error;
    };

    /** The dialog hooks; a backend without the required hooks is replaced by the platform's. */
    struct Backend
    {
        std::function<void (juce::Component&, const juce::File&, const juce::String&, std::function<void (const juce::File&)>)> chooseFile;
        std::function<void (juce::Component&, const juce::File&, std::function<void (bool)>)> confirmReplace;
        std::function<void()> dismissDialogs;
        std::function<void (juce::Component&, const juce::File&, std::function<void (const juce::File&)>)> choosePresentedFile;
        std::function<void (const Result&, std::function<void (const juce::File&)>)> reportFailure;
        std::function<juce::File()> defaultFolder;
        std::function<void (const juce::File&)> fileSaved;
    };

    explicit MidiFileSaveController (Backend backend);
    ~MidiFileSaveController();

    /** Asks for a file and writes the data there; the completion runs once, only while the owner exists. */
    void save (juce::Component& owner,
               juce::MemoryBlock data,
               const juce::String& suggestedName,
               const juce::String& label,
               std::function<void (const Result&)> onComplete);

    /** Drops a pending save; its completion never runs. */
    void cancel();

private:
    Backend backend;

    JUCE_DECLARE_NON_COPYABLE (MidiFileSaveController)
};
} // namespace trovik
