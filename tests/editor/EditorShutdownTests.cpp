/*
 * Checks what closing an editor window leaves behind on its processor. In the first two tests the
 * end of an inner scope is the close: it must save the zoom and clear the section callback. The
 * last compares a window closed at once with one left open.
 */
#include "editor/VexlaAudioProcessorEditor.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using vexla::test::makeProcessor;
using vexla::test::runMessageLoopFor;

namespace
{
TEST (EditorShutdown, AZoomChangeJustBeforeClosingIsStillSaved)
{
    auto processor = makeProcessor();
    {
        VexlaAudioProcessorEditor editor (*processor);
        runMessageLoopFor (300); // the first zoom has been written (or needed no writing)
        // No message loop runs between this resize and the close, so the saved value has to come
        // from the closing itself. 1440 wide gives 1.5, as 960 is scale 1.
        editor.setSize (1440, 777);
    }
    EXPECT_DOUBLE_EQ (trovik::SettingsStore ("TROVIK/Vexla").getDoubleProperty ("ui", "scale", 0.0), 1.5);
}

TEST (EditorShutdown, AnotherInstancesSectionChoiceTakesTheProcessorsPathOnceTheWindowIsClosed)
{
    auto processor = makeProcessor();
    vexla::test::setSectionNames (*processor, {"Intro", "Verse", "Outro"});
    {
        VexlaAudioProcessorEditor editor (*processor);
        EXPECT_TRUE (processor->sectionSelectCallback != nullptr);
    }
    EXPECT_TRUE (processor->sectionSelectCallback == nullptr);

    processor->applySharedSectionSelection (2, false);
    EXPECT_EQ (processor->pendingSectionIndex.load(), 2);
    // The normalised value is the index over 3, so index 2 gives 2/3 although only three sections
    // are named.
    EXPECT_FLOAT_EQ (processor->sectionParameter->getValue(), 2.0f / 3.0f);
}

TEST (EditorShutdown, TheOpenHeartbeatIsAskedForOnlyByAWindowLeftOpenAQuarterSecond)
{
    auto closedEarly = makeProcessor();
    {
        VexlaAudioProcessorEditor editor (*closedEarly);
    }
    // Run past the quarter second, so a request still waiting after the close would show up.
    runMessageLoopFor (400);
    EXPECT_FALSE (closedEarly->telemetryClient.isOpenHeartbeatRequested());

    auto leftOpen = makeProcessor();
    VexlaAudioProcessorEditor editor (*leftOpen);
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return leftOpen->telemetryClient.isOpenHeartbeatRequested(); },
                                                   2000));
}
} // namespace
