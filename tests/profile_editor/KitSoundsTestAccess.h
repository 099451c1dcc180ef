/*
 * Gives tests a way to the overlay's inner state and steps through static forwarders that keep no
 * state of their own. Many accessors return references, and writing through one runs none of the
 * overlay's code, so a test that replaces the draft must refresh the fields and cards itself, as
 * the fixture's load does.
 */
#pragma once

#include "profile_editor/DeviceProfileOverlay.h"

/** Reaches the kit overlay's sound cards, note learning and audition keyboard from tests. */
struct KitSoundsTestAccess
{
    using Overlay = DeviceProfileOverlay;

    static DeviceProfiles::DeviceProfile& draft (Overlay& o) { return o.draft; }
    /* Writing here changes the index alone; selectInstrumentRow also takes over the old row's note
       field and may refuse to leave. */
    static int& selectedRow (Overlay& o) { return o.selectedRow; }
    static int& recordingRow (Overlay& o) { return o.recordingRow; }
    static int& recordingSoundIndex (Overlay& o) { return o.recordingSoundIndex; }
    /* Holds -1 while no sound is being renamed. */
    static int& renamingSoundIndex (Overlay& o) { return o.renamingSoundIndex; }
    static int& hoveredNote (Overlay& o) { return o.hoveredNote; }
    /* Returned by value, so a test changes it through setAuditionBase. */
    static int auditionBase (Overlay& o) { return o.auditionBase; }
    static juce::String& loadedActiveId (Overlay& o) { return o.loadedActiveId; }
    static juce::String& keyboardDescription (Overlay& o) { return o.keyboardDescription; }
    /* The index is not checked; the fixture uses 0 to 5. */
    static Overlay::RowControls& row (Overlay& o, int k) { return o.rows[(size_t)k]; }
    /* May hold more cards than the selected row has sounds; the surplus ones are hidden. */
    static std::vector<std::unique_ptr<Overlay::SoundCard>>& cards (Overlay& o) { return o.soundCards; }
    static Overlay::AuditionKeyboard& keyboard (Overlay& o) { return o.auditionKeyboard; }
    static juce::Label& status (Overlay& o) { return o.statusLabel; }
    static bool statusIsError (Overlay& o) { return o.statusIsError; }
    static juce::TextButton& octaveDown (Overlay& o) { return o.octaveDownButton; }
    static juce::TextButton& octaveUp (Overlay& o) { return o.octaveUpButton; }
    static juce::Viewport& soundViewport (Overlay& o) { return o.soundViewport; }
    static std::array<bool, 6>& previewActive (Overlay& o) { return o.rowPreviewActive; }

    static void fillRowFields (Overlay& o, int row) { o.fillRowFields (row); }
    static void rebuildVariantControls (Overlay& o) { o.rebuildVariantControls(); }
    static void selectInstrumentRow (Overlay& o, int k) { o.selectInstrumentRow (k); }
    static void startSoundRename (Overlay& o, int i) { o.startSoundRename (i); }
    static void finishSoundRename (Overlay& o, int i) { o.finishSoundRename (i); }
    static void makeSoundDefault (Overlay& o, int i) { o.makeSoundDefault (i); }
    static void playSound (Overlay& o, int i) { o.playSound (i); }
    static void toggleSoundRecording (Overlay& o, int i) { o.toggleSoundRecording (i); }
    static void removeSound (Overlay& o, int i) { o.removeSound (i); }
    static void toggleAddSoundRecording (Overlay& o) { o.toggleAddSoundRecording(); }
    static void setAuditionBase (Overlay& o, int base) { o.setAuditionBase (base); }
};
