#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>

/** Which notes the host is sending: per note how many are held and how many note-ons arrived,
    and the latest note-on. The audio thread records each block's incoming MIDI; the kit editor
    reads lock-free snapshots (whose counters may mix values from two blocks). */
class HostMidiNoteActivity
{
public:
    /** A plain copy for the editor. */
    struct Snapshot
    {
        bool held[128]{};
        int noteOnCounts[128]{};
        int lastNote = -1;      ///< the latest note-on's note; -1 before the first
        int lastNoteSerial = 0; ///< grows with every note-on (skipping 0); 0 before the first
    };

    HostMidiNoteActivity() noexcept;

    /** Audio thread: counts the note-ons, note-offs and all-notes-off controllers in the host's
        incoming events, in buffer order. Never allocates or blocks. */
    void record (const juce::MidiBuffer& incoming) noexcept;

    /** Any thread: reads each counter whole, without synchronising them with each other. */
    Snapshot makeSnapshot() const noexcept;

    /** Forgets which notes are held; the note-on counts and the latest note stay. Called when
        playback is prepared or released, never during a block. */
    void reset() noexcept;

private:
    void noteOn (int channel, int note) noexcept;
    void noteOff (int channel, int note) noexcept;
    void allNotesOff (int channel) noexcept;

    std::uint16_t channelCounts[16][128];
    std::uint32_t noteOnSerial = 0;
    std::atomic<std::int32_t> heldCounts[128];
    std::atomic<std::int32_t> noteOnCounts[128];
    std::atomic<std::uint64_t> lastNoteOn{0};

    JUCE_DECLARE_NON_COPYABLE (HostMidiNoteActivity)
};
