/*
 * Carries note requests between two threads through a ring of slots and turns them into MIDI
 * messages. The producer fills a slot, then publishes writeIndex; process plays up to that index,
 * publishes readIndex and counts its voices down. Cancelling does not touch the ring: stopAll and
 * a hold or release that finds it full raise a counter, and process compares the counters with the
 * values stamped into each slot. A new generation ends everything, while a new flush serial ends
 * the held note and voids queued holds and releases but not one-shots.
 */
#include "processor/AuditionQueue.h"

#include "processor/NoteMessages.h"
#include "processor/RoundHalfToEven.h"

#include <cmath>
#include <limits>

AuditionQueue::AuditionQueue() noexcept = default;

bool AuditionQueue::isFull() const noexcept
{
    // The indices run on freely and unsigned subtraction survives their wrap: write 2 minus read
    // 4294967294 is 4. All 64 slots can be filled.
    return writeIndex.load (std::memory_order_relaxed) - readIndex.load (std::memory_order_acquire) > (std::uint32_t) (capacity - 1);
}

void AuditionQueue::write (int note, int channel, AuditionEvent::Kind kind) noexcept
{
    const auto index = writeIndex.load (std::memory_order_relaxed);
    auto& slot = slots[index % capacity];
    slot.note = (std::uint8_t)note;
    slot.channel = (std::uint8_t)channel;
    slot.generation = generation.load();
    slot.flushSerial = flushSerial.load();
    slot.kind = kind;
    // The slot is complete before the consumer can see the new index.
    writeIndex.store (index + 1, std::memory_order_release);
}

bool AuditionQueue::pushOneShot (int note, int channel) noexcept
{
    if (note < 0 || note > 127 || channel < 1 || channel > 16 || isFull())
        return false;
    write (note, channel, AuditionEvent::OneShot);
    return true;
}

bool AuditionQueue::pushHold (int note, int channel) noexcept
{
    if (note < 0 || note > 127 || channel < 1 || channel > 16)
        return false;
    if (isFull())
    {
        flushSerial.fetch_add (1);
        return false;
    }
    write (note, channel, AuditionEvent::Hold);
    return true;
}

void AuditionQueue::pushRelease() noexcept
{
    // A lost release would leave the note sounding, so a full ring raises the flush serial
    // instead. The 0 and 1 written below are fillers that process does not use.
    if (isFull())
        flushSerial.fetch_add (1);
    else
        write (0, 1, AuditionEvent::Release);
}

void AuditionQueue::stopAll() noexcept { generation.fetch_add (1); }

int AuditionQueue::oneShotLength (double sampleRate) noexcept
{
    const double samples = 0.12 * sampleRate;
    // Compared before rounding so that NaN, negative and huge rates stay inside int range.
    if (!(samples >= 1.0))
        return 1;
    if (samples >= (double)std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();

    return (int)roundHalfToEven (samples);
}

void AuditionQueue::process (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept
{
    const auto currentGeneration = generation.load();
    const auto currentFlush = flushSerial.load();

    // A stop already includes releasing the held note, so a flush raised at the same time needs no
    // handling of its own.
    if (currentGeneration != seenGeneration)
    {
        flushNoteOffs (midi);
        seenGeneration = currentGeneration;
    }
    else if (currentFlush != seenFlushSerial)
    {
        releaseHeld (midi);
    }
    seenFlushSerial = currentFlush;

    const auto end = writeIndex.load (std::memory_order_acquire);
    const auto begin = readIndex.load (std::memory_order_relaxed);

    if (begin != end)
    {
        const int length = oneShotLength (sampleRate);

        for (auto index = begin; index != end; ++index)
        {
            const auto& event = slots[index % capacity];
            if (event.generation != currentGeneration)
                continue;

            // One-shots are tested before the flush stamp, which is why a flush spares them. In a
            // block of no samples, one-shots and holds match no branch and are used up unplayed.
            if (numSamples > 0 && event.kind == AuditionEvent::OneShot)
                playOneShot (midi, event.note, event.channel, length);
            else if (event.flushSerial != currentFlush)
                continue;
            else if (event.kind == AuditionEvent::Release)
                releaseHeld (midi);
            else if (numSamples > 0)
                playHold (midi, event.note, event.channel);
        }

        // Publishing the read index hands the slots back to the producer.
        readIndex.store (end, std::memory_order_release);
    }

    if (numSamples <= 0)
        return;

    for (auto& voice : voices)
    {
        if (voice.samplesLeft <= 0)
            continue;
        if (voice.samplesLeft > numSamples)
        {
            voice.samplesLeft -= numSamples;
            continue;
        }
        // A 5760-sample note in blocks of 512 has 128 left after eleven blocks, so it ends at
        // sample 128 of the twelfth. With exactly 512 left, the limit puts the note-off at 511,
        // the last valid position.
        addNoteOffMessage (midi, voice.channel, voice.note, juce::jmin (voice.samplesLeft, numSamples - 1));
        voice.samplesLeft = 0;
    }
}

void AuditionQueue::flushNoteOffs (juce::MidiBuffer& midi) noexcept
{
    releaseHeld (midi);
    for (auto& voice : voices)
    {
        if (voice.samplesLeft > 0)
            addNoteOffMessage (midi, voice.channel, voice.note, 0);
        voice.samplesLeft = 0;
    }
}

void AuditionQueue::silence (juce::MidiBuffer& midi) noexcept
{
    flushNoteOffs (midi);
    // Marks the current stop and flush as handled, so the next process call does not repeat them.
    seenGeneration = generation.load();
    seenFlushSerial = flushSerial.load();
    // Handing the slots back unread drops what they hold.
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
}

void AuditionQueue::releaseHeld (juce::MidiBuffer& midi) noexcept
{
    if (heldActive)
        addNoteOffMessage (midi, heldChannel, heldNote, 0);
    heldActive = false;
}

void AuditionQueue::playOneShot (juce::MidiBuffer& midi, int note, int channel, int length) noexcept
{
    // Retriggers the held note without taking a voice, whose countdown would later switch the held
    // note off.
    if (heldActive && heldNote == note && heldChannel == channel)
    {
        addNoteOffMessage (midi, channel, note, 0);
        addNoteOnMessage (midi, channel, note, noteOnVelocity, 0);
        return;
    }

    // A voice already playing this note is reused; left running, its old countdown would cut the
    // new note short.
    PreviewVoice* target = nullptr;
    for (auto& voice : voices)
    {
        if (voice.samplesLeft > 0 && voice.note == note && voice.channel == channel)
        {
            addNoteOffMessage (midi, channel, note, 0);
            target = &voice;
            break;
        }
    }

    if (target == nullptr)
        for (auto& voice : voices)
            if (voice.samplesLeft == 0)
            {
                target = &voice;
                break;
            }

    if (target == nullptr)
    {
        // Every voice is busy: the first one is stolen.
        target = &voices[0];
        // Sent before the voice's fields are overwritten, while they still name the old note.
        addNoteOffMessage (midi, target->channel, target->note, 0);
    }

    target->note = note;
    target->channel = channel;
    target->samplesLeft = length;
    addNoteOnMessage (midi, channel, note, noteOnVelocity, 0);
}

void AuditionQueue::playHold (juce::MidiBuffer& midi, int note, int channel) noexcept
{
    releaseHeld (midi);

    // The hold takes over from a one-shot of the same note, whose countdown would otherwise end it
    // early.
    for (auto& voice : voices)
    {
        if (voice.samplesLeft > 0 && voice.note == note && voice.channel == channel)
        {
            addNoteOffMessage (midi, channel, note, 0);
            voice.samplesLeft = 0;
        }
    }

    addNoteOnMessage (midi, channel, note, noteOnVelocity, 0);
    heldNote = note;
    heldChannel = channel;
    heldActive = true;
}
