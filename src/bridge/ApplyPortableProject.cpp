/*
 * Replaces the processor's current song with one read from a portable project while the instance
 * keeps its own output routing. The project is parsed into a local song first, so unreadable input
 * returns before anything on the processor changes. The routing is then read from the engine, the
 * section's parameters and the song go in, and the routing is put back on top. Selection state is
 * reset last, and a counter marks the restore.
 */
#include "bridge/ApplyPortableProject.h"

#include "bridge/PortableProject.h"
#include "processor/ParameterLayout.h"
#include "processor/SectionParameter.h"
#include "processor/VexlaAudioProcessor.h"

namespace
{
void setNotifyingHost (VexlaAudioProcessor& processor, const char* id, float plainValue)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

juce::Result applyPortableProject (VexlaAudioProcessor& processor, const juce::var& project)
{
    auto& engine = processor.editEngine;

    SongMode::SectionedProject song;
    if (auto result = Vexla::readPortableProject (project, song); result.failed())
        return result;

    // Held until return, so no other holder of stateLock runs between reading the routing here and
    // writing it back at the end.
    const juce::ScopedLock serialised (processor.stateLock);

    juce::String profileId;
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        profileId = engine.catalog.selectedId;
    }
    const int octave = engine.octaveOffset.load();
    const auto masks = engine.getEnabledVariants();
    const auto channels = engine.getRowChannels();

    SongMode::clearPatternRoutingMaps (song.sections.begin(), song.sections.end());
    SongMode::normaliseSong (song);

    engine.setFillMode (false);

    const int count = (int)song.sections.size();
    // An index past the end falls back to the last section: with 3 sections, 7 becomes 2. An empty
    // song is handled apart, as the upper limit would be -1.
    const int active = count > 0 ? juce::jlimit (0, count - 1, song.activeSectionIndex) : 0;
    if (count == 0 || song.sections[(size_t)active].sequence.empty())
        return juce::Result::fail ("The active Vexla section has no patterns");

    for (auto* other : {&processor.editEngine, &processor.audioEngine})
        for (auto& preview : other->rowPreview)
            preview.store (0);

    // setValue, unlike the helper above, does not notify the host.
    if (auto* fill = processor.parameters.getParameter (ParameterIds::fillMode))
        fill->setValue (0.0f);

    const auto& section = song.sections[(size_t)active];
    setNotifyingHost (processor, ParameterIds::speed, (float)juce::jlimit (0, SongMode::speedIndexCount - 1, section.speed));
    setNotifyingHost (processor, ParameterIds::humanize, juce::jlimit (0.0f, 1.0f, section.humanize));
    setNotifyingHost (processor, ParameterIds::drift, juce::jlimit (0.0f, 1.0f, section.drift));
    setNotifyingHost (processor, ParameterIds::chaos, juce::jlimit (0.0f, 1.0f, section.chaos));

    // Copied out because section refers into song, which is moved from just below.
    const auto firstPattern = section.sequence.front();
    const auto sectionName = section.name;

    engine.setProject (std::move (song));
    engine.loadPattern (firstPattern);

    // Normalised with the new song's step count, now that the parameter has it.
    if (auto* sectionParameter = processor.sectionParameter)
        sectionParameter->setValueNotifyingHost (songSectionValue (*sectionParameter, *engine.getSong()));

    engine.selectProfile (profileId, false, false);
    engine.octaveOffset.store (juce::jlimit (-4, 4, octave));
    engine.setEnabledVariants (masks);
    engine.setRowChannels (channels);
    engine.clearClockDivisions();

    {
        // Taken while stateLock is held; code that needs both must lock in this order or risk a
        // deadlock.
        const juce::ScopedLock hold (processor.selectionLock);
        processor.selectedPatternIndex = -1;
        processor.selectedSongSlotIndex = 0;
        processor.selectedSection = sectionName;
        processor.patternBufferDirty = false;
        processor.dirtyProjectBaseline.reset();
    }
    // Raised after the song and selection are in place, so a reader that sees the new count finds
    // both replaced.
    processor.stateRestoreCounter.fetch_add (1);
    return juce::Result::ok();
}
