/*
 * Drives the saving of a pattern's MIDI file without a real dialog. The scripted backend's file
 * chooser is replaced by a lambda that checks the suggested file and keeps both the presentation
 * and the callback. The test then calls that callback itself, as the user's answer, and checks the
 * result, the status text and the file written.
 */
#include "library/MidiExportSaving.h"
#include "trovik/files/ScriptedSaveDialogs.h"

#include <gtest/gtest.h>

#include <optional>

using trovik::MidiFileSaveController;

TEST (MidiExportSaving, TheBuiltFileGoesToTheDialogUnderThePatternLabel)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The dot in 1.2 would cut the suggested name short if it were taken for the start of an
    // extension.
    const auto built = home.getChildFile ("export/Verse 1.2 - Kick Drum.mid");
    ASSERT_TRUE (built.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (built.replaceWithText ("MThd"));

    vexla::test::ScriptedDialogs dialogs;
    dialogs.folder = home;
    auto backend = dialogs.make();
    std::optional<MidiFileSaveController::Presentation> shown;
    MidiFileSaveController::FileCallback answer;
    backend.choosePresentedFile = [&] (juce::Component&, const juce::File& initial, const MidiFileSaveController::Presentation& p, MidiFileSaveController::FileCallback callback)
    {
        EXPECT_EQ (initial, home.getChildFile ("Vexla-Verse 1.2 - Kick Drum.mid")) << "the whole section name, dots too";
        shown = p;
        answer = std::move (callback);
    };
    MidiFileSaveController controller (backend);
    juce::Component owner;

    std::optional<MidiFileSaveController::Result> result;
    ASSERT_TRUE (MidiExportSaving::saveFile (controller, owner, built, "Kick Drum row / Held vexla", [&result] (const auto& r)
                                             { result = r; }));
    ASSERT_TRUE (shown.has_value());
    EXPECT_EQ (shown->title, "Vexla / Kick Drum row / Held vexla");

    // The answer has no extension, and the save adds it: Take is written as Take.mid.
    answer (home.getChildFile ("Take"));
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (MidiExportSaving::statusText (*result), "Status: Pattern MIDI saved to " + home.getChildFile ("Take.mid").getFullPathName());
    EXPECT_EQ (home.getChildFile ("Take.mid").loadFileAsString(), "MThd");

    // A source file that does not exist is refused with false.
    EXPECT_FALSE (MidiExportSaving::saveFile (controller, owner, home.getChildFile ("missing.mid"), "All rows", {}));
    // A cancelled save gives an empty status, while a failed one names the target and then the
    // error message.
    EXPECT_EQ (MidiExportSaving::statusText ({MidiFileSaveController::Result::cancelled, {}, {}}), "");
    EXPECT_EQ (MidiExportSaving::statusText ({MidiFileSaveController::Result::failed, home.getChildFile ("x.mid"), "Disk full."}),
               "Status: Could not save Pattern MIDI to " + home.getChildFile ("x.mid").getFullPathName() + ". Disk full.");
}
