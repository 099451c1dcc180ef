/*
 * Builds project data for tests as nested juce::var objects, from the inside out: largestSong
 * fills the patterns, plainSection wraps each chain of them and projectOf joins the sections. The
 * objects are reference counted, so the returned var keeps the whole tree alive and callers delete
 * nothing.
 */
#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** A section at speed "1/16" with no humanize, drift or chaos, playing `sequence`. */
inline juce::var plainSection (const juce::String& name, const juce::Array<juce::var>& sequence)
{
    auto* section = new juce::DynamicObject();
    section->setProperty ("name", name);
    section->setProperty ("speed", 2);
    for (const auto* amount : {"humanize", "drift", "chaos"})
        section->setProperty (amount, 0);
    section->setProperty ("sequence", sequence);
    return section;
}

/** A portable project of `sections`. */
inline juce::var projectOf (const juce::Array<juce::var>& sections, int active, const juce::String& mode)
{
    auto* project = new juce::DynamicObject();
    project->setProperty ("sections", sections);
    project->setProperty ("activeSectionIndex", active);
    project->setProperty ("sectionPlaybackMode", mode);
    return project;
}

/** The largest song the assistant bridge accepts: 32 sections of 16 patterns, every pattern with
    hits on all six rows, in auto-advance. */
inline juce::var largestSong()
{
    // 32 x 16 gives 512 patterns, or 3072 instrument rows.
    constexpr int sectionCount = 32;
    constexpr int chainLength = 16;

    juce::Array<juce::var> sections;
    for (int s = 0; s < sectionCount; ++s)
    {
        juce::Array<juce::var> sequence;
        for (int p = 0; p < chainLength; ++p)
        {
            // Each pass needs new objects: a var shares its DynamicObject instead of copying it,
            // so a reused one would give every pattern the last name set.
            auto* instruments = new juce::DynamicObject();
            // Each row comes to sixteen steps when a bracketed group and a digit take one step
            // each: BD has 15 single characters plus [xg].
            instruments->setProperty ("BD", "x.3.x.[xg]x..x4.x..");
            instruments->setProperty ("SN", "..x.[gxa]..x.g.x2.x.");
            instruments->setProperty ("D1", "g.g.3.g.[gg]g.g.g.g");
            instruments->setProperty ("D2", ".g.g.[xx].g.g.g.g.g");
            instruments->setProperty ("CH", "a4a3a2a[axg]a.a.a.a.");
            instruments->setProperty ("OH", "..x...x...x...2.");

            auto* pattern = new juce::DynamicObject();
            pattern->setProperty ("name", "P" + juce::String (s + 1) + "-" + juce::String (p + 1));
            pattern->setProperty ("instruments", instruments);
            sequence.add (pattern);
        }

        sections.add (plainSection ("S" + juce::String (s + 1), sequence));
    }
    return projectOf (sections, 0, "advanceSections");
}
} // namespace vexla::test
