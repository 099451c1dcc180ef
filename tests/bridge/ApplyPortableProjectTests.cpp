/*
 * Applies a processor's own exported project while fill mode is on and checks that fill mode ends
 * everywhere: in the parameter, in the engine's flag and in its saved fill data. The pattern
 * itself must come through with its name and both rows.
 */
#include "processor/ParameterLayout.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

TEST (ApplyPortableProject, SwitchesChaoticFillOff)
{
    auto processor = vexla::test::makeProcessor();
    auto& engine = processor->editEngine;

    Vexla::PatternData groove;
    groove.name = "Groove";
    groove.instruments = {{Vexla::BD, "a...a...a...a..."}, {Vexla::SN, "....a.......a..."}};
    SongMode::SectionedProject song;
    song.sections.resize (1);
    song.sections[0].name = "Intro";
    song.sections[0].sequence = {groove};
    engine.setProject (song);
    engine.loadPattern (groove);
    ASSERT_TRUE (engine.setFillMode (true));
    auto* fill = processor->parameters.getParameter (ParameterIds::fillMode);
    ASSERT_NE (fill, nullptr);
    // The parameter is raised as well as the engine's state, so the 0 expected below has to come
    // from the apply.
    fill->setValue (1.0f);

    const auto result = processor->applyProjectFromBridge (processor->exportProjectForBridge());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (fill->getValue(), 0.0f);
    // The engine's fields are read under its lock, held to the end of the test.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    EXPECT_FALSE (engine.fillActive);
    EXPECT_FALSE (engine.fillSavedLive.has_value());
    EXPECT_FALSE (engine.fillSavedBase.has_value());
    EXPECT_TRUE (engine.fillSteps.empty());
    EXPECT_EQ (engine.patternName, "Groove");
    EXPECT_EQ (engine.liveRows.size(), 2u);
    EXPECT_TRUE (engine.editedSteps.empty());
}
