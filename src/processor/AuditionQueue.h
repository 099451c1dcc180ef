#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>

/** One audition request from the kit editor to the audio thread. */
struct AuditionEvent
{
    enum Kind : std::uint8_t
    {
        OneShot = 0, ///< a note of fixed length
        Hold = 1,    ///< a note-on that lasts until released
        Release = 2  ///< switch the held note off
    };

    std::uint8_t note = 0;        ///< 0..127
    std::uint8_t channel = 1;     ///< 1..16
    std::int32_t generation = 0;  ///< the queue's generation when written
    std::int32_t flushSerial = 0; ///< the queue's flush serial when written
    std::uint8_t kind = OneShot;
};

/** A one-shot audition note in progress. */
struct PreviewVoice
{
    std::int32_t note = 0;
    std::int32_t channel = 1;
    std::int32_t samplesLeft = 0; ///< 0: the voice is free
};

/** Audition notes from the kit editor (the single producer, on the message thread) to the audio
    thread (the single consumer): a 64-entry lock-free ring of events, 32 preview voices for
    one-shot notes and one held note. Nothing here locks or allocates. */
class AuditionQueue
{
public:
    static constexpr int capacity = 64;
    static constexpr int numVoices = 32;
    static constexpr int noteOnVelocity = 100;

    AuditionQueue() noexcept;

    /** Producer: queues a one-shot. False for a note outside 0..127, a channel outside 1..16, or
        a full ring. */
    bool pushOneShot (int note, int channel) noexcept;

    /** Producer: queues a held note. False for an invalid note or channel; false for a full ring,
        which also flushes the held note at the next block and voids every queued hold and
        release. */
    bool pushHold (int note, int channel) noexcept;

    /** Producer: queues switching the held note off; a full ring flushes instead. */
    void pushRelease() noexcept;

    /** Any thread: switches every audition off at the next block and voids every queued event. */
    void stopAll() noexcept;

    /** Audio thread, every block: applies a stop or flush, plays the queued events at sample 0
        and counts the voices down, adding the note messages to the block's MIDI buffer. A block
        of no samples plays only releases. */
    void process (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept;

    /** Audio thread: note-offs for the held note and every sounding voice, all of which end. */
    void flushNoteOffs (juce::MidiBuffer& midi) noexcept;

    /** Audio thread, a block that sounds nothing (the plug-in is bypassed): note-offs for every
        sounding audition, and every queued event dropped unplayed, so nothing sounds late when
        the bypass ends. */
    void silence (juce::MidiBuffer& midi) noexcept;

    /** The length of a one-shot in samples: 0.12 s rounded with ties to even, at least 1. */
    static int oneShotLength (double sampleRate) noexcept;

private:
    void playOneShot (juce::MidiBuffer& midi, int note, int channel, int length) noexcept;
    void playHold (juce::MidiBuffer& midi, int note, int channel) noexcept;
    void releaseHeld (juce::MidiBuffer& midi) noexcept;
    bool isFull() const noexcept;
    void write (int note, int channel, AuditionEvent::Kind kind) noexcept;

    AuditionEvent slots[capacity];
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<std::int32_t> generation{1};
    std::atomic<std::int32_t> flushSerial{1};

    // Audio thread only.
    std::int32_t seenGeneration = 1;
    std::int32_t seenFlushSerial = 1;
    PreviewVoice voices[numVoices];
    std::int32_t heldNote = 0;
    std::int32_t heldChannel = 1;
    bool heldActive = false;

    JUCE_DECLARE_NON_COPYABLE (AuditionQueue)
};
