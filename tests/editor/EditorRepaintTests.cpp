#include "editor/VexlaAudioProcessorEditor.h"
#include "support/RepaintRecorder.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;

TEST (EditorRepaint, AWindowAtRestAsksForNoRepaintFromAnyOfItsTimers)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (returningUser (processor));
    editor.setSize (EditorLayout::logicalWidth, EditorLayout::logicalHeight);
    editor.setVisible (true);
    for (int i = 0; i < 3; ++i)
        tickEveryTimer (editor);

    const auto asked = repaintsDuring (editor, [&]
                                       {
                                           for (int i = 0; i < 30; ++i)
                                               tickEveryTimer (editor); });
    EXPECT_TRUE (asked.isEmpty()) << coveredArea (asked) << " px asked over 30 ticks, within " << asked.getBounds().toString();
}
} // namespace
