/*
 * Runs small programs in desktop sessions of their own, because screen size and the OpenGL
 * variable must be in place before the process starts. Each child entry builds real controls,
 * shows an editor and prints what happened; runInSession collects that output and adds the exit
 * code. The tests then search the text, so the words a child prints and the words a test looks for
 * must change together.
 */
#include "support/ChildProcessEntry.h"
#include "support/GuiSession.h"
#include "support/MessageLoop.h"
#include "trovik/ui/EditorScaling.h"
#include "trovik/ui/OpenGLRendering.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

// Child entries run in desktop sessions of their own (screen size and TROVIK_OPENGL chosen by the
// test); they report on standard output.
namespace
{
struct PaintCountingEditor : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        ++paints;
    }

    // Atomic because JUCE can call paint from its OpenGL render thread while a context is
    // attached, and the count is read from the entry's own thread.
    std::atomic<int> paints{0};
};

VEXLA_CHILD_ENTRY (openAtFittedZoom, [] (const juce::StringArray&)
                   {
    juce::Component editor;
    juce::ComponentBoundsConstrainer constrainer;
    trovik::EditorScaling scaling (editor, constrainer, "TROVIK/Vexla", { 960, 518, 0.5, 2.0, 1.0, false, 0, 0, 0, 0 });
    // The zoom is chosen before the window is shown, so the printed size is the one it opens at.
    scaling.initialise();
    // A code of its own tells a window that never showed from a normal end, which returns 0.
    if (! vexla::test::showOnDesktop (editor))
        return 2;
    std::cout << "zoom " << scaling.getButtonText() << " window " << editor.getWidth() << " x " << editor.getHeight() << std::endl;
    return 0; });

// OpenGL as the stored preference decides, then off and on again, with many repaints each time.
VEXLA_CHILD_ENTRY (switchOpenGLOnTwice, [] (const juce::StringArray&)
                   {
    // Declared before the OpenGL control, which refers to it and so must be destroyed first.
    PaintCountingEditor editor;
    editor.setSize (400, 300);
    trovik::OpenGLRendering openGL (editor, "TROVIK/Vexla");
    if (! vexla::test::showOnDesktop (editor))
        return 2;

    const auto repaintFor = [&] (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // repaint() only marks the area; painting needs the message loop to run. At 20 ms a
            // turn, 1500 ms allows about 75 requests.
            editor.repaint();
            vexla::test::runMessageLoopFor (20);
        }
    };

    openGL.applyStoredPreference();
    repaintFor (1500);
    openGL.setEnabled (false, false);
    repaintFor (300);
    openGL.setEnabled (true, false);
    repaintFor (1500);
    std::cout << "paints " << editor.paints.load() << std::endl;
    return 0; });

juce::String runInSession (const juce::String& entry, const vexla::test::GuiSessionOptions& options)
{
    // A session that cannot start yields a text no expectation matches, so the test fails with the
    // cause in its message.
    auto child = vexla::test::startChildInGuiSession (entry, {}, options);
    if (child == nullptr)
        return "(not started)";
    // Reading runs until the child's output ends, so the exit code is asked for afterwards.
    const auto output = child->readAllProcessOutput();
    return output + "exit " + juce::String (child->getExitCode());
}
} // namespace

TEST (DisplaySession, FirstZoomFitsTheScreen)
{
    vexla::test::GuiSessionOptions small;
    small.screenWidth = 932;
    small.screenHeight = 572; // 900 x 500 left
    // 100% needs 960 x 518 and does not fit 900 x 500. The next step down, 90%, gives 864 x 466.
    const auto output = runInSession ("openAtFittedZoom", small);
    EXPECT_TRUE (output.contains ("zoom UI 90% window 864 x 466")) << output;
    EXPECT_TRUE (output.endsWith ("exit 0")) << output;

    vexla::test::GuiSessionOptions laptop;
    laptop.screenWidth = 1280;
    laptop.screenHeight = 800;
    // Even 125%, at 1200 x 648, would fit this screen, but the first zoom only shrinks from 100%
    // and does not grow.
    EXPECT_TRUE (runInSession ("openAtFittedZoom", laptop).contains ("zoom UI 100% window 960 x 518"));

    vexla::test::GuiSessionOptions tiny;
    tiny.screenWidth = 700;
    tiny.screenHeight = 500;
    // 75% would need a width of 720, more than the whole screen, so the zoom drops to the
    // configured minimum of 0.5.
    EXPECT_TRUE (runInSession ("openAtFittedZoom", tiny).contains ("zoom UI 50% window 480 x 259"));
}

TEST (DisplaySession, RendererIsLoggedOncePerSwitchOn)
{
    const auto output = runInSession ("switchOpenGLOnTwice", {});
    // "exit 0" must be the last line, so a child that failed or stopped early is caught here.
    EXPECT_EQ (juce::StringArray::fromLines (output).indexOf ("exit 0"), juce::StringArray::fromLines (output).size() - 1) << output;

    int rendererLines = 0;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("OpenGL renderer: "))
            ++rendererLines;
    // One line for the start-up preference and one for the later switch-on, however many frames
    // were painted.
    EXPECT_EQ (rendererLines, 2) << output;
    EXPECT_GT (output.fromFirstOccurrenceOf ("paints ", false, false).getIntValue(), 20) << output;
}

TEST (DisplaySession, VariableTurnsTheDefaultOff)
{
    vexla::test::GuiSessionOptions options;
    // The spaces around the 0 check that the value still counts as off when padded.
    options.openGL = " 0 ";
    const auto output = runInSession ("switchOpenGLOnTwice", options);
    // Off at start-up: only the explicit switch-on logs.
    EXPECT_EQ (output.indexOf ("OpenGL renderer: "), output.lastIndexOf ("OpenGL renderer: ")) << output;
    // Needed beside the comparison above, which would also hold with no such line, when both
    // searches give -1.
    EXPECT_TRUE (output.contains ("OpenGL renderer: ")) << output;
}
