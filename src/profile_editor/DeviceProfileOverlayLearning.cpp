/*
 * Polls the host from tick() to light incoming notes on the audition keyboard and to finish a
 * pending note capture. A capture is described by three fields: recordingRow is the row being
 * recorded or -1, recordingSoundIndex is the sound whose note is replaced or -1 when a sound is
 * added, and captureToken is the host's handle or 0. applyCapturedNote() ends the capture first
 * and then changes the draft. The hover code keeps one note lit across chips, cards and keys.
 */
#include "profile_editor/DeviceProfileOverlay.h"

// Learning a sound's note from the host or the audition keyboard, the incoming-note display and
// the hover highlight that links row chips, sound cards and keys.

namespace
{
// A note that starts and ends between two ticks is never seen as held, so its key stays lit for
// this long after the note-on.
constexpr double hostNoteLitMilliseconds = 160.0;

// Reads the note back from the chip's text: "36" gives 36, while "+3" and an empty chip give -1.
// The limit of three digits also keeps the number conversion from overflowing.
int chipNote (const juce::Label& chip)
{
    const auto text = chip.getText().trim();
    return text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("0123456789") ? text.getIntValue() : -1;
}

bool hasNote (const std::vector<int>& notes, int note)
{
    return std::find (notes.begin(), notes.end(), note) != notes.end();
}
} // namespace

bool DeviceProfileOverlay::visibleWithParents() const
{
    // isVisible() reports just the component's own flag, so a hidden parent is found by walking up
    // the chain.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void DeviceProfileOverlay::tick()
{
    if (!visibleWithParents())
    {
        clearHover();
        releaseKeyboardHeldKey();
        // Run on each hidden tick, this keeps the counters level with the host, so notes played
        // meanwhile do not light up or get followed when the overlay is shown again.
        refreshHostNoteActivity();
        if (recordingRow >= 0)
        {
            cancelNoteCapture();
        }
        else
        {
            // With no capture pending there is nothing to report, so the leftovers are cleared
            // without the control refresh that cancelNoteCapture() would do.
            captureToken = 0;
            recordingSoundIndex = -1;
        }
        clearRowPreviewState();
        return;
    }

    const auto activeId = callbacks.activeProfileId ? callbacks.activeProfileId() : juce::String();
    if (activeId != loadedActiveId)
    {
        releaseKeyboardHeldKey();
        loadedActiveId = activeId;
        if (std::any_of (rowPreviewActive.begin(), rowPreviewActive.end(), [] (bool active)
                         { return active; }))
            clearRowPreviewState();
        if (recordingRow >= 0)
        {
            // Read before endCapture(), which resets the index that tells the two messages apart.
            const bool reRecording = recordingSoundIndex >= 0;
            endCapture();
            refreshControls();
            showStatus (reRecording ? "The active kit changed. Click Record again when you're ready." : "The active kit changed. Click Add sound again when you're ready.", true);
        }
    }

    if (mode == editingMode && callbacks.hostNoteActivity)
        pollHostNotes();

    // Comes after the kit check, which has already ended a capture begun under another active kit,
    // so its late note cannot land in the draft.
    if (recordingRow >= 0 && captureToken != 0 && callbacks.pollCapturedNote)
        if (const auto note = callbacks.pollCapturedNote (captureToken))
            applyCapturedNote (*note);
}

// Compares the host's snapshot with the counters from the previous poll, then updates the lit keys
// and follows the newest note.
void DeviceProfileOverlay::pollHostNotes()
{
    const auto snapshot = callbacks.hostNoteActivity();
    const double now = millisecondClock();

    AuditionKeyboard::NoteFlags incoming{};
    for (size_t n = 0; n < incoming.size(); ++n)
    {
        // Counts catch a repeated note that the held flag would miss. If a count goes from 4 to 5
        // at 1000 ms, the key stays lit until 1160 ms even when the note was released at 1010 ms.
        // Testing for a difference also copes with a counter that starts over.
        if (snapshot.noteOnCounts[n] != hostNoteOnCounts[n])
        {
            hostNoteOnCounts[n] = snapshot.noteOnCounts[n];
            hostNoteLitUntil[n] = now + hostNoteLitMilliseconds;
        }
        incoming[n] = snapshot.held[n] || now < hostNoteLitUntil[n] ? 1 : 0;
    }

    // The serial marks a new note even when its number equals the last one.
    if (snapshot.lastNoteSerial != hostNoteSerial)
    {
        hostNoteSerial = snapshot.lastNoteSerial;
        if (snapshot.lastNote >= 0 && snapshot.lastNote <= 127)
            followHostNote (snapshot.lastNote);
    }

    // Repainting and rewriting the description wait for a real change, since this runs on each
    // tick in editing mode.
    if (incoming != auditionKeyboard.hostActive)
    {
        auditionKeyboard.hostActive = incoming;
        auditionKeyboard.repaint();
        updateKeyboardDescription (incoming);
    }
}

void DeviceProfileOverlay::beginCaptureIfPossible()
{
    // Without all three hooks only the audition keyboard can deliver the note.
    if (callbacks.beginNoteCapture && callbacks.cancelNoteCaptureToken && callbacks.pollCapturedNote)
        captureToken = callbacks.beginNoteCapture();
}

// Ends a capture silently and does no harm when none is pending. Refreshing the controls and
// telling the user are left to the caller.
void DeviceProfileOverlay::endCapture()
{
    if (recordingRow >= 0 && captureToken != 0 && callbacks.cancelNoteCaptureToken)
        callbacks.cancelNoteCaptureToken (captureToken);
    recordingRow = -1;
    captureToken = 0;
    recordingSoundIndex = -1;
}

void DeviceProfileOverlay::toggleAddSoundRecording()
{
    if (recordingRow >= 0)
    {
        cancelNoteCapture();
        return;
    }
    // commitSoundName() does nothing once recordingRow is set, so an open rename has to be stored
    // before the recording starts.
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    if (mode != editingMode || !commitRowFields (selectedRow, true))
        return;

    renamingSoundIndex = -1;
    recordingRow = selectedRow;
    beginCaptureIfPossible();
    // The empty text clears an older message, and showStatus() refreshes the controls for the new
    // recording state.
    showStatus ({}, false);
}

void DeviceProfileOverlay::cancelNoteCapture()
{
    // Both flags are taken before endCapture() resets the fields they come from.
    const bool pending = recordingRow >= 0;
    const bool reRecording = recordingSoundIndex >= 0;
    endCapture();
    if (!pending)
    {
        refreshControls();
        return;
    }
    showStatus (reRecording ? "Note change cancelled. This sound is unchanged." : "Adding a sound cancelled. Your sounds are unchanged.", false);
}

// Takes a note of 0 to 127 for the pending capture and either replaces the note of the sound being
// recorded or adds a sound to the row. Without a pending capture the note is ignored.
void DeviceProfileOverlay::applyCapturedNote (int note)
{
    if (recordingRow < 0 || note < 0 || note > 127)
        return;
    const int row = recordingRow;
    const int k = recordingSoundIndex;
    endCapture();
    refreshControls();

    auto& m = draft.instruments[row];
    if (k >= 0)
    {
        // The list may be shorter than when the recording began.
        if (k >= (int)m.choices.size())
            return;
        // Notes stay unique within a row. With sounds 36 and 38, recording 38 for the first one is
        // refused and 36 stays; the capture is already over, so the user has to start again.
        for (int i = 0; i < (int)m.choices.size(); ++i)
            if (i != k && m.choices[(size_t)i].note == note)
            {
                showStatus ("MIDI " + juce::String (note) + " already exists. Click Record to try again.", true);
                scrollSoundIntoView (k);
                return;
            }

        if (const int oldNote = m.choices[(size_t)k].note; oldNote != note)
        {
            m.choices[(size_t)k].note = note;
            // The old note lets the other drum row's default follow the change if it used that
            // note.
            mirrorSharedSounds (row, oldNote, false, k);
            // pushRowPreview() commits the row's fields to the draft, so they must show the new
            // note first or the old one would be written back.
            fillRowFields (row);
            if (k == m.defaultIndex)
                pushRowPreview (false);
        }
        rebuildVariantControls();
        showStatus ({}, false);
        scrollSoundIntoView (k);
        return;
    }

    const auto existing = std::find_if (m.choices.begin(), m.choices.end(), [note] (const DeviceProfiles::NoteChoice& sound)
                                        { return sound.note == note; });
    if (existing != m.choices.end())
    {
        // A note the row already has selects that sound instead of adding a twin.
        m.defaultIndex = (int)std::distance (m.choices.begin(), existing);
    }
    else
    {
        m.choices.push_back ({note, ("MIDI " + juce::String (note)).toStdString(), true});
        m.defaultIndex = (int)m.choices.size() - 1;
    }

    // No note was replaced, hence -1: the other drum row gains the sound and keeps its own
    // default.
    mirrorSharedSounds (row, -1, false, -1);
    fillRowFields (row);
    rebuildVariantControls();
    pushRowPreview (false);
    showStatus ({}, false);
    if (const auto found = draft.instruments.find (selectedRow); found != draft.instruments.end())
        scrollSoundIntoView (found->second.defaultIndex);
}

void DeviceProfileOverlay::refreshHostNoteActivity()
{
    hostNoteLitUntil.fill (0.0);
    if (callbacks.hostNoteActivity)
    {
        const auto snapshot = callbacks.hostNoteActivity();
        // Taking the present counts as the starting point means that earlier notes are not
        // mistaken for new ones at the next poll.
        std::copy (std::begin (snapshot.noteOnCounts), std::end (snapshot.noteOnCounts), hostNoteOnCounts.begin());
        hostNoteSerial = snapshot.lastNoteSerial;
    }
    else
    {
        hostNoteOnCounts.fill (0);
        hostNoteSerial = 0;
    }

    auto& lit = auditionKeyboard.hostActive;
    if (std::any_of (lit.begin(), lit.end(), [] (std::uint8_t flag)
                     { return flag != 0; }))
    {
        lit.fill (0);
        auditionKeyboard.repaint();
    }
    updateKeyboardDescription (AuditionKeyboard::NoteFlags{});
}

// Drops a hover whose source has gone, then spreads the rest to the keyboard, chips and cards. The
// hover comes from a sound card or from a row chip, and -1 means none.
void DeviceProfileOverlay::updateHoveredNote()
{
    if (hoveredCardIndex >= 0)
    {
        const bool stillShown = hoveredCardIndex < (int)soundCards.size() && soundCards[(size_t)hoveredCardIndex]->noteChip.isVisible() && chipNote (soundCards[(size_t)hoveredCardIndex]->noteChip) == hoveredNote;
        if (!stillShown)
            hoveredNote = hoveredCardIndex = -1;
    }
    if (hoveredNoteRow >= 0)
    {
        auto& row = rows[(size_t)hoveredNoteRow];
        // The range is tested before the note is used as an index into the chips.
        const auto* chip = hoveredNote >= 0 && hoveredNote <= 127 ? row.noteChips[(size_t)hoveredNote].get() : nullptr;
        if (!hasNote (row.notes, hoveredNote) || chip == nullptr || !chip->isVisible())
            hoveredNote = hoveredNoteRow = -1;
    }

    auditionKeyboard.highlightedNote = hoveredNote;

    const auto setHovered = [] (NoteChip& chip, bool hovered)
    {
        if (chip.hovered == hovered)
            return;
        chip.hovered = hovered;
        chip.repaint();
    };
    for (auto& row : rows)
    {
        bool hoveredButFolded = false;
        for (int n = 0; n < (int)row.noteChips.size(); ++n)
            if (auto* chip = row.noteChips[(size_t)n].get())
            {
                const bool hovered = n == hoveredNote && hasNote (row.notes, n);
                setHovered (*chip, hovered);
                hoveredButFolded = hoveredButFolded || (hovered && !chip->isVisible());
            }
        // A hovered note whose own chip is folded away lights the row's overflow chip instead.
        setHovered (row.overflowChip, hoveredButFolded);
    }

    for (auto& card : soundCards)
    {
        const bool sameNote = hoveredNote >= 0 && chipNote (card->noteChip) == hoveredNote;
        setHovered (card->noteChip, sameNote && card->noteChip.isVisible());
        if (const bool highlighted = sameNote && card->isVisible(); highlighted != card->highlighted)
        {
            card->highlighted = highlighted;
            card->repaint();
        }
    }

    updateKeyboardDescription (auditionKeyboard.hostActive);
    auditionKeyboard.repaint();
}

void DeviceProfileOverlay::updateKeyboardDescription (const AuditionKeyboard::NoteFlags& incoming)
{
    auto text = keyboardDescription;
    juce::StringArray notes;
    for (int n = 0; n < (int)incoming.size(); ++n)
        if (incoming[(size_t)n] != 0)
            notes.add (juce::String (n));
    if (!notes.isEmpty())
        text << " Incoming MIDI notes: " << notes.joinIntoString (", ") << ".";
    if (hoveredNote >= 0)
        text << " Hovered MIDI note: " << hoveredNote << ".";
    // Setting the description just when it differs spares assistive technology repeated updates
    // with the same text.
    if (text != auditionKeyboard.getDescription())
        auditionKeyboard.setDescription (text);
}
