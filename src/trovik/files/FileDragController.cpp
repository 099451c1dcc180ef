/*
 * Starts a native drag of one file and tells the caller when it ends. start gets the file from the
 * provider, checks it and hands its URI to the backend, with a completion that marks the operation
 * as over. All controllers share one weak pointer to the latest operation, so a drag is ignored
 * while another is active. beginGesture has to be called between two starts, because a gesture
 * allows one attempt.
 */
#include "trovik/files/FileDragController.h"

#include "processor/ProductVersion.h"
#include "trovik/files/FileClipboard.h"

#include <cstdio>

namespace trovik
{
namespace
{
void trace (const juce::String& label, const juce::String& detail)
{
    if (juce::SystemStats::getEnvironmentVariable ("TROVIK_MIDI_DRAG_TRACE", {}) != "1")
        return;
    std::fprintf (stderr, "[Trovik MIDI drag] %s: %s\n", label.toRawUTF8(), detail.toRawUTF8());
    std::fflush (stderr);
}

// The product and the kit are built from one source tree, so both carry the product's version.
juce::String buildStamp()
{
    const auto juceRevision = juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER);
    return "build=plugin:" + getProductVersion() + ",kit:" + getProductVersion() + ",juce:" + juceRevision + " " + juce::SystemStats::getJUCEVersion();
}

bool isReadableFile (const juce::File& file)
{
    // Opening the file tests the read permission, which its existence and size do not show.
    return file.existsAsFile() && file.getSize() > 0 && juce::FileInputStream (file).openedOk();
}

bool defaultBackend (const juce::StringArray& files, bool canMove, juce::Component* source, std::function<void()> completion)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMove, source, std::move (completion));
}
} // namespace

// Weak, so it keeps no operation alive: once the completion holding it is destroyed, the way is
// free for the next drag.
std::weak_ptr<FileDragController::Operation> FileDragController::activeOperation_;

FileDragController::FileDragController (Backend backendToUse)
    : state (std::make_shared<State>()),
      backend (backendToUse ? std::move (backendToUse) : Backend (defaultBackend))
{
}

FileDragController::~FileDragController() = default;

void FileDragController::beginGesture()
{
    state->started = false;
    // The new number also cuts off a drag still running from the last gesture: its completion no
    // longer matches and skips onEnded.
    ++state->gesture;
}

juce::String FileDragController::fileArgument (const juce::File& file, bool asUri)
{
    return asUri ? FileClipboard::fileUri (file) : file.getFullPathName();
}

FileDragController::Result FileDragController::start (juce::Component& source, std::function<juce::File()> fileProvider,
                                                      const juce::String& description, std::function<void()> onEnded)
{
    if (state->started)
        return ignored;

    // Set before the checks, so an attempt that is ignored or fails uses up the gesture too.
    state->started = true;
    const auto label = description + " gesture=" + juce::String (state->gesture);

    if (const auto running = activeOperation_.lock(); running != nullptr && running->active)
    {
        trace (label, "ignored: another native drag is active");
        return ignored;
    }

    // Asked only now, so that an ignored drag does not make a file.
    const auto file = fileProvider ? fileProvider() : juce::File();
    trace (label, buildStamp() + " peer=" + (source.getPeer() != nullptr ? "present" : "missing") + " file=" + file.getFullPathName() + " bytes=" + juce::String (file.getSize()));

    if (!isReadableFile (file))
    {
        trace (label, "invalid or unreadable file");
        return invalidFile;
    }

    // JUCE's Linux drag puts "file://" before a plain path without encoding it, so a "%" or a
    // space in the name would name another file at the drop target: hand it the encoded URI.
    const auto argument = fileArgument (file, true);
    trace (label, "argument=" + argument);

    auto operation = std::make_shared<Operation>();
    // Published before the backend runs, so a start made during that call already finds this one
    // active.
    activeOperation_ = operation;

    std::weak_ptr<State> weakState = state;
    const auto gesture = state->gesture;
    juce::Component::SafePointer<juce::Component> component (&source);

    // The controller or the component may be gone when the drag ends, so both are held weakly;
    // only the operation is kept alive.
    auto completion = [operation, weakState, gesture, component, label, onEnded]
    {
        if (operation->active)
        {
            operation->active = false;
            trace (label, "native operation ended (import outcome unknown)");
        }

        // If gesture 3's drag ends after beginGesture has moved on to 4, the operation is still
        // cleared above but onEnded is not run.
        const auto owner = weakState.lock();
        if (owner != nullptr && owner->gesture == gesture && component != nullptr && onEnded)
            onEnded();
    };

    const bool ok = backend (juce::StringArray (argument), false, &source, std::move (completion));
    trace (label, ok ? "native start=true" : "native start=false");

    if (ok)
        return started;

    // A backend that failed to start may not run the completion, and an operation left active
    // would block later drags for as long as something holds it.
    operation->active = false;
    return startFailed;
}

juce::String FileDragController::message (Result result, const juce::String& label)
{
    switch (result)
    {
        case started:
            return label + " MIDI drag started";
        case invalidFile:
            return "Could not create a readable " + label + " MIDI file.";
        case startFailed:
            return "Could not start " + label + " MIDI drag. Try again or use Save to Disk.";
        case ignored:
        default:
            return {};
    }
}
} // namespace trovik
