#pragma once

#include "engine/PatternEngine.h"
#include "processor/VexlaAudioProcessor.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexla::test
{
/** A real processor (GM kit) with TMPDIR pointed at a fresh folder inside the test's HOME, so
    exports land where the test can see and clean them. */
class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temporaryFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("tmp", {}, false);
        ASSERT_TRUE (temporaryFolder.createDirectory().wasOk());
        ::setenv ("TMPDIR", temporaryFolder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<VexlaAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        ::unsetenv ("TMPDIR");
    }

    static Vexla::PatternData pattern (const std::map<Vexla::Instrument, std::string>& rows, int repeatCount = 1)
    {
        Vexla::PatternData data;
        data.name = "Test";
        data.instruments = rows;
        data.repeatCount = repeatCount;
        return data;
    }

    /** Makes the song one section (or several, the last named one active) with this chain. */
    void setSong (const std::vector<juce::String>& names, const std::vector<Vexla::PatternData>& chain, int sectionRepeats = 1)
    {
        SongMode::SectionedProject song;
        for (const auto& name : names)
        {
            SongMode::Section section;
            section.name = name;
            section.sequence = chain;
            section.repeatCount = sectionRepeats;
            song.sections.push_back (section);
        }
        song.activeSectionIndex = (int)names.size() - 1;
        processor->editEngine.setProject (std::move (song));
    }

    juce::File exportsFolder() const { return temporaryFolder.getChildFile ("Trovik MIDI Exports"); }

    juce::File temporaryFolder;
    std::unique_ptr<VexlaAudioProcessor> processor;
};
} // namespace vexla::test
