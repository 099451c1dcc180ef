#pragma once

#include "processor/PlaybackHash.h"
#include "support/MidiEvents.h"

#include <JuceHeader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vexla::test
{
/** One row of a scenario pattern as the General MIDI kit plays it (all rows on channel 10). */
struct ScenarioRow
{
    const char* code;         ///< "BD", "SN", ...
    int row;                  ///< 0..5
    int note;                 ///< the kit's default note for the row
    std::string steps;        ///< sixteen steps of ".", "x" (110) or "a" (127)
    std::vector<int> chances; ///< per step; empty for all 100
};

inline constexpr int gmChannel = 10;

/** A host's sample rate and block size, for tables of playback cases. */
struct RateAndBlock
{
    double sampleRate;
    int blockSize;
};

inline std::ostream& operator<< (std::ostream& out, const RateAndBlock& s)
{
    return out << s.sampleRate << " Hz, " << s.blockSize << " samples";
}

/** Kick on every beat, snare on two and four, and a closed hat on every eighth whose chances
    (50, 25, 75, ...) decide per absolute step whether it sounds. */
inline std::vector<ScenarioRow> chanceGroove()
{
    return {{"BD", 0, 36, "x...x...x...x...", {}},
            {"SN", 1, 38, "....x.......x...", {}},
            {"CH", 4, 42, "a.a.a.a.a.a.a.a.", {50, 100, 25, 100, 75, 100, 50, 100, 100, 100, 5, 100, 95, 100, 50, 100}}};
}

/** The portable project of one looping section whose only pattern holds the rows. */
inline juce::var scenarioProject (const std::vector<ScenarioRow>& rows, int speed = 2)
{
    auto* instruments = new juce::DynamicObject();
    auto* probabilities = new juce::DynamicObject();
    for (const auto& row : rows)
    {
        instruments->setProperty (row.code, juce::String (row.steps));
        if (!row.chances.empty())
        {
            juce::Array<juce::var> chances;
            for (auto chance : row.chances)
                chances.add (chance);
            probabilities->setProperty (row.code, chances);
        }
    }

    auto* pattern = new juce::DynamicObject();
    pattern->setProperty ("name", "Scenario");
    pattern->setProperty ("instruments", instruments);
    pattern->setProperty ("probabilities", probabilities);

    auto* section = new juce::DynamicObject();
    section->setProperty ("name", "Groove");
    section->setProperty ("speed", speed);
    section->setProperty ("humanize", 0);
    section->setProperty ("drift", 0);
    section->setProperty ("chaos", 0);
    section->setProperty ("sequence", juce::Array<juce::var>{juce::var (pattern)});

    // In the plug-in's own export form, so the assistant bridge accepts it as it is.
    auto* project = new juce::DynamicObject();
    project->setProperty ("activeSectionIndex", 0);
    project->setProperty ("sectionPlaybackMode", "loopSection");
    project->setProperty ("sections", juce::Array<juce::var>{juce::var (section)});
    return project;
}

/** A song that keeps the sequencer busy: every row with hits, most with ratchets or groups,
    chances on the hats, and the section's humanize, drift and chaos on. */
inline juce::var busySong()
{
    return juce::JSON::parse (R"({"sections": [{"name": "Busy", "speed": 2, "humanize": 60, "drift": 40, "chaos": 50,
    "sequence": [{"name": "Busy", "instruments": {
        "BD": "x.3.x.[xg]x..x4.x..", "SN": "..x.[gxa]..x.g.x2.x.", "D1": "g.g.3.g.[gg]g.g.g.g",
        "D2": ".g.g.[xx].g.g.g.g.g", "CH": "a4a3a2a[axg]a.a.a.a.", "OH": "..x...x...x...2."},
        "probabilities": {"CH": [50, 100, 25, 100, 75, 100, 50, 100, 100, 100, 5, 100, 95, 100, 50, 100]}}]}],
    "activeSectionIndex": 0, "sectionPlaybackMode": "loopSection"})");
}

/** What the sequencer must write for scenario rows without humanize, drift or chaos: a plain
    simulation of steps on the scaled timeline, each hit placed at its offset rounded half up,
    failed chances switching their note off, equal notes retriggered, and stops or jumps switching
    every sounding note off. Positions are on the same running sample clock as BlockDriver's. */
class ExpectedPlayback
{
public:
    ExpectedPlayback (std::vector<ScenarioRow> scenarioRows, double rate, double tempo = 120.0)
        : rows (std::move (scenarioRows)), sampleRate (rate), bpm (tempo)
    {
    }

    /** Steady playback of numSamples samples from sample `start`, host beat startPpq, with the
        speed factor. */
    void play (std::int64_t start, double startPpq, std::int64_t numSamples, double factor = 1.0)
    {
        const double s0 = startPpq * factor;
        const double samplesPerBeat = 60.0 * sampleRate / (bpm * factor);
        const auto first = (std::int64_t)std::floor (4.0 * s0) - 1;
        const auto last = (std::int64_t)std::floor (4.0 * (s0 + (double)numSamples / samplesPerBeat));

        struct Strike
        {
            std::int64_t position;
            int note, velocity;
        };
        std::vector<Strike> strikes;

        for (const auto& row : rows)
        {
            for (auto step = first; step <= last; ++step)
            {
                const int k = (int)(((step % 16) + 16) % 16);
                const char c = row.steps[(size_t)k];
                if (c != 'x' && c != 'a')
                    continue;

                const auto offset = (std::int64_t)std::floor ((step / 4.0 - s0) * samplesPerBeat + 0.5 + 1.0e-9);
                if (offset < 0 || offset >= numSamples)
                    continue;

                const int chance = row.chances.empty() ? 100 : row.chances[(size_t)k];
                const bool plays = chance > 99 || (chance > 0 && (int)(chanceHash (step, row.row, k) % 100u) < chance);
                int velocity = c == 'a' ? 127 : 110;
                if (row.row >= 4)
                    velocity = (int)std::nearbyint (velocity * 0.85);
                strikes.push_back ({start + offset, row.note, plays ? velocity : 0});
            }
        }

        std::sort (strikes.begin(), strikes.end(), [] (const Strike& a, const Strike& b)
                   { return std::tie (a.position, a.note) < std::tie (b.position, b.note); });

        for (const auto& strike : strikes)
        {
            if (const auto found = std::find (sounding.begin(), sounding.end(), strike.note); found != sounding.end())
            {
                events.push_back (noteOff (gmChannel, strike.note, (int)strike.position));
                sounding.erase (found);
            }
            if (strike.velocity > 0)
            {
                events.push_back (noteOn (gmChannel, strike.note, strike.velocity, (int)strike.position));
                sounding.push_back (strike.note);
            }
        }
    }

    /** A stop or a jump at `sample`: note-offs for every sounding note in the order they began. */
    void releaseAll (std::int64_t sample)
    {
        for (auto note : sounding)
            events.push_back (noteOff (gmChannel, note, (int)sample));
        sounding.clear();
    }

    std::vector<MidiEvent> events;

private:
    std::vector<ScenarioRow> rows;
    double sampleRate, bpm;
    std::vector<int> sounding;
};
} // namespace vexla::test
