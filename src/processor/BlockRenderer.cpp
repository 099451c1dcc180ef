#include "processor/BlockRenderer.h"

#include "engine/PatternEngine.h"
#include "processor/NoteMessages.h"
#include "processor/PlaybackHash.h"
#include "processor/RoundHalfToEven.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace
{
constexpr float amountThreshold = 0.001f;
/** How far past the block's end a hit's position may be given: far beyond any humanize delay
    at any tempo a host reports, and within an int. */
constexpr double maxCarry = 1 << 30;

bool isMuted (int row, int muteMask) noexcept
{
    return row >= 0 && row < 32 && ((muteMask >> row) & 1) != 0;
}

/** The rounded offset of beat t from a span starting at startBeat. Halves go up, and values a
    hair below a half count as the half: ties to even would put a hit that lies exactly half a
    sample before the boundary of an odd-length block into both blocks, and rounding noise in the
    two blocks' start positions would lose or double it. */
double roundedOffset (double t, double startBeat, double samplesPerBeat) noexcept
{
    return std::floor ((t - startBeat) * samplesPerBeat + 0.5 + 1.0e-6);
}

/** Renders the steps of one row; the shared per-block values live here. */
struct RowRenderer
{
    const BlockInputs& in;
    /** The earliest beat whose steps may be this block's: its start, or the previous span's end
        where that lies before it. */
    double firstBeat;
    float humanize, drift, chaos;
    BlockNoteEvents& events;
    const PlayingRows& rows;
    int row = 0;
    const RowOutput* output = nullptr;

    bool humanizing() const noexcept { return humanize > amountThreshold; }
    bool drifting() const noexcept { return drift > amountThreshold; }

    /** The rounded offset of beat t from the block start. It decides whether the hit belongs to
        this block (0 <= offset < block length), before any swing, drift or clamping. */
    double offsetOf (double t) const noexcept { return roundedOffset (t, in.startBeat, in.samplesPerBeat); }

    /** offsetOf, for a block that goes on from a previous span: -1 (not this block's) for a step
        that span held, and at least 0 for one it did not. */
    double placedOffset (double t) const noexcept
    {
        const auto offset = offsetOf (t);
        if (!in.previousSpan.has_value())
            return offset;
        const auto& previous = *in.previousSpan;
        if (roundedOffset (t, previous.startBeat, previous.samplesPerBeat) < (double)previous.numSamples)
            return -1.0;
        return std::max (0.0, offset);
    }

    bool inBlock (double offset) const noexcept { return offset >= 0.0 && offset < (double)in.numSamples; }

    /** Whether a hit of this offset may land in the block: its step lies in the block, or in the
        look-ahead after it (negative drift may pull it in). */
    bool inWindow (double offset) const noexcept { return offset >= 0.0 && offset < (double)in.numSamples + in.lookAhead; }

    /** Where a hit whose step lies at `offset` and that lands at `position` (after swing and
        drift) goes into this block's list, or false when this block does not send it. The final
        sample decides: a hit of this block landing past its end keeps that position (the caller
        carries it to the block that holds it); one landing before the start was sent by an
        earlier block's look-ahead, unless none looked that far (the run's or the pattern's
        start), when it sounds on the first sample; a look-ahead hit goes in only when it lands
        in the block. */
    bool land (double offset, double position, int& sample) const noexcept
    {
        const auto n = (double)in.numSamples;
        if (offset >= n)
        {
            if (position < 0.0 || position >= n)
                return false;
        }
        else if (position < 0.0)
        {
            if (offset < in.lookedAhead)
                return false;
            position = 0.0;
        }
        sample = (int)std::min (position, n + maxCarry);
        return true;
    }

    double swing (int subdivisions) const noexcept
    {
        return std::trunc ((0.25 / subdivisions) * (double)(0.75f * humanize) * in.samplesPerBeat);
    }

    double timingDrift (std::uint32_t x, std::uint32_t salt, float range) const noexcept
    {
        const auto u = playbackUnit (playbackHash (row, x, salt));
        return std::trunc ((double)(u - 0.5f) * (double)(range * drift) * in.sampleRate / 1000.0);
    }

    int shapeVelocity (int velocity, std::uint32_t step, std::uint32_t bar) const noexcept
    {
        if (humanizing())
        {
            const auto u = playbackUnit (playbackHash (row, step, PlaybackSalt::velocityHumanize));
            const auto spread = (u - 0.5f) * (0.45f * humanize);
            velocity = juce::jlimit (1, 127, velocity + (int)std::trunc ((double)velocity * (double)spread));
        }

        if (drifting())
        {
            const auto u = playbackUnit (playbackHash (row, bar * 99u + step, PlaybackSalt::velocityDrift));
            velocity = juce::jlimit (1, 127, velocity + (int)std::trunc ((double)(u - 0.5f) * (double)(30.0f * drift)));
        }

        if (row == Vexla::CH || row == Vexla::OH)
            velocity = juce::jlimit (1, 127, (int)roundHalfToEven ((double)velocity * 0.85));

        return velocity;
    }

    void addNotes (int velocity, int samplePosition)
    {
        for (int i = 0; i < output->noteCount; ++i)
            events.add ({row, output->notes[(size_t)i], velocity, samplePosition, output->channel});
    }

    void renderStep (const PlayingRow& pattern, std::int64_t absoluteStep)
    {
        const auto length = (std::int64_t)pattern.length;
        const auto k = (int)(((absoluteStep % length) + length) % length);
        const auto bar = (absoluteStep - k) / length;
        const auto step = (std::uint32_t)k;
        const auto barBits = (std::uint32_t) (std::uint64_t)bar;
        const double t = (double)absoluteStep / 4.0;
        int velocity = pattern.velocity[(size_t)k];

        // A step that ends before the block (or the previous span's end) or starts after the
        // look-ahead has nothing here.
        const auto from = (t - in.startBeat) * in.samplesPerBeat;
        if ((t - firstBeat) * in.samplesPerBeat + 0.25 * in.samplesPerBeat < -1.0 || from >= (double)in.numSamples + in.lookAhead + 1.0)
            return;

        if (chaos > amountThreshold)
        {
            const auto v = playbackHash (row, barBits * 100u + step, PlaybackSalt::chaos);
            const auto u = playbackUnit (v);
            if (velocity > 0)
            {
                if (u < 0.05f * chaos)
                    return;
            }
            else if (u > 1.0f - 0.1f * chaos)
            {
                velocity = 40 + (int)(v % 30u);
            }
            else
            {
                return;
            }
        }
        else if (velocity <= 0)
        {
            return;
        }

        const auto chance = pattern.chance[(size_t)k];
        const bool plays = chance > 99 || (chance > 0 && (int)(chanceHash (absoluteStep, row, k) % 100u) < chance);

        if (!plays)
        {
            // A failed roll still switches off the row's sounding note at the step's time.
            if (const auto offset = placedOffset (t); inBlock (offset))
                addNotes (0, (int)offset);
            return;
        }

        if (const auto count = pattern.subHitCount[(size_t)k]; count >= 2)
        {
            const double spacing = 0.25 / count;
            const double subSwing = humanizing() ? swing (count) : 0.0;

            for (int j = 0; j < count; ++j)
            {
                const auto subHitVelocity = rows.subHit (pattern, k, j);
                if (subHitVelocity <= 0)
                    continue;

                const auto offset = placedOffset (t + j * spacing);
                if (!inWindow (offset))
                    continue;

                auto position = offset + ((j % 2) != 0 ? subSwing : 0.0);
                if (drifting())
                    position += timingDrift (barBits * 55u + step * 10u + (std::uint32_t)j, PlaybackSalt::subHitTimingDrift, 20.0f);

                if (int sample = 0; land (offset, position, sample))
                    addNotes (shapeVelocity (subHitVelocity, step, barBits), sample);
            }
            return;
        }

        const auto offset = placedOffset (t);
        if (!inWindow (offset))
            return;

        auto position = offset;
        if ((k % 2) != 0 && humanizing())
            position += swing (1);
        if (drifting())
            position += timingDrift (barBits * 111u + step, PlaybackSalt::hitTimingDrift, 30.0f);

        if (int sample = 0; land (offset, position, sample))
            addNotes (shapeVelocity (velocity, step, barBits), sample);
    }
};

float amount (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

bool isPositiveFinite (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}
} // namespace

void renderBlockEvents (const PlayingRows& rows, const BlockInputs& in, BlockNoteEvents& events)
{
    events.clear();

    if (in.numSamples <= 0 || !std::isfinite (in.startBeat) || !isPositiveFinite (in.samplesPerBeat) || !isPositiveFinite (in.sampleRate))
        return;

    // From the step before the one holding the start (its last sub-hit may round onto sample 0)
    // to the last step that starts before the look-ahead's end; at most that many samples of
    // steps.
    const auto window = in.numSamples + std::max (0, in.lookAhead);
    auto firstBeat = in.startBeat;
    if (const auto& previous = in.previousSpan; previous.has_value() && isPositiveFinite (previous->samplesPerBeat))
        firstBeat = std::min (firstBeat, previous->endBeat());
    const auto firstStep = std::floor (4.0 * firstBeat) - 1.0;
    const auto lastStep = std::floor (4.0 * (in.startBeat + window / in.samplesPerBeat));
    constexpr double stepLimit = 4.0e18;
    if (!(std::abs (firstStep) < stepLimit && std::abs (lastStep) < stepLimit))
        return;

    const auto first = (std::int64_t)firstStep;
    const auto last = std::min ((std::int64_t)lastStep, first + window + 2);

    RowRenderer renderer{in, firstBeat, amount (in.humanize), amount (in.drift), amount (in.chaos), events, rows};

    for (int row = 0; row < Vexla::instrumentCount; ++row)
    {
        const auto& pattern = rows[row];
        if (!pattern.present || isMuted (row, in.muteMask) || pattern.output.noteCount == 0)
            continue;

        renderer.row = row;
        renderer.output = &pattern.output;
        for (auto step = first; step <= last; ++step)
            renderer.renderStep (pattern, step);
    }
}

void renderBlockEvents (PatternEngine& engine, const BlockInputs& inputs, BlockNoteEvents& events)
{
    PlayingRows rows;
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        rows.readFrom (engine);
    }
    renderBlockEvents (rows, inputs, events);
}

void releaseStaleNotes (const PlayingRows& rows, int muteMask, SoundingNotes& sounding, juce::MidiBuffer& midi, int samplePosition)
{
    for (int i = sounding.size() - 1; i >= 0; --i)
    {
        const auto entry = sounding[i];
        bool stale = entry.row < 0 || entry.row >= Vexla::instrumentCount || isMuted (entry.row, muteMask);

        if (!stale)
        {
            const auto& row = rows[entry.row];
            stale = !row.present || !row.hasHits || row.output.channel != entry.channel || !row.output.contains (entry.note);
        }

        if (stale)
        {
            addNoteOffMessage (midi, entry.channel, entry.note, samplePosition);
            sounding.removeAt (i);
        }
    }
}

void releaseStaleNotes (PatternEngine& engine, int muteMask, SoundingNotes& sounding, juce::MidiBuffer& midi, int samplePosition)
{
    PlayingRows rows;
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        rows.readFrom (engine);
    }
    releaseStaleNotes (rows, muteMask, sounding, midi, samplePosition);
}

void emitNoteEvents (BlockNoteEvents& events, SoundingNotes& sounding, juce::MidiBuffer& midi)
{
    const auto key = [] (const BlockNoteEvent& e)
    { return std::make_tuple (e.samplePosition, e.channel, e.note); };

    // Then by row and velocity, so that equal events merge the same way whatever order they
    // arrived in (rendered here or carried from an earlier block).
    std::sort (events.begin(), events.end(), [&] (const BlockNoteEvent& a, const BlockNoteEvent& b)
               { return std::make_tuple (key (a), a.row, a.velocity) < std::make_tuple (key (b), b.row, b.velocity); });

    int kept = 0;
    for (auto* e = events.begin(); e != events.end(); ++e)
    {
        if (kept > 0)
        {
            auto& last = *(events.begin() + kept - 1);
            if (key (last) == key (*e))
            {
                if (e->velocity > last.velocity)
                {
                    last.velocity = e->velocity;
                    last.row = e->row;
                }
                continue;
            }
        }
        *(events.begin() + kept++) = *e;
    }
    events.truncate (kept);

    for (const auto& e : events)
    {
        if (const auto index = sounding.indexOf (e.channel, e.note); index >= 0)
        {
            addNoteOffMessage (midi, e.channel, e.note, e.samplePosition);
            sounding.removeAt (index);
        }

        // A note that cannot be tracked is not started: it could never be switched off.
        if (e.velocity > 0 && sounding.add ({e.row, e.note, e.channel}))
            addNoteOnMessage (midi, e.channel, e.note, std::min (e.velocity, 127), e.samplePosition);
    }
}
