#pragma once

#include "KitSoundsTestAccess.h"
#include "support/ComponentEvents.h"

#include <array>
#include <optional>
#include <vector>

namespace kitsounds
{
using Sounds = KitSoundsTestAccess;

/** A row whose sounds have the given notes, each labelled "Sound " and its note. */
inline DeviceProfiles::InstrumentMapping rowOf (std::vector<int> notes, int defaultIndex, int channel = 10)
{
    DeviceProfiles::InstrumentMapping m;
    for (const auto note : notes)
        m.choices.push_back ({note, ("Sound " + juce::String (note)).toStdString(), false});
    m.defaultIndex = defaultIndex;
    m.choices[(size_t)defaultIndex].isDefault = true;
    m.channel = channel;
    return m;
}

/** A user kit with one sound per row, ready to have rows replaced. */
inline DeviceProfiles::DeviceProfile plainKit()
{
    DeviceProfiles::DeviceProfile kit;
    kit.id = "user_kit";
    kit.name = "Mine";
    kit.isFactory = false;
    const int notes[] = {36, 38, 45, 47, 42, 46};
    for (int k = 0; k < 6; ++k)
        kit.instruments[k] = rowOf ({notes[k]}, 0);
    return kit;
}

/** The plain kit with both drum rows on 45 and 48, defaulting to 45, on channels 10 and 11. */
inline DeviceProfiles::DeviceProfile sharedDrumsKit()
{
    auto kit = plainKit();
    kit.instruments[2] = rowOf ({45, 48}, 0, 10);
    kit.instruments[3] = rowOf ({45, 48}, 0, 11);
    return kit;
}

/** An overlay in editing mode whose hooks record every call, with a clock the test moves. */
struct RecordingOverlay
{
    std::vector<std::pair<int, int>> auditions;  ///< one-shot (note, channel)
    std::vector<std::pair<int, int>> heldStarts; ///< held (note, channel)
    int heldReleases = 0;
    std::vector<std::array<int, 3>> previews; ///< (row, note, channel)
    int captureStarts = 0;
    std::vector<std::uint64_t> cancelledTokens;
    std::optional<int> capturedNote; ///< handed out by the next poll
    bool auditionAccepts = true;
    bool heldAccepts = true;
    bool hostPlaying = false;
    juce::String activeId = "user_kit";
    HostMidiNoteActivity::Snapshot host;
    double now = 1000.0;
    std::unique_ptr<DeviceProfileOverlay> overlay;

    RecordingOverlay()
    {
        DeviceProfileOverlay::Callbacks c;
        c.listProfiles = []
        { return std::vector<DeviceProfiles::DeviceProfile>(); };
        c.activeProfileId = [this]
        { return activeId; };
        c.beginNoteCapture = [this]
        { return (std::uint64_t)++captureStarts + 100; };
        c.cancelNoteCaptureToken = [this] (std::uint64_t token)
        { cancelledTokens.push_back (token); };
        c.pollCapturedNote = [this] (std::uint64_t) -> std::optional<int>
        { return std::exchange (capturedNote, std::nullopt); };
        c.auditionNoteOn = [this] (int note, int channel)
        {
            auditions.emplace_back (note, channel);
            return auditionAccepts;
        };
        c.setRowPreview = [this] (int row, int note, int channel)
        { previews.push_back ({row, note, channel}); };
        c.isHostPlaying = [this]
        { return hostPlaying; };
        c.startHeldAudition = [this] (int note, int channel)
        {
            heldStarts.emplace_back (note, channel);
            return heldAccepts;
        };
        c.releaseHeldAudition = [this]
        { ++heldReleases; };
        c.hostNoteActivity = [this]
        { return host; };
        overlay = std::make_unique<DeviceProfileOverlay> (std::move (c));
        overlay->millisecondClock = [this]
        { return now; };
        overlay->setBounds (0, 0, 960, 518);
        Sounds::loadedActiveId (*overlay) = activeId;
    }

    DeviceProfileOverlay& operator*() { return *overlay; }

    /** Puts a kit into the draft as loading it would: the row fields, the channels, the cards. */
    void load (const DeviceProfiles::DeviceProfile& kit, int row = 0)
    {
        auto& o = *overlay;
        Sounds::draft (o) = kit;
        for (int k = 0; k < 6; ++k)
        {
            Sounds::fillRowFields (o, k);
            Sounds::row (o, k).channelBox.setSelectedId (kit.instruments.at (k).channel, juce::dontSendNotification);
        }
        Sounds::selectedRow (o) = row;
        o.resized();
        Sounds::rebuildVariantControls (o);
    }

    void hostNoteOn (int note)
    {
        ++host.noteOnCounts[note];
        host.lastNote = note;
        ++host.lastNoteSerial;
    }

    const DeviceProfiles::InstrumentMapping& mapping (int row) { return Sounds::draft (*overlay).instruments.at (row); }

    std::vector<int> notesOf (int row)
    {
        std::vector<int> notes;
        for (const auto& sound : mapping (row).choices)
            notes.push_back (sound.note);
        return notes;
    }

    juce::String status() { return Sounds::status (*overlay).getText(); }
};
/** A shown overlay editing the plain kit, its keyboard laid out. */
struct Keys : RecordingOverlay
{
    Keys()
    {
        load (plainKit());
        overlay->setVisible (true);
    }

    DeviceProfileOverlay::AuditionKeyboard& kb() { return Sounds::keyboard (*overlay); }

    /** A point on the key that only that key covers: a black key's middle, a white key's foot. */
    juce::Point<int> on (int note)
    {
        const auto r = kb().getRectangleForKey (note);
        return juce::MidiMessage::isMidiNoteBlack (note) ? r.getCentre().roundToInt() : juce::Point<float> (r.getCentreX(), r.getBottom() - 4.0f).roundToInt();
    }

    juce::MouseEvent at (juce::Point<int> p, int mods = juce::ModifierKeys::leftButtonModifier)
    {
        return vexla::test::mouseEventAt (kb(), p, 1, juce::ModifierKeys (mods));
    }

    std::vector<int> startedNotes()
    {
        std::vector<int> notes;
        for (const auto& [note, channel] : heldStarts)
            notes.push_back (note);
        return notes;
    }
};

} // namespace kitsounds
