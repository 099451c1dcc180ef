#pragma once

#include <JuceHeader.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace trovik
{
/** Saves a prepared MIDI file (already in memory) to a place the user chooses: asks for a file,
    forces ".mid", asks before replacing, writes through a hidden temporary file and reports one
    result, only while the owner component exists. One save at a time: a new save, cancel, the
    owner's deletion and the controller's destruction end the running one without a result. The
    dialogs sit behind replaceable hooks. Message thread only. */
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

        /** A sentence for the status line; empty for a cancelled save. */
        juce::String message (const juce::String& label) const;
    };

    /** The title and colours a presentation-aware dialog may show. */
    struct Presentation
    {
        juce::String title;
        juce::Colour background, headerBackground, panelBackground, text, secondaryText, outline, accent, errorText,
            fieldBackground, buttonBackground, accentText;

        /** The given title with the current theme's colours. */
        static Presentation fromTheme (const juce::String& title);
    };

    using FileCallback = std::function<void (const juce::File&)>;

    /** The dialog hooks. Usable when confirmReplace, dismissDialogs and one of chooseFile and
        choosePresentedFile are set; any other backend is replaced whole by the platform's. */
    struct Backend
    {
        /** (owner, initial file, title, callback): an empty file means cancelled. */
        std::function<void (juce::Component&, const juce::File&, const juce::String&, FileCallback)> chooseFile;
        std::function<void (juce::Component&, const juce::File&, std::function<void (bool)>)> confirmReplace;
        std::function<void()> dismissDialogs;
        /** Used instead of chooseFile when set. */
        std::function<void (juce::Component&, const juce::File&, const Presentation&, FileCallback)> choosePresentedFile;
        /** Shows a failure and lets the user choose another file; unset, a failure ends the save. */
        std::function<void (const Result&, FileCallback)> reportFailure;
        /** Where the dialog starts; unset, the user's Documents folder. */
        std::function<juce::File()> defaultFolder;
        std::function<void (const juce::File&)> fileSaved;

        bool isUsable() const;
    };

    /** JUCE's file chooser and a themed "Replace MIDI file?" alert. */
    static Backend defaultBackend();

    explicit MidiFileSaveController (Backend backend);
    ~MidiFileSaveController();

    /** Asks where to save the data, starting on the suggested name (kept whole, made a legal file
        name ending in ".mid"), and writes it there. */
    void save (juce::Component& owner, juce::MemoryBlock data, const juce::String& suggestedName, const juce::String& label,
               const Presentation& presentation, std::function<void (const Result&)> onComplete);

    /** As above, untitled, with the theme's colours. */
    void save (juce::Component& owner, juce::MemoryBlock data, const juce::String& suggestedName, const juce::String& label,
               std::function<void (const Result&)> onComplete);

    /** Drops a pending save; its completion never runs. */
    void cancel();

    class State;

private:
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (MidiFileSaveController)
};
} // namespace trovik
