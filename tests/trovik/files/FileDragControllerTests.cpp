/*
 * Drives FileDragController with a backend that records its calls instead of starting a native
 * drag. The usual path is beginGesture, then start, which asks the provider for the file and hands
 * the backend its argument and a completion; endDrag runs that completion as the platform would
 * when the drag ends. One drag at a time is allowed across all controllers of the process, so a
 * case must end or drop its drag before the next can start.
 */
#include "trovik/files/FileDragController.h"
#include "trovik/files/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using trovik::FileDragController;

namespace
{
/** A backend that records what it was handed and answers as told. */
struct RecordingBackend
{
    // What the backend returns to the controller: false stands for a platform that refused to
    // start the drag.
    bool answer = true;
    std::vector<juce::StringArray> calls;
    std::function<void()> completion;

    // The returned function refers to this object, so the object has to outlive the controller;
    // the cases declare it first for that reason.
    FileDragController::Backend make()
    {
        return [this] (const juce::StringArray& files, bool canMove, juce::Component*, std::function<void()> done)
        {
            // The drag offers a copy, so the receiving program must not be allowed to move the
            // exported file away.
            EXPECT_FALSE (canMove);
            calls.push_back (files);
            completion = std::move (done);
            return answer;
        };
    }

    void endDrag()
    {
        // Taken out of the member before it is called, so a completion that starts another drag
        // can store a new one here without losing it, and a second endDrag does nothing.
        auto done = std::move (completion);
        completion = nullptr;
        if (done)
            done();
    }
};

class FileDrag : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    // The environment outlives the case, and TearDown also runs after a failed assertion, so
    // tracing does not leak into later cases.
    void TearDown() override { ::unsetenv ("TROVIK_MIDI_DRAG_TRACE"); }

    juce::File makeFile (const juce::String& name, const juce::String& content = "MThd")
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (content));
        return file;
    }

    /** A provider that counts its calls and returns the file. */
    std::function<juce::File()> provide (const juce::File& file)
    {
        return [this, file]
        {
            // Lets the cases see whether an ignored drag still went to the trouble of building a
            // file.
            ++built;
            return file;
        };
    }

    // The blanks in the name are needed: the URI case expects them as %20.
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Trovik MIDI Exports");
    juce::Component source;
    int built = 0;
};
} // namespace

TEST_F (FileDrag, OneDragPerGestureAndPerProcess)
{
    const auto file = makeFile ("Verse.mid");
    RecordingBackend backend;
    FileDragController drag (backend.make());

    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::ignored) << "before any press";
    // The gesture is checked before the provider runs, so an ignored start builds no file.
    EXPECT_EQ (built, 0);

    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::started);
    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::ignored) << "the same gesture";
    EXPECT_EQ (built, 1);

    RecordingBackend otherBackend;
    FileDragController other (otherBackend.make());
    // This controller has a press of its own, so the drag still running in the first one is what
    // stops it.
    other.beginGesture();
    EXPECT_EQ (other.start (source, provide (file), "d", {}), FileDragController::ignored) << "another instance's drag runs";
    EXPECT_EQ (built, 1);
    EXPECT_TRUE (otherBackend.calls.empty());

    backend.endDrag();
    other.beginGesture();
    EXPECT_EQ (other.start (source, provide (file), "d", {}), FileDragController::started);
    EXPECT_EQ (built, 2);
}

TEST_F (FileDrag, RefusedAndInvalidDragsLeaveTheNextGestureFree)
{
    const auto file = makeFile ("Verse.mid");
    RecordingBackend backend;
    backend.answer = false;
    FileDragController drag (backend.make());

    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::startFailed);

    backend.answer = true;
    // The backend still holds the completion of the refused drag here, so it is the false answer
    // itself that frees the way.
    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::started);
    backend.endDrag();

    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (makeFile ("empty.mid", {})), "d", {}), FileDragController::invalidFile);
    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (folder), "d", {}), FileDragController::invalidFile);
    drag.beginGesture();
    EXPECT_EQ (drag.start (source, {}, "d", {}), FileDragController::invalidFile);
    // One refused and one started drag reached the backend; the empty file, the folder and the
    // missing provider were stopped before it.
    EXPECT_EQ (backend.calls.size(), 2u);

    struct Case
    {
        FileDragController::Result result;
        juce::String text;
    };
    for (const auto& c : {Case{FileDragController::started, "Pattern MIDI drag started"},
                          Case{FileDragController::invalidFile, "Could not create a readable Pattern MIDI file."},
                          Case{FileDragController::startFailed, "Could not start Pattern MIDI drag. Try again or use Save to Disk."},
                          Case{FileDragController::ignored, ""}})
        EXPECT_EQ (FileDragController::message (c.result, "Pattern"), c.text);
}

TEST_F (FileDrag, TheDragCarriesThePercentEncodedUri)
{
    const auto file = makeFile ("Verse 100%.mid");
    RecordingBackend backend;
    FileDragController drag (backend.make());
    drag.beginGesture();
    ASSERT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::started);

    ASSERT_EQ (backend.calls.size(), 1u);
    ASSERT_EQ (backend.calls[0].size(), 1);
    const auto argument = backend.calls[0][0];
    EXPECT_TRUE (argument.startsWith ("file:///")) << argument;
    EXPECT_TRUE (argument.contains ("/Trovik%20MIDI%20Exports/Verse%20100%25.mid")) << argument;
    // Decoding the address has to lead back to the same file, which an unescaped percent sign
    // would spoil.
    EXPECT_EQ (juce::URL (argument).getLocalFile(), file);
    // With false as the second argument the plain path comes back, unescaped.
    EXPECT_EQ (FileDragController::fileArgument (file, false), file.getFullPathName());
    backend.endDrag();
}

TEST_F (FileDrag, TracesOnlyWhenTheSwitchIsExactlyOne)
{
    const auto file = makeFile ("Verse.mid", "0123456789");
    RecordingBackend backend;
    FileDragController drag (backend.make());

    // "1" comes first, so its lines carry gesture=1, the first press of this controller; "true"
    // must stay silent although it looks like a yes.
    for (const char* value : {"1", "true"})
    {
        ::setenv ("TROVIK_MIDI_DRAG_TRACE", value, 1);
        vexla::test::StandardErrorCapture capture;
        drag.beginGesture();
        ASSERT_EQ (drag.start (source, provide (file), "Vexla 1.3.8 row=0 held=0", {}), FileDragController::started);
        backend.endDrag();

        const auto lines = capture.lines();
        if (juce::String (value) != "1")
        {
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
            continue;
        }

        // One line each for the build and file, the argument, the backend's answer and the end of
        // the drag, in that order.
        ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
        for (const auto& line : lines)
            EXPECT_TRUE (line.startsWith ("[Trovik MIDI drag] Vexla 1.3.8 row=0 held=0 gesture=1: ")) << line;
        EXPECT_TRUE (lines[0].contains (" JUCE v7.0.5 peer=missing file=" + file.getFullPathName() + " bytes=10")) << lines[0];
        EXPECT_TRUE (lines[0].contains (": build=plugin:1.3.8,kit:1.3.8,juce:7.0.5 ")) << lines[0];
        EXPECT_TRUE (lines[1].endsWith ("argument=" + juce::URL (file).toString (false))) << lines[1];
        EXPECT_TRUE (lines[2].endsWith ("native start=true")) << lines[2];
        EXPECT_TRUE (lines[3].endsWith ("native operation ended (import outcome unknown)")) << lines[3];
    }
}

TEST_F (FileDrag, TheEndCallbackRunsOnlyWhileNoNewPressBegan)
{
    const auto file = makeFile ("Verse.mid");
    RecordingBackend backend;
    FileDragController drag (backend.make());
    int ended = 0;

    drag.beginGesture();
    ASSERT_EQ (drag.start (source, provide (file), "d", [&ended]
                           { ++ended; }),
               FileDragController::started);
    backend.endDrag();
    EXPECT_EQ (ended, 1);

    drag.beginGesture();
    ASSERT_EQ (drag.start (source, provide (file), "d", [&ended]
                           { ++ended; }),
               FileDragController::started);
    // This press arrives while the drag is still running, so the end that follows belongs to an
    // older gesture and its callback is left out.
    drag.beginGesture();
    backend.endDrag();
    EXPECT_EQ (ended, 1) << "a new press began before the drag ended";

    // A completion the platform drops without calling no longer blocks new drags.
    ASSERT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::started);
    // Destroys the completion without calling it. The drag it belonged to used the press begun
    // before the previous drag ended, so a new press is needed for the next start.
    backend.completion = nullptr;
    drag.beginGesture();
    EXPECT_EQ (drag.start (source, provide (file), "d", {}), FileDragController::started);
    backend.endDrag();
}
