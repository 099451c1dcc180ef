#include "processor/VexlaAudioProcessor.h"

#include "processor/NoteCapture.h"
#include "processor/SectionParameter.h"
#include "processor/SectionSteps.h"

#include <cmath>
#include <limits>

// The audio-thread sequencer. Everything here runs on the host's audio thread (prepareToPlay and
// releaseResources on the host's preparing thread, never during a block). It takes no lock but
// the engines' spin locks, and never both at once. It allocates only for a song with more
// sections than the timeline reserves room for: a pattern that starts is copied from the song's
// prepared patterns.

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

/** Section passes the clock may step over in one block. Only a block far longer than a section,
    or a position so large that a section's length is lost in its rounding, reaches it; the
    section then restarts at the block's position. */
constexpr int maxSectionAdvancesPerBlock = 1024;

bool isPositiveFinite (double value) noexcept { return std::isfinite (value) && value > 0.0; }

float rawValue (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

/** The "Speed" parameter's factor: its raw value rounded (halves away from zero) and clamped to a
    speed index; 1.0 without the parameter. */
double speedParameterFactor (const std::atomic<float>* speed) noexcept
{
    const auto raw = speed != nullptr ? speed->load (std::memory_order_relaxed) : 2.0f;
    const auto index = std::isfinite (raw) ? (int)juce::jlimit (0.0f, (float)(SongMode::speedIndexCount - 1), std::round (raw)) : 2;
    return SongMode::speedFactor (index);
}

int muteMaskOf (const VexlaAudioProcessor& processor) noexcept
{
    int mask = 0;
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        if (rawValue (processor.muteValues[row]) > 0.5f)
            mask |= 1 << row;
    return mask;
}

/** Forgets which pattern the audio engine holds, so the next playing block loads it again. */
void forgetLoadedPattern (VexlaAudioProcessor& p) noexcept
{
    p.loadedSectionIndex = -1;
    p.loadedPatternIndex = -1;
}

/** Takes a request another thread stored, leaving -1; -1 when there is none. Looked at before
    it is taken: most blocks find none. */
int takeRequest (std::atomic<int>& request) noexcept
{
    return request.load (std::memory_order_relaxed) >= 0 ? request.exchange (-1) : -1;
}

/** Brings the audio thread's copy of the song's timeline up to date when the song changed. */
void refreshSongTimeline (VexlaAudioProcessor& p)
{
    auto& engine = p.editEngine;
    if (engine.changeCounter.load() == p.songTimelineCounter)
        return;

    const Lock hold (engine.lock);
    p.songTimelineCounter = engine.changeCounter.load();
    p.songTimeline->assign (*engine.song);
}

/** The amounts a block renders with: the parameters', or the playing section's in auto-advance. */
struct BlockShape
{
    double factor = 1.0;
    float humanize = 0.0f, drift = 0.0f, chaos = 0.0f;
};

/** What the section clock decided for a block. */
struct ClockPosition
{
    int section = -1;
    /** Set when auto-advance placed the position on the song's timeline. */
    bool located = false;
    double offsetInSection = 0.0;
    /** Host beat at which the playing section's current pass ends. */
    double sectionEnd = 0.0;
    int sectionCount = 1;
    /** How far the pick position lies after the block's start, in host beats. */
    double pickLead = 0.0;
};

/** Picks the playing section: from the "Section" parameter, a request from another thread, or by
    auto-advance through the section lengths. ppq is where the block starts; sections and patterns
    are picked at pickPpq, the latest beat whose hit still lands on the block's first sample, so
    a pattern starting there plays that hit itself. */
ClockPosition runSectionClock (VexlaAudioProcessor& p, double ppq, double pickPpq, double blockBeats)
{
    const auto& timeline = *p.songTimeline;
    const int count = std::max (1, timeline.sectionCount());
    // The parameter has one step per section plus "Auto-Advance"; counted here from the same
    // section count, so the two always agree within the block.
    const int slot = sectionStepForValue (p.sectionParameter->getValue(), count);
    // Measured from where the previous block predicted this one, not from where it started:
    // hosts vary their block sizes, and a short block after a long one is no jump.
    const bool jumped = p.hasLastHostPosition && std::abs (ppq - p.expectedHostPpq) > std::max (0.25, 2.0 * blockBeats);
    // A restored state or an installed project is loaded afresh once complete (the counter moves
    // last), and restarts the section clock.
    if (const auto restores = p.stateRestoreCounter.load(); restores != p.seenStateRestoreCount)
    {
        p.seenStateRestoreCount = restores;
        forgetLoadedPattern (p);
    }
    const bool restart = p.loadedSectionIndex.load() < 0 || jumped;
    const auto lastSection = count - 1;

    ClockPosition result;
    bool resynchronise = false;
    int resyncIndex = slot;

    if (slot >= count)
    {
        if (const auto where = timeline.locate (pickPpq); where.sectionIndex >= 0)
        {
            p.playingSectionIndex = std::min (where.sectionIndex, lastSection);
            p.nextSectionIndex = -1;
            p.autoAdvanceActive = true;
            p.sectionStartBeat = where.sectionStartPpq;
            p.lastSectionSlot = slot;
            p.pendingSectionIndex = -1;
            p.pendingPlaybackMode = -1;
            result.located = true;
            result.offsetInSection = where.offsetInSection;
        }
        else if (restart)
        {
            resynchronise = true;
            resyncIndex = timeline.currentSectionIndex();
        }
    }
    else if (restart)
    {
        resynchronise = true;
    }

    if (!result.located)
    {
        if (resynchronise)
        {
            p.playingSectionIndex = juce::jlimit (0, lastSection, resyncIndex);
            p.nextSectionIndex = -1;
            p.autoAdvanceActive = slot >= count;
            p.sectionStartBeat = ppq;
            p.lastSectionSlot = slot;
            p.pendingSectionIndex = -1;
        }
        else
        {
            const int mode = takeRequest (p.pendingPlaybackMode);
            const int queued = takeRequest (p.pendingSectionIndex);
            if (mode >= 0)
            {
                p.autoAdvanceActive = mode != 0;
                p.lastSectionSlot = slot;
            }
            if (queued >= 0)
            {
                p.nextSectionIndex = std::min (queued, lastSection);
                // Read again after the take: the editor moves the parameter between its two
                // stores of the request, and a slot read before it would count the editor's own
                // move as automation in the next block and switch at once.
                p.lastSectionSlot = sectionStepForValue (p.sectionParameter->getValue(), count);
            }
            else if (slot != p.lastSectionSlot.load())
            {
                if (slot >= count)
                {
                    p.autoAdvanceActive = true;
                }
                else
                {
                    p.playingSectionIndex = juce::jlimit (0, lastSection, slot);
                    p.nextSectionIndex = -1;
                    p.sectionStartBeat = ppq;
                    p.autoAdvanceActive = false;
                }
                p.lastSectionSlot = slot;
            }
        }

        int advances = 0;
        for (auto length = timeline.sectionLength (p.playingSectionIndex); p.sectionStartBeat + length <= pickPpq;
             length = timeline.sectionLength (p.playingSectionIndex))
        {
            if (++advances > maxSectionAdvancesPerBlock)
            {
                p.sectionStartBeat = ppq;
                break;
            }

            p.sectionStartBeat += length;
            if (const int next = p.nextSectionIndex.load(); next >= 0)
            {
                p.playingSectionIndex = std::min (next, lastSection);
                p.nextSectionIndex = -1;
            }
            else if (p.autoAdvanceActive)
            {
                p.playingSectionIndex = (std::min (p.playingSectionIndex.load(), lastSection) + 1) % count;
            }
        }

        result.offsetInSection = pickPpq - p.sectionStartBeat;
    }

    result.section = p.playingSectionIndex;
    result.sectionEnd = p.sectionStartBeat + timeline.sectionLength (result.section);
    result.sectionCount = count;
    result.pickLead = pickPpq - ppq;
    return result;
}

/** Gives the audio engine the edit engine's octave and, when they may have changed (or always
    when asked), its row channels, so that kit and octave changes apply at the next block. */
void followEditEngineOutput (VexlaAudioProcessor& p, bool always = false)
{
    auto& edit = p.editEngine;
    auto& audio = p.audioEngine;
    if (const auto octave = juce::jlimit (-4, 4, edit.octaveOffset.load()); audio.octaveOffset.load() != octave)
        audio.octaveOffset = octave;

    // Read before the copy: a change made during it moves the generation again.
    if (const auto generation = edit.liveRowsGeneration.load(); always || generation != p.editOutputGenerationSeen)
    {
        p.editOutputGenerationSeen = generation;
        audio.setRowChannelArray (edit.getRowChannelArray());
    }
}

/** Loads the playing rows with the song pattern as the edit engine prepared it: plain values
    copied under its lock, nothing built or allocated. The audio engine supplies the kit that
    sounds them. False when the pattern is gone. */
bool loadPlayingPattern (VexlaAudioProcessor& p, int section, int chainIndex)
{
    // The generation is read with the copy, so a song or kit installed after it makes the next
    // block load again, whatever this thread stores below.
    std::uint64_t generation = 0;
    if (!p.playingRows->loadPrepared (p.editEngine, section, chainIndex, generation))
        return false;

    followEditEngineOutput (p, true);
    p.loadedSectionIndex = section;
    p.loadedPatternIndex = chainIndex;
    p.loadedGeneration = generation;
    return true;
}

/** Locates the pattern of the playing section, keeps the audio engine loaded with it and
    publishes the playhead. Returns the engine to render from: the audio engine when it holds the
    playing pattern, else the edit engine's live rows; playheadPublished tells whether the
    playhead snapshot was written, and beatsToNextPattern how far (from the pick position) the
    next pattern of a chain of several starts, or 0 when there is none. */
PatternEngine& preparePlayingPattern (VexlaAudioProcessor& p, const ClockPosition& clock, double blockSeconds, double hostTimeMs, bool& playheadPublished,
                                      double& beatsToNextPattern)
{
    playheadPublished = false;
    beatsToNextPattern = 0.0;
    const int section = clock.section;
    const int chainLength = p.songTimeline->chainLength (section);

    if (chainLength <= 0)
    {
        forgetLoadedPattern (p);
        return p.editEngine;
    }

    const auto where = p.songTimeline->locateInSection (section, clock.offsetInSection);
    const int chainIndex = where.patternIndex;
    if (chainIndex >= 0 && chainLength > 1)
        beatsToNextPattern = where.patternLength - where.offsetInPattern;

    // Also after a block that played the edit engine's rows, which replaced the playing ones.
    if (chainIndex >= 0 && (section != p.loadedSectionIndex.load() || chainIndex != p.loadedPatternIndex.load() || p.loadedGeneration != p.editEngine.playbackGeneration() || !p.playingRows->holdsPrepared()))
        loadPlayingPattern (p, section, chainIndex);

    if (chainIndex < 0 || section != p.loadedSectionIndex.load() || chainIndex != p.loadedPatternIndex.load())
        return p.editEngine;

    followEditEngineOutput (p);

    SectionPlayheadSnapshot playhead;
    playhead.sectionIndex = section;
    playhead.patternIndex = chainIndex;
    // As seen from the block's start, which may lie a fraction of a sample before the pattern's.
    playhead.offsetInPattern = std::max (0.0, where.offsetInPattern - clock.pickLead);
    playhead.patternLength = where.patternLength;
    playhead.offsetInSection = std::max (0.0, where.offsetInSection - clock.pickLead);
    playhead.sectionLength = where.sectionLength;
    playhead.beatsPerSecond = p.hostTempo.load() / 60.0;
    playhead.blockSeconds = blockSeconds;
    playhead.hostTimeMs = hostTimeMs;
    p.playheadSnapshot.publish (playhead);
    playheadPublished = true;
    return p.audioEngine;
}

/** Forgets the hits carried into later blocks and what earlier blocks looked ahead at: the
    transport stopped or jumped, and what was rendered for the old position never sounds. */
void dropPendingHits (VexlaAudioProcessor& p) noexcept
{
    p.pendingHits->clear();
    p.lookedAheadUntil = std::numeric_limits<std::int64_t>::min();
    p.lastRenderedSpan.reset();
}

/** A block that plays nothing: every sounding note ends and the loaded pattern is forgotten, so
    the next playing block reloads it and restarts the section clock. */
void stopBlock (VexlaAudioProcessor& p, juce::MidiBuffer& midi)
{
    forgetLoadedPattern (p);
    dropPendingHits (p);
    p.sendAllSoundingNotesOff (midi);
    // Once: a stopped transport's blocks would only publish the same values again.
    if (!p.snapshotsAreReset)
    {
        p.playheadSnapshot.publishReset();
        p.transportSnapshot.publishReset();
        p.snapshotsAreReset = true;
    }
}

/** Steady block values that every part of a block shares. */
struct BlockTiming
{
    double ppq = 0.0;         ///< host beat at the block's start
    double hostTempo = 120.0; ///< beats per minute the block plays at
    double sampleRate = 0.0;  ///< positive
    double samplesPerHostBeat = 0.0;
    /** The whole block's length in host beats: what the section clock's jump test allows for,
        in every part of the block (a later part always follows the earlier one exactly). */
    double blockBeats = 0.0;
    /** The high-resolution millisecond counter when the block began, for both snapshots. */
    double hostTimeMs = 0.0;
    /** The plug-in is bypassed: the song plays on in step with the host, unheard. */
    bool silent = false;
};

/** The sample, counted from ppq, on which the hit of host beat `beat` lands: the offset rounded
    half up, as the renderer places hits. */
double samplesUntil (const BlockTiming& timing, double ppq, double beat) noexcept
{
    return std::floor ((beat - ppq) * timing.samplesPerHostBeat + 0.5 + 1.0e-6);
}

/** How many samples of a drift amount's earliest offset (15 ms at drift 1) a block looks ahead
    for hits that land early. */
int maxEarlySamples (float drift, double sampleRate) noexcept
{
    const auto amount = std::isfinite (drift) ? juce::jlimit (0.0f, 1.0f, drift) : 0.0f;
    return amount > 0.001f ? (int)std::ceil (0.015 * (double)amount * sampleRate) + 1 : 0;
}

/** Plays `length` samples from sample `offset` of the block, at host beat ppq, or, when it may
    end early, fewer: the part then ends where the next pattern or section starts, so that the new
    pattern plays its own first step. Returns the number of samples played. */
int playPart (VexlaAudioProcessor& p, juce::MidiBuffer& midi, const BlockTiming& timing, int offset, int length, double ppq, bool mayEndEarly)
{
    BlockShape shape;
    shape.factor = speedParameterFactor (p.speedValue);
    shape.humanize = rawValue (p.humanizeValue);
    shape.drift = rawValue (p.driftValue);
    shape.chaos = rawValue (p.chaosValue);

    const double pickPpq = ppq + (0.5 - 1.0e-6) / timing.samplesPerHostBeat;
    PatternEngine* renderEngine = &p.editEngine;
    bool playheadPublished = false;
    int partLength = length;
    // Samples from the part's start to where another pattern or section starts; none known.
    auto untilBoundary = std::numeric_limits<double>::infinity();

    if (p.sectionParameter != nullptr)
    {
        const auto clock = runSectionClock (p, ppq, pickPpq, timing.blockBeats);

        if (p.autoAdvanceActive)
        {
            int speed = 0;
            if (p.songTimeline->sectionSettings (clock.section, speed, shape.humanize, shape.drift, shape.chaos))
                shape.factor = SongMode::speedFactor (speed);
        }

        double beatsToNextPattern = 0.0;
        renderEngine = &preparePlayingPattern (p, clock, length / timing.sampleRate, timing.hostTimeMs, playheadPublished, beatsToNextPattern);

        if (mayEndEarly && beatsToNextPattern > 0.0)
            untilBoundary = std::min (untilBoundary, samplesUntil (timing, ppq, pickPpq + beatsToNextPattern));
        // Another section follows only when one is queued or auto-advance moves on.
        if (mayEndEarly && (p.nextSectionIndex.load() >= 0 || (p.autoAdvanceActive && clock.sectionCount > 1)))
            untilBoundary = std::min (untilBoundary, samplesUntil (timing, ppq, clock.sectionEnd));
        if (untilBoundary > 0.0 && untilBoundary < (double)length)
            partLength = (int)untilBoundary;
    }
    else
    {
        forgetLoadedPattern (p);
    }

    const double effectiveBpm = timing.hostTempo * shape.factor;
    const double startBeat = ppq * shape.factor;
    p.effectiveBpm.store (effectiveBpm, std::memory_order_release);
    p.scaledPpq.store (startBeat, std::memory_order_release);

    TransportSnapshot transport;
    transport.playing = true;
    transport.scaledPpq = startBeat;
    transport.beatsPerSecond = effectiveBpm / 60.0;
    transport.blockSeconds = length / timing.sampleRate;
    transport.hostTimeMs = timing.hostTimeMs;
    p.transportSnapshot.publish (transport);
    p.snapshotsAreReset = false;

    BlockInputs inputs;
    inputs.startBeat = startBeat;
    inputs.samplesPerBeat = 60.0 * timing.sampleRate / effectiveBpm;
    inputs.sampleRate = timing.sampleRate;
    inputs.numSamples = partLength;
    inputs.humanize = shape.humanize;
    inputs.drift = shape.drift;
    inputs.chaos = shape.chaos;
    inputs.muteMask = muteMaskOf (p);
    // Early hits are looked for up to the next pattern's start: after it, another pattern plays.
    const auto partStart = p.blockStartSample + offset;
    inputs.lookAhead = (int)juce::jlimit (0.0, (double)maxEarlySamples (shape.drift, timing.sampleRate), untilBoundary - partLength);
    // After a stop or a jump nothing looked ahead: lookedAheadUntil is then the lowest value,
    // from which subtracting the (never negative) part start would overflow.
    inputs.lookedAhead = p.lookedAheadUntil <= partStart ? 0 : (int)std::min<std::int64_t> (std::numeric_limits<int>::max(), p.lookedAheadUntil - partStart);
    // A new speed moves the pattern's position: nothing before it goes on into this part.
    if (p.lastRenderedSpan.has_value() && p.lastRenderedSpeedFactor == shape.factor)
        inputs.previousSpan = p.lastRenderedSpan;

    auto& rows = *p.playingRows;
    if (renderEngine == &p.audioEngine)
    {
        rows.refresh (p.audioEngine);
    }
    else
    {
        // The edit engine's rows change under the editor's hands: read afresh every block.
        const Lock hold (renderEngine->lock);
        rows.readFrom (*renderEngine);
        rows.invalidate();
    }

    renderBlockEvents (rows, inputs, *p.blockEvents);
    p.lastRenderedSpan = RenderedSpan{inputs.startBeat, inputs.samplesPerBeat, inputs.numSamples};
    p.lastRenderedSpeedFactor = shape.factor;
    p.lookedAheadUntil = std::max (p.lookedAheadUntil, partStart + partLength + inputs.lookAhead);
    releaseStaleNotes (rows, inputs.muteMask, *p.soundingNotes, midi, offset);
    p.pendingHits->exchange (*p.blockEvents, partStart, partLength, inputs.muteMask);
    // Hits due later wait in the pending hits either way: a bypass that ends before them lets
    // them sound, as they would have without it.
    if (timing.silent)
        p.blockEvents->clear();
    for (auto& event : *p.blockEvents)
        event.samplePosition += offset;
    emitNoteEvents (*p.blockEvents, *p.soundingNotes, midi);

    p.lastHostPpq = ppq;
    p.expectedHostPpq = ppq + partLength / timing.samplesPerHostBeat;
    p.hasLastHostPosition = true;
    if (!playheadPublished)
        p.playheadSnapshot.publishReset();
    return partLength;
}

/** More parts than any real block holds: past this the rest of the block plays as one part. */
constexpr int maxPartsPerBlock = 16;

/** The longest stretch of a block whose tempo changes within it that plays at one tempo: at the
    steepest ramp a host draws, a steady stretch this long strays from the host's beat by a
    small part of a tick. */
constexpr int samplesPerTempoSlice = 256;

/** The block's transport position, as the host's beat clock makes it from the play head's. */
juce::Optional<juce::AudioPlayHead::PositionInfo> takeHostPosition (VexlaAudioProcessor& p) noexcept
{
    auto* playHead = p.getPlayHead();
    return p.hostBeatClock.positionForBlock (playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>());
}

/** The sequencer's part of a block, up to the auditions. A silent block follows the transport
    like any other and sounds nothing; the notes sounding before it end at its first sample. */
void sequenceBlock (VexlaAudioProcessor& p, juce::MidiBuffer& midi, int numSamples, double sampleRate, bool silent)
{
    if (silent)
        p.sendAllSoundingNotesOff (midi);

    const auto position = takeHostPosition (p);
    if (!position.hasValue())
    {
        p.hostBeatClock.notPlaying();
        stopBlock (p, midi);
        return;
    }

    const bool playing = position->getIsPlaying();
    p.hostPlaying.store (playing, std::memory_order_release);
    p.telemetryClient.recordHostPlayback (numSamples, playing);

    // A tempo the host reports that no block can be timed with stops playback; none at all keeps
    // the last one.
    const auto bpm = position->getBpm();
    const bool tempoUsable = !bpm.hasValue() || isPositiveFinite (*bpm);
    if (bpm.hasValue() && tempoUsable)
        p.hostTempo.store (*bpm, std::memory_order_release);
    BlockTiming timing;
    timing.hostTempo = p.hostTempo.load (std::memory_order_relaxed);
    p.effectiveBpm.store (timing.hostTempo * speedParameterFactor (p.speedValue), std::memory_order_release);

    const auto beats = playing && isPositiveFinite (sampleRate) ? p.hostBeatClock.beatsForBlock (*position, timing.hostTempo, sampleRate, numSamples)
                                                                : juce::Optional<BlockBeats>();
    if (!playing || !beats.hasValue() || !tempoUsable || !isPositiveFinite (sampleRate))
    {
        if (playing && !beats.hasValue())
            p.scaledPpq = 0.0;
        p.hostBeatClock.notPlaying();
        p.hasLastHostPosition = false;
        stopBlock (p, midi);
        return;
    }

    refreshSongTimeline (p);
    timing.ppq = beats->startBeat;
    timing.hostTempo = beats->beatsPerMinute;
    timing.sampleRate = sampleRate;
    timing.samplesPerHostBeat = 60.0 * sampleRate / timing.hostTempo;
    timing.blockBeats = numSamples / timing.samplesPerHostBeat;
    timing.hostTimeMs = juce::Time::getMillisecondCounterHiRes();
    timing.silent = silent;

    // A block that does not continue the previous one (a jump, or the first after a stop or a
    // deactivation) first ends every note still sounding: none is struck again while it sounds.
    if (!p.hasLastHostPosition || !beats->continues)
    {
        dropPendingHits (p);
        p.sendAllSoundingNotesOff (midi);
    }

    // A tempo that changes within the block plays as steady slices, each at its mean tempo.
    const bool tempoChanges = beats->beatsPerMinuteChangePerSample != 0.0;
    for (int sliceStart = 0; sliceStart < numSamples;)
    {
        const int sliceEnd = tempoChanges ? std::min (numSamples, sliceStart + samplesPerTempoSlice) : numSamples;
        auto slice = timing;
        if (tempoChanges)
        {
            slice.ppq = beats->beatAt (sliceStart, sampleRate);
            slice.hostTempo = beats->meanBeatsPerMinute (sliceStart, sliceEnd, sampleRate);
            slice.samplesPerHostBeat = 60.0 * sampleRate / slice.hostTempo;
        }
        for (int done = sliceStart, part = 1; done < sliceEnd; ++part)
        {
            const double ppq = slice.ppq + (done - sliceStart) / slice.samplesPerHostBeat;
            done += playPart (p, midi, slice, done, sliceEnd - done, ppq, part < maxPartsPerBlock);
        }
        sliceStart = sliceEnd;
    }
}

/** One block, bypassed (silent) or not. The host's notes stay in the buffer either way. */
void runBlock (VexlaAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool silent)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const double sampleRate = p.getSampleRate();
    // A block of no samples (the VST3 and LV2 wrappers pass them) sends nothing and moves no
    // count; a position it brings is kept for the next block.
    if (numSamples <= 0)
    {
        takeHostPosition (p);
        return;
    }

    // Only the host's own notes are seen here, before the block adds any.
    p.hostMidiNoteActivity.record (midi);
    captureHostNote (p.noteCaptureState, midi);

    for (int channel = p.getTotalNumInputChannels(); channel < std::min (p.getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    sequenceBlock (p, midi, numSamples, sampleRate, silent);

    // After the sequencer's events, whatever the transport does.
    if (silent)
        p.auditionQueue.silence (midi);
    else
        p.auditionQueue.process (midi, numSamples, sampleRate);
    p.blockStartSample += numSamples;
}
} // namespace

void VexlaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    runBlock (*this, buffer, midi, false);
}

// JUCE's VST3 and LV2 clients call this while the host bypasses the plug-in (the VST3 bypass
// parameter, the LV2 lv2:enabled port). The transport the host sends meanwhile (a stop, a
// relocation) is taken as in any block, so the song is where the host is when the bypass ends.
void VexlaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    runBlock (*this, buffer, midi, true);
}

void VexlaAudioProcessor::sendAllSoundingNotesOff (juce::MidiBuffer& midi)
{
    soundingNotes->releaseAll (midi);
}

void VexlaAudioProcessor::prepareToPlay (double sampleRate, int)
{
    telemetryClient.prepareForHostPlayback (sampleRate);
    auditionQueue.stopAll();
    hostMidiNoteActivity.reset();
    hasLastHostPosition = false;
    hostBeatClock.reset();
    lastHostPpq = -1.0;
    forgetLoadedPattern (*this);
    dropPendingHits (*this);
    blockStartSample = 0;
    playheadSnapshot.publishReset();
    transportSnapshot.publishReset();
    snapshotsAreReset = true;
    // The notes still sounding are kept: the next block ends them before it plays anything.
}

void VexlaAudioProcessor::releaseResources()
{
    // The notes still sounding are kept, as in prepareToPlay: the instrument after the plug-in
    // may sound on while it is inactive, and the first block after the next prepareToPlay ends
    // them.
    dropPendingHits (*this);
    auditionQueue.stopAll();
    hostMidiNoteActivity.reset();
}
