#pragma once

#include "support/MidiEvents.h"

#include <JuceHeader.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vexla::test
{
/** Plays the host's part for a processor (the plug-in itself, or a hosted plug-in instance): it
    is the processor's play head, prepares it, and runs blocks of given sizes with the transport
    playing or stopped, collecting the MIDI the blocks write with positions counted on one
    running sample clock. */
class BlockDriver : public juce::AudioPlayHead
{
public:
    BlockDriver (juce::AudioProcessor& processorToDrive, double rate, int maxBlockSize, double bpm = 120.0)
        : processor (processorToDrive), sampleRate (rate), maximumBlockSize (maxBlockSize)
    {
        position.setBpm (bpm);
        processor.setPlayHead (this);
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        audio.setSize (channels, maximumBlockSize);
        midi.ensureSize (65536);
    }

    ~BlockDriver() override
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        return position;
    }

    /** Playing blocks of blockSize samples (the last one shorter) from host beat startPpq. */
    void play (double startPpq, int numSamples, int blockSize)
    {
        run (true, startPpq, numSamples, blockSize, true);
    }

    /** Like play, but the host reports the given block sizes in turn (repeating the list). */
    void playVarying (double startPpq, int numSamples, const std::vector<int>& blockSizes)
    {
        const double beatsPerSample = bpm() / (60.0 * sampleRate);
        int done = 0;
        for (size_t i = 0; done < numSamples; ++i)
        {
            const int size = std::min (blockSizes[i % blockSizes.size()], numSamples - done);
            runBlock (true, startPpq + done * beatsPerSample, size);
            done += size;
        }
    }

    /** Stopped blocks: the transport stands at host beat ppq. */
    void stop (double ppq, int numSamples, int blockSize)
    {
        run (false, ppq, numSamples, blockSize, false);
    }

    /** One block exactly as given. */
    void runBlock (bool playing, double ppq, int numSamples)
    {
        position.setIsPlaying (playing);
        position.setPpqPosition (ppq);
        position.setTimeInSamples (sampleClock);

        midi.clear();
        audio.setSize (audio.getNumChannels(), numSamples, false, false, true);
        audio.clear();
        processor.processBlock (audio, midi);

        for (auto e : eventsOf (midi))
        {
            e.samplePosition += (int)sampleClock;
            events.push_back (e);
        }
        sampleClock += numSamples;
    }

    double bpm() const { return *position.getBpm(); }

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int maximumBlockSize;
    PositionInfo position;
    bool hasPosition = true;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    /** Samples run so far; the next block starts here. */
    std::int64_t sampleClock = 0;
    /** Every event written so far, positions on the running sample clock. */
    std::vector<MidiEvent> events;

private:
    void run (bool playing, double startPpq, int numSamples, int blockSize, bool advance)
    {
        const double beatsPerSample = bpm() / (60.0 * sampleRate);
        for (int done = 0; done < numSamples; done += blockSize)
            runBlock (playing, startPpq + (advance ? done * beatsPerSample : 0.0), std::min (blockSize, numSamples - done));
    }
};
} // namespace vexla::test
