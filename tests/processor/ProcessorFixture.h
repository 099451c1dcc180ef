#pragma once

#include "engine/PatternEngine.h"
#include "processor/SectionParameter.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/MessageLoop.h"

#include <JuceHeader.h>

#include <memory>

namespace vexla::test
{
/** A processor built headless on the test's message thread, as a host would build it. */
inline std::unique_ptr<VexlaAudioProcessor> makeProcessor()
{
    return std::make_unique<VexlaAudioProcessor>();
}

/** Gives the edit engine's song one section per name, each holding the current pattern. */
inline void setSectionNames (VexlaAudioProcessor& processor, const juce::StringArray& names)
{
    auto& engine = processor.editEngine;
    auto song = *engine.getSong();
    const auto pattern = song.sections.front().sequence;
    song.sections.clear();
    for (const auto& name : names)
    {
        SongMode::Section section;
        section.name = name;
        section.sequence = pattern;
        song.sections.push_back (section);
    }
    engine.setProject (std::move (song));
}

/** The playback mode of the edit engine's song. */
inline int playbackModeOf (VexlaAudioProcessor& processor)
{
    return processor.editEngine.getSong()->sectionPlaybackMode;
}
} // namespace vexla::test
