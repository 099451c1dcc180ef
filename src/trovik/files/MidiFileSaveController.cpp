/*
 * Takes one MIDI save at a time from a block of memory to a file on disk. save() ends whatever was
 * running and asks for a file through the backend hooks. The chosen file comes back into select(),
 * which settles the real target, asks before replacing and hands over to writeFile(); finish()
 * then clears the state and reports the result. When the backend can report failures, fail() goes
 * back to choosing instead of ending the save. Two counters, moved on by each step, tell a current
 * dialog answer from an outdated one.
 */
#include "trovik/files/MidiFileSaveController.h"

#include "trovik/core/SafeFiles.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr int writeBufferSize = 16384;
const juce::String directoryError ("The destination is a directory.");

// A default-constructed File stands for "no choice": select() takes it as a cancel, and message()
// leaves the path out.
bool isEmptyFile (const juce::File& file) { return file == juce::File(); }

const juce::String midExtension (".mid");

// withFileExtension would read a name starting with "~" as a home folder.
juce::File withMidExtension (const juce::File& file)
{
    // Only the last extension is replaced: "take.wav" and "take" both give "take.mid", while
    // "take.v2.mid" keeps its name.
    return files::directChild (file.getParentDirectory(), file.getFileNameWithoutExtension() + midExtension);
}

/** The suggested name as a legal file name ending in ".mid": all of it is kept, dots too, and it
    is cut only where the file name would pass the byte limit. */
juce::String suggestedFileName (const juce::String& suggestedName)
{
    // The suffix comes off in any letter case so that it is not doubled: "Song.v2.MID" gives
    // "Song.v2", and later "Song.v2.mid" if the stem is already legal. A stem that ends up empty
    // gives "Export.mid".
    const auto name = suggestedName.endsWithIgnoreCase (midExtension) ? suggestedName.dropLastCharacters (midExtension.length()) : suggestedName;
    const auto stem = files::legalFileStem (name, midExtension);
    return (stem.isNotEmpty() ? stem : juce::String ("Export")) + midExtension;
}
} // namespace

juce::String MidiFileSaveController::Result::message (const juce::String& label) const
{
    switch (status)
    {
        case saved:
            return label + " MIDI saved to " + file.getFullPathName();
        case failed:
            // The file is empty when the save failed before a choice, so label "Bass" then reads
            // "Could not save Bass MIDI. The prepared MIDI file is empty."
            return "Could not save " + label + " MIDI" + (isEmptyFile (file) ? juce::String() : " to " + file.getFullPathName()) + ". " + error;
        case cancelled:
        default:
            return {};
    }
}

MidiFileSaveController::Presentation MidiFileSaveController::Presentation::fromTheme (const juce::String& title)
{
    using namespace theme;
    const juce::Colour accentColour (getState().accentColour);
    // Filled by position, so the values must follow the field order of Presentation. After the
    // title all of them are colours, and a swapped pair would still compile.
    return {title,
            roleColour (role::base),
            roleColour (role::mantle),
            roleColour (role::surface0),
            roleColour (role::text),
            roleColour (role::subtext1),
            roleColour (role::overlay2),
            accentColour,
            readableOnBackground (roleColour (role::red)),
            roleColour (role::mantle),
            roleColour (role::surface0),
            readableOnBackground (accentColour)};
}

bool MidiFileSaveController::Backend::isUsable() const
{
    // These are the hooks a save cannot do without: select() calls confirmReplace unchecked, and
    // save() calls chooseFile unchecked when choosePresentedFile is unset. The other hooks are
    // tested where they are used.
    return confirmReplace && dismissDialogs && (chooseFile || choosePresentedFile);
}

/** One controller's save in progress. Dialog answers hold it weakly and carry the counters they
    were asked with, so answers to an ended or replaced save are recognised and dropped. */
class MidiFileSaveController::State : public juce::ComponentListener,
                                      public std::enable_shared_from_this<State>
{
public:
    explicit State (Backend backendToUse) : backend (std::move (backendToUse)) {}

    void componentBeingDeleted (juce::Component&) override { cancelPending(); }

    // Sets up the new save before opening a dialog, because selectionCallback() copies the
    // counters as they stand and its answers are accepted only while pending and owner are set.
    void save (juce::Component& ownerComponent, juce::MemoryBlock bytes, const juce::String& suggestedName,
               const juce::String& label, Presentation presentation, std::function<void (const Result&)> completion)
    {
        cancelPending();

        owner = &ownerComponent;
        ownerComponent.addComponentListener (this);
        pending = true;
        data = std::move (bytes);
        onComplete = std::move (completion);

        if (data.isEmpty())
        {
            // Ends before any dialog opens, so the completion runs inside this call to save().
            finish ({Result::failed, {}, "The prepared MIDI file is empty."});
            return;
        }

        auto folder = backend.defaultFolder ? backend.defaultFolder()
                                            : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        // The folder may be missing, whether it came from the hook or is Documents; the home
        // folder then takes its place.
        if (!folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        const auto initialFile = files::directChild (folder, suggestedFileName (suggestedName));

        // Reaches the presented dialog only; chooseFile gets its own title, such as "Save Bass
        // MIDI" for the label "Bass".
        if (presentation.title.isEmpty())
            presentation.title = label;

        if (backend.choosePresentedFile)
            backend.choosePresentedFile (*owner, initialFile, presentation, selectionCallback());
        else
            backend.chooseFile (*owner, initialFile, "Save " + label + " MIDI", selectionCallback());
    }

    void cancelPending()
    {
        // The counters and the pending flag change before the dialogs are dismissed, so an answer
        // given during dismissal is already outdated and gets dropped.
        ++selectionGeneration;
        ++requestId;
        pending = false;
        onComplete = nullptr;
        if (owner != nullptr)
            owner->removeComponentListener (this);
        owner = nullptr;
        if (backend.dismissDialogs)
            backend.dismissDialogs();
        data.reset();
    }

    Backend backend;

private:
    void finish (const Result& result)
    {
        // The completion and the owner check are taken first because cancelPending() clears both.
        // The completion runs last, on cleared state, so it may start another save.
        auto completion = std::move (onComplete);
        const bool ownerExists = owner != nullptr;
        cancelPending();
        if (ownerExists && completion)
            completion (result);
    }

    // With a reportFailure hook the save stays pending, data included, and the hook's callback
    // leads back into select(). A declined replacement comes through here too, with status
    // cancelled.
    void fail (const Result& result)
    {
        if (backend.reportFailure)
            backend.reportFailure (result, selectionCallback());
        else
            finish (result);
    }

    FileCallback selectionCallback()
    {
        return [weak = weak_from_this(), generation = selectionGeneration, request = requestId] (const juce::File& file)
        {
            const auto self = weak.lock();
            if (self == nullptr || !self->pending || self->owner == nullptr || self->requestId != request)
                return;
            // A file counts only from the latest question, but an empty one cancels from any
            // question of the same save. Example: a first save asks with generation 1 and request
            // 1; choosing an existing file raises the generation to 2, so a second file from that
            // dialog is dropped, while its cancel still ends the save.
            if (isEmptyFile (file) || self->selectionGeneration == generation)
                self->select (file);
        };
    }

    void select (const juce::File& chosen)
    {
        // Outdates the callback that brought this choice, so one dialog cannot deliver two files.
        // The replace question below captures the new value.
        ++selectionGeneration;

        if (isEmptyFile (chosen))
        {
            finish ({Result::cancelled, {}, {}});
            return;
        }

        if (chosen.isDirectory())
        {
            fail ({Result::failed, chosen, directoryError});
            return;
        }

        const auto target = withMidExtension (chosen);
        // Checked again because the extension may have changed the path: "take" can be free while
        // "take.mid" is a folder.
        if (target.isDirectory())
        {
            fail ({Result::failed, target, directoryError});
            return;
        }

        if (!target.exists())
        {
            writeFile (target);
            return;
        }

        // The question names the final target, not the name as typed. Its answer must match the
        // generation exactly, and taking it raises the generation, so a second answer does
        // nothing.
        backend.confirmReplace (*owner, target, [weak = weak_from_this(), target, generation = selectionGeneration] (bool replace)
                                {
                                    const auto self = weak.lock();
                                    if (self == nullptr || !self->pending || self->selectionGeneration != generation || self->owner == nullptr)
                                        return;
                                    ++self->selectionGeneration;
                                    if (replace)
                                        self->writeFile (target);
                                    else
                                        self->fail ({Result::cancelled, {}, {}}); });
    }

    // The data goes to a temporary file beside the target and replaces it only when complete, so a
    // failed write leaves an existing file as it was.
    void writeFile (const juce::File& target)
    {
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        auto outcome = juce::Result::ok();
        {
            // The inner scope closes the stream before the temporary file is moved over the
            // target.
            juce::FileOutputStream out (temporary.getFile(), writeBufferSize);
            if (out.failedToOpen() || out.getStatus().failed())
            {
                outcome = out.getStatus();
            }
            else
            {
                const bool wrote = out.write (data.getData(), data.getSize());
                out.flush();
                // write() may only have filled the buffer, so the status is read after flush(),
                // when disk errors have shown up. A refused write without an error status still
                // counts as a failure.
                outcome = !wrote && out.getStatus().wasOk() ? juce::Result::fail ("Incomplete file write.") : out.getStatus();
            }
        }

        if (outcome.wasOk() && !temporary.overwriteTargetFileWithTemporary())
            outcome = juce::Result::fail ("Could not replace the destination file. Check folder permissions.");
        // Removed now rather than at the end of the scope, since fail() may open a dialog first.
        temporary.deleteTemporaryFile();

        if (outcome.failed())
        {
            fail ({Result::failed, target, outcome.getErrorMessage()});
            return;
        }

        if (backend.fileSaved)
            backend.fileSaved (target);
        finish ({Result::saved, target, {}});
    }

    juce::Component::SafePointer<juce::Component> owner;
    juce::MemoryBlock data;
    std::function<void (const Result&)> onComplete;
    std::uint64_t selectionGeneration = 0;
    std::uint64_t requestId = 0;
    bool pending = false;
};

// The state must live in a shared_ptr, because its callbacks are built on weak_from_this().
MidiFileSaveController::MidiFileSaveController (Backend backend)
    : state (std::make_shared<State> (backend.isUsable() ? std::move (backend) : defaultBackend()))
{
}

MidiFileSaveController::~MidiFileSaveController()
{
    // A running callback may hold the state a little longer than the controller, so the save is
    // ended here explicitly and not left to the state's destruction.
    state->cancelPending();
}

void MidiFileSaveController::save (juce::Component& owner, juce::MemoryBlock data, const juce::String& suggestedName,
                                   const juce::String& label, const Presentation& presentation,
                                   std::function<void (const Result&)> onComplete)
{
    state->save (owner, std::move (data), suggestedName, label, presentation, std::move (onComplete));
}

void MidiFileSaveController::save (juce::Component& owner, juce::MemoryBlock data, const juce::String& suggestedName,
                                   const juce::String& label, std::function<void (const Result&)> onComplete)
{
    save (owner, std::move (data), suggestedName, label, Presentation::fromTheme ({}), std::move (onComplete));
}

void MidiFileSaveController::cancel()
{
    state->cancelPending();
}
} // namespace trovik
