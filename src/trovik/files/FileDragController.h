#pragma once

#include <JuceHeader.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace trovik
{
/** Starts a native drag of a prepared file out of a component: at most one per mouse gesture,
    and at most one at a time in the whole process. With TROVIK_MIDI_DRAG_TRACE=1 each step is
    traced on standard error. Message thread only. */
class FileDragController
{
public:
    enum Result
    {
        ignored = 0,
        started = 1,
        invalidFile = 2,
        startFailed = 3
    };

    /** (files, files may be moved, source component, completion) -> the drag started. */
    using Backend = std::function<bool (const juce::StringArray&, bool, juce::Component*, std::function<void()>)>;

    /** An empty backend means JUCE's external file drag. */
    explicit FileDragController (Backend backend = {});
    ~FileDragController();

    /** Called when a press begins: the gesture's first start may drag. */
    void beginGesture();

    /** The file's URI when asUri is true, else its full path. */
    static juce::String fileArgument (const juce::File& file, bool asUri);

    /** Builds the file (only for the gesture's first call, and only while no other drag of the
        process runs) and hands it to the backend. The end callback runs when the drag ends,
        unless a new press began or the component went away meanwhile. */
    Result start (juce::Component& source, std::function<juce::File()> fileProvider, const juce::String& description,
                  std::function<void()> onEnded);

    /** A sentence for the status line; empty for ignored. */
    static juce::String message (Result result, const juce::String& label);

    struct State
    {
        bool started = true;
        std::uint64_t gesture = 0;
    };

    struct Operation
    {
        bool active = true;
    };

private:
    std::shared_ptr<State> state;
    Backend backend;

    static std::weak_ptr<Operation> activeOperation_;

    JUCE_DECLARE_NON_COPYABLE (FileDragController)
};
} // namespace trovik
