/*
 * Records the controller's questions instead of showing them and keeps the callback that answers
 * each one. make() fills a Backend with lambdas that hold this object's address, so the object
 * must stay in place and outlive the controllers that use them. `folder` and `withFailureReports`
 * decide which optional hooks are installed, and so they are set before make().
 */
#pragma once

#include "trovik/files/MidiFileSaveController.h"

#include <JuceHeader.h>

#include <optional>
#include <vector>

namespace vexla::test
{

/** Dialogs played by the test: it answers the questions the controller asked, in any order. */
struct ScriptedDialogs
{
    // One request for a file. Calling `answer` with a path plays the user's choice; an empty File
    // plays a cancel.
    struct Choice
    {
        juce::File initialFile;
        juce::String title;
        trovik::MidiFileSaveController::FileCallback answer;
    };

    std::vector<Choice> choices;
    std::vector<std::pair<juce::File, std::function<void (bool)>>> replaceQuestions;
    std::vector<std::pair<trovik::MidiFileSaveController::Result, trovik::MidiFileSaveController::FileCallback>> failures;
    std::vector<juce::File> saved;
    int dismissed = 0;
    bool withFailureReports = false;
    std::optional<juce::File> folder;

    trovik::MidiFileSaveController::Backend make()
    {
        trovik::MidiFileSaveController::Backend backend;
        backend.chooseFile = [this] (juce::Component&, const juce::File& initial, const juce::String& title, trovik::MidiFileSaveController::FileCallback answer)
        { choices.push_back ({initial, title, std::move (answer)}); };
        backend.confirmReplace = [this] (juce::Component&, const juce::File& file, std::function<void (bool)> answer)
        { replaceQuestions.emplace_back (file, std::move (answer)); };
        backend.dismissDialogs = [this]
        { ++dismissed; };
        backend.fileSaved = [this] (const juce::File& file)
        { saved.push_back (file); };
        // Whether the hook exists is settled here, but the folder is read at each call, so it must
        // keep a value while this backend is in use.
        if (folder)
            backend.defaultFolder = [this]
            { return *folder; };
        if (withFailureReports)
            backend.reportFailure = [this] (const trovik::MidiFileSaveController::Result& result, trovik::MidiFileSaveController::FileCallback retry)
            { failures.emplace_back (result, std::move (retry)); };
        return backend;
    }
};
} // namespace vexla::test
