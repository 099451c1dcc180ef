/*
 * Copies MIDI files through FileClipboard and checks what other programs would then receive, along
 * with the reported source, the user message and the line written to standard error. copy starts a
 * copy and runs the message loop until the completion arrives; read then requests one format as
 * another X client would. The case without an X server changes DISPLAY for the whole process.
 */
#include "support/MessageLoop.h"
#include "trovik/files/FileClipboard.h"
#include "trovik/files/StandardErrorCapture.h"
#include "trovik/files/X11SelectionReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using trovik::FileClipboard;

namespace
{
struct Copy
{
    // Stays empty if no completion came within the wait, so callers check it before reading
    // through it.
    std::optional<FileClipboard::Result> result;
    bool returned = false;
    bool completedAfterReturn = false;
};

/** Copies the file and waits for the completion, noting whether it came after copyFile returned. */
Copy copy (const juce::File& file)
{
    Copy copy;
    FileClipboard::copyFile (file, nullptr, [&copy] (const FileClipboard::Result& result)
                             {
                                 // Samples the flag at the moment of the call: a completion made
                                 // from inside copyFile finds it still false.
                                 copy.completedAfterReturn = copy.returned;
                                 copy.result = result; });
    copy.returned = true;
    vexla::test::runMessageLoopUntil ([&copy]
                                      { return copy.result.has_value(); },
                                      2000);
    return copy;
}

std::optional<std::string> read (const std::string& target)
{
    // This process owns the clipboard it is reading, so the message loop has to run in short
    // slices during the wait for the request to be answered.
    return vexla::test::readClipboard (target, []
                                       { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });
}

// Empty content gives an existing file of zero bytes, which the refusal case relies on.
juce::File makeFile (const juce::String& name, const juce::String& content)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (content));
    return file;
}
} // namespace

TEST (FileClipboard, OtherClientsReadTheFileFromTheX11Clipboard)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    const auto file = makeFile ("Verse 100%.mid", "MThd");
    const auto uri = FileClipboard::fileUri (file).toStdString();
    // The blank becomes %20 and the percent sign %25; left as it is, the percent sign would read
    // as the start of an escape.
    ASSERT_EQ (uri, "file://" + juce::File::addTrailingSeparator (file.getParentDirectory().getFullPathName()).replace (" ", "%20").toStdString() + "Verse%20100%25.mid");

    vexla::test::StandardErrorCapture capture;
    const auto copied = copy (file);
    ASSERT_TRUE (copied.result.has_value());
    EXPECT_TRUE (copied.completedAfterReturn);
    EXPECT_TRUE (copied.result->ok);
    EXPECT_EQ (copied.result->source, "X11 CLIPBOARD");
    EXPECT_EQ (copied.result->message ("Pattern"), "Pattern MIDI file copied to clipboard.");
    EXPECT_TRUE (capture.lines().contains ("MIDI file clipboard [X11 CLIPBOARD]: file published")) << capture.lines().joinIntoString ("\n");

    // The same address is framed differently per format: a CR LF ends the URI list, the GNOME
    // format puts "copy" on a line before it with nothing after, and plain text is the bare
    // address.
    EXPECT_EQ (read ("text/uri-list"), uri + "\r\n");
    EXPECT_EQ (read ("x-special/gnome-copied-files"), "copy\n" + uri);
    EXPECT_EQ (read ("UTF8_STRING"), uri);
    EXPECT_EQ (read ("TARGETS"), "TARGETS\ntext/uri-list\nx-special/gnome-copied-files\nUTF8_STRING\ntext/plain;charset=utf-8\ntext/plain\nSTRING\n");
    // A format absent from TARGETS gets no data, which differs from getting an empty string.
    EXPECT_EQ (read ("image/png"), std::nullopt);

    // A second copy offers the new file.
    const auto second = makeFile ("Chorus.mid", "MThd");
    ASSERT_TRUE (copy (second).result.has_value());
    EXPECT_EQ (read ("text/uri-list"), FileClipboard::fileUri (second).toStdString() + "\r\n");
}

TEST (FileClipboard, AMissingOrEmptyFileIsRefusedBeforeTheClipboard)
{
    for (const auto& file : {makeFile ("empty.mid", {}), juce::File ("/nonexistent/x.mid")})
    {
        // A new capture for each file, so the second cannot pass on the line logged for the first.
        vexla::test::StandardErrorCapture capture;
        const auto copied = copy (file);
        ASSERT_TRUE (copied.result.has_value());
        // Even a refusal known at once is reported after copyFile has returned, so callers meet
        // one order of events.
        EXPECT_TRUE (copied.completedAfterReturn);
        EXPECT_FALSE (copied.result->ok);
        EXPECT_EQ (copied.result->source, "validation");
        EXPECT_EQ (copied.result->message ("Pattern"), "Could not copy Pattern MIDI file. The MIDI file is missing or empty. Use Save to Disk.");
        EXPECT_TRUE (capture.lines().contains ("MIDI file clipboard [validation]: The MIDI file is missing or empty."));
    }
}

TEST (FileClipboard, WithoutAnyXServerTheCopyFailsInsteadOfCrashing)
{
    // No server listens on this display, so neither our connection nor JUCE's can open.
    ::setenv ("DISPLAY", ":4321", 1);
    const auto copied = copy (makeFile ("Verse.mid", "MThd"));
    ASSERT_TRUE (copied.result.has_value());
    EXPECT_FALSE (copied.result->ok);
    // The source names the JUCE route, so the failure reported is that of the fallback and not of
    // the X11 attempt.
    EXPECT_EQ (copied.result->source, "juce::SystemClipboard");
    EXPECT_EQ (copied.result->message ("Pattern"),
               "Could not copy Pattern MIDI file. The system pasteboard refused the MIDI file URL. Use Save to Disk.");
}
