#pragma once

#include <JuceHeader.h>

/** The host's transport for a benchmark: playing at 120 BPM, it is the processor's play head and
    prepares it for a sample rate and block size, and releases it again when destroyed. */
struct PlayingTransport : juce::AudioPlayHead
{
    PlayingTransport (juce::AudioProcessor& processorToPlay, double sampleRate, int blockSize)
        : processor (processorToPlay)
    {
        info.setIsPlaying (true);
        info.setBpm (120.0);
        processor.setPlayHead (this);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~PlayingTransport() override
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

    juce::AudioProcessor& processor;
    PositionInfo info;
};
