#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitStatusTexts.h"

// The audition keyboard's visible range, its following of host notes and what its presses and
// hover reports do in the overlay.

namespace
{
constexpr int visibleKeys = 36;
constexpr int highestBase = 96;
} // namespace

void DeviceProfileOverlay::setAuditionBase (int base)
{
    clearHover();
    releaseKeyboardHeldKey();

    const int low = juce::jlimit (0, highestBase, base);
    const int high = juce::jlimit (0, 127 - (visibleKeys - 1), base) + visibleKeys - 1;
    auditionBase = low;
    if (low != auditionKeyboard.getRangeStart() || high != auditionKeyboard.getRangeEnd())
    {
        auditionKeyboard.setAvailableRange (low, high);
        // Without scroll buttons the range always starts at the left edge.
        auditionKeyboard.setLowestVisibleKey (low);
    }

    octaveDownButton.setEnabled (auditionBase > 0);
    octaveUpButton.setEnabled (auditionBase < highestBase);
}

void DeviceProfileOverlay::followHostNote (int note)
{
    if (note < 0 || note > 127 || (note >= auditionBase && note < auditionBase + visibleKeys))
        return;
    if (auditionKeyboard.heldNote >= 0 || (callbacks.isHostPlaying && callbacks.isHostPlaying()))
        return;

    // The incoming note lands in the second octave shown, or in the top octaves near 127.
    const int octaveStart = 12 * (note / 12);
    setAuditionBase (octaveStart < 12 ? 0 : juce::jmin (octaveStart, 108) - 12);
}

void DeviceProfileOverlay::keyboardNoteDown (int note)
{
    if (note > 127 || mode != editingMode)
        return;
    const int channel = rows[(size_t)selectedRow].channelBox.getSelectedId();
    const bool queued = !callbacks.startHeldAudition || callbacks.startHeldAudition (note, channel);

    if (recordingRow >= 0)
        applyCapturedNote (note);
    else
        refreshControls();

    if (!queued)
        showStatus (KitStatusTexts::auditionFailed, true);
}

void DeviceProfileOverlay::keyboardHoverNote (int note)
{
    // Leaving the keys does not clear a hover that belongs to a row chip or a sound card.
    if (note == -1 && (hoveredNoteRow >= 0 || hoveredCardIndex >= 0))
        return;
    if (note >= 128)
        note = -1;
    if (note == hoveredNote && hoveredNoteRow == -1 && hoveredCardIndex == -1)
        return;
    hoveredNote = note;
    hoveredNoteRow = hoveredCardIndex = -1;
    updateHoveredNote();
}
