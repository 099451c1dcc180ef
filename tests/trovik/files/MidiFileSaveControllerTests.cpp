/*
 * Drives a MidiFileSaveController through scripted dialogs, so that no window opens and each
 * answer comes when the test gives it. The fixture builds the controller from hooks that write
 * into its ScriptedDialogs: save() leaves a question there, the test calls the stored answer, and
 * the outcome is appended to `results`. Questions and results pile up in order during a test, so a
 * second save is read at index 1 or with back(). The files are really written, and a test that
 * changes which hooks exist must build a new controller.
 */
#include "support/MessageLoop.h"
#include "trovik/files/MidiFileSaveController.h"
#include "trovik/files/ScriptedSaveDialogs.h"

#include <gtest/gtest.h>

#include <optional>

using trovik::MidiFileSaveController;
using SaveResult = MidiFileSaveController::Result;

namespace
{
using vexla::test::ScriptedDialogs;

// strlen leaves out the terminating zero, so "MThd" gives four bytes and "" gives an empty block,
// which the controller refuses before it asks for a file.
juce::MemoryBlock bytes (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

class MidiSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name that is not taken yet gives each test an empty folder, so the file counts below
        // start at zero. It has to be set before make(), which installs the folder hook only when
        // there is a value.
        dialogs.folder = home.getNonexistentChildFile ("Music", {}, false);
        ASSERT_TRUE (dialogs.folder->createDirectory().wasOk());
        controller = std::make_unique<MidiFileSaveController> (dialogs.make());
    }

    // Returns with the save still open, waiting for a scripted answer, unless the controller can
    // fail at once as it does for empty data.
    void startSave (const char* data = "MThd", const juce::String& suggestedName = "Vexla-Verse")
    {
        controller->save (owner, bytes (data), suggestedName, "Pattern", [this] (const SaveResult& r)
                          { results.push_back (r); });
    }

    juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Component owner;
    // The controller's hooks hold this object's address. Declared before the controller, it is
    // destroyed after it.
    ScriptedDialogs dialogs;
    std::unique_ptr<MidiFileSaveController> controller;
    std::vector<SaveResult> results;
};
} // namespace

TEST_F (MidiSave, ChosenNamesAlwaysGetTheMidExtension)
{
    startSave ("first");
    ASSERT_EQ (dialogs.choices.size(), 1u);
    EXPECT_EQ (dialogs.choices[0].initialFile, dialogs.folder->getChildFile ("Vexla-Verse.mid"));
    EXPECT_EQ (dialogs.choices[0].title, "Save Pattern MIDI");

    const auto take = dialogs.folder->getChildFile ("Take.mid");
    // The answer has no extension. The save goes to Take.mid, which does not exist yet, so no
    // replace question comes in between.
    dialogs.choices[0].answer (dialogs.folder->getChildFile ("Take"));
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, SaveResult::saved);
    EXPECT_EQ (results[0].file, take);
    EXPECT_EQ (results[0].message ("Pattern"), "Pattern MIDI saved to " + take.getFullPathName());
    EXPECT_EQ (take.loadFileAsString(), "first");
    EXPECT_EQ (dialogs.saved, std::vector<juce::File>{take});

    startSave ("second");
    // The extension is exchanged before the check for an existing file: Take.txt becomes Take.mid,
    // which the first save wrote, and the question names that final path.
    dialogs.choices[1].answer (dialogs.folder->getChildFile ("Take.txt"));
    ASSERT_EQ (dialogs.replaceQuestions.size(), 1u);
    EXPECT_EQ (dialogs.replaceQuestions[0].first, take);
    dialogs.replaceQuestions[0].second (true);
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[1].status, SaveResult::saved);
    EXPECT_EQ (take.loadFileAsString(), "second");
    // One visible file shows that the second save replaced the first. Names with a leading dot are
    // counted separately, because this count ignores hidden files.
    EXPECT_EQ (dialogs.folder->getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (dialogs.folder->getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file is left";
}

TEST_F (MidiSave, DecliningToReplaceOrCancellingLeavesTheFileAlone)
{
    const auto take = dialogs.folder->getChildFile ("Take.mid");
    ASSERT_TRUE (take.replaceWithText ("kept"));

    startSave();
    dialogs.choices[0].answer (take);
    ASSERT_EQ (dialogs.replaceQuestions.size(), 1u);
    // Declining ends the save as cancelled, not failed, and its message is empty, so there is
    // nothing to show the user.
    dialogs.replaceQuestions[0].second (false);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, SaveResult::cancelled);
    EXPECT_EQ (results[0].message ("Pattern"), "");
    EXPECT_EQ (take.loadFileAsString(), "kept");

    startSave();
    // An empty File is the chooser's way of saying that nothing was picked.
    dialogs.choices[1].answer ({});
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[1].status, SaveResult::cancelled);
    EXPECT_TRUE (dialogs.saved.empty());
}

TEST_F (MidiSave, FailuresNameTheFileAndTheReason)
{
    // Empty data fails inside save() itself. No chooser has opened, so this message has no path to
    // name.
    startSave ("");
    ASSERT_EQ (results.size(), 1u);
    EXPECT_TRUE (dialogs.choices.empty());
    EXPECT_EQ (results[0].message ("Pattern"), "Could not save Pattern MIDI. The prepared MIDI file is empty.");

    // Two ways to meet a directory. The dialogs' folder is picked directly and reported without an
    // added .mid; "Folder" turns into Folder.mid, a directory created below, and the message names
    // that path instead of the answer.
    for (const auto& chosen : {*dialogs.folder, home.getChildFile ("Folder.mid")})
    {
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        startSave();
        dialogs.choices.back().answer (chosen.getFullPathName().endsWith (".mid") ? home.getChildFile ("Folder") : chosen);
        EXPECT_EQ (results.back().status, SaveResult::failed);
        EXPECT_EQ (results.back().message ("Pattern"), "Could not save Pattern MIDI to " + chosen.getFullPathName() + ". The destination is a directory.");
    }

    startSave();
    // The parent folder does not exist. The save has to fail without creating it, and only the
    // presence of a reason is checked, not its wording.
    dialogs.choices.back().answer (home.getChildFile ("missing folder/Take.mid"));
    EXPECT_EQ (results.back().status, SaveResult::failed);
    EXPECT_TRUE (results.back().error.isNotEmpty());
    EXPECT_FALSE (home.getChildFile ("missing folder").exists());
}

TEST_F (MidiSave, AFailureReportLetsTheUserChooseAgain)
{
    // make() reads this flag when it is called, so the controller from SetUp has no failure hook
    // and must be replaced.
    dialogs.withFailureReports = true;
    controller = std::make_unique<MidiFileSaveController> (dialogs.make());

    startSave();
    dialogs.choices[0].answer (*dialogs.folder);
    ASSERT_EQ (dialogs.failures.size(), 1u);
    EXPECT_EQ (dialogs.failures[0].first.error, "The destination is a directory.");
    EXPECT_TRUE (results.empty()) << "the save stays open while the failure shows";

    // The second half of the pair is the retry callback. It takes a new file for the data already
    // handed over, so the save goes on without another save() call and yields a single result.
    dialogs.failures[0].second (dialogs.folder->getChildFile ("Take"));
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, SaveResult::saved);
}

TEST_F (MidiSave, ANewSaveOrTheOwnersDeletionEndsTheOldOneSilently)
{
    startSave ("first");
    startSave ("second");
    // At least one, since the test leaves open how often a save dismisses dialogs; only the
    // deletion of an owner is counted exactly below.
    EXPECT_GE (dialogs.dismissed, 1);
    ASSERT_EQ (dialogs.choices.size(), 2u);

    // The first save's callback is still stored here and can be called late. By then it must
    // neither write a file nor report a result.
    dialogs.choices[0].answer (dialogs.folder->getChildFile ("Late"));
    EXPECT_TRUE (results.empty());
    EXPECT_FALSE (dialogs.folder->getChildFile ("Late.mid").exists());

    dialogs.choices[1].answer (dialogs.folder->getChildFile ("Take"));
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (dialogs.folder->getChildFile ("Take.mid").loadFileAsString(), "second");

    // An owner of its own, because the fixture's component lives until the test ends and could not
    // be deleted here.
    auto transient = std::make_unique<juce::Component>();
    controller->save (*transient, bytes ("third"), "x", "Pattern", [this] (const SaveResult& r)
                      { results.push_back (r); });
    // Read after save() and just before the deletion, so the one extra dismissal can only come
    // from the owner going away.
    const auto dismissedBefore = dialogs.dismissed;
    transient.reset();
    EXPECT_EQ (dialogs.dismissed, dismissedBefore + 1);
    dialogs.choices.back().answer (dialogs.folder->getChildFile ("Orphan"));
    EXPECT_EQ (results.size(), 1u);
    EXPECT_FALSE (dialogs.folder->getChildFile ("Orphan.mid").exists());

    startSave();
    // cancel() is silent too: `results` keeps the one entry that the second save added.
    controller->cancel();
    dialogs.choices.back().answer (dialogs.folder->getChildFile ("Cancelled"));
    EXPECT_EQ (results.size(), 1u);
}

TEST_F (MidiSave, TheDialogStartsWhereTheUserKeepsFiles)
{
    // Each character of this name is dropped, which leaves nothing, so "Export" takes its place.
    startSave ("MThd", "?/:*");
    EXPECT_EQ (dialogs.choices.back().initialFile, dialogs.folder->getChildFile ("Export.mid"));

    ASSERT_TRUE (home.getChildFile ("Documents").deleteRecursively());
    // Without a folder make() leaves the folder hook out, and the controller falls back to its own
    // choice: Documents if it exists, otherwise the home folder.
    dialogs.folder.reset();
    controller = std::make_unique<MidiFileSaveController> (dialogs.make());
    startSave ("MThd", "~Verse v2");
    EXPECT_EQ (dialogs.choices.back().initialFile.getFileName(), "~Verse v2.mid");
    EXPECT_EQ (dialogs.choices.back().initialFile.getParentDirectory(), home) << "no Documents folder: the home folder";

    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());
    // The same controller now finds Documents, so the folder is looked up for each save and not
    // once at construction.
    startSave();
    EXPECT_EQ (dialogs.choices.back().initialFile, home.getChildFile ("Documents/Vexla-Verse.mid"));
}

TEST_F (MidiSave, TheSuggestedNameIsKeptWholeUpToTheByteLimit)
{
    // 6 + 179 = 185 characters: the trim takes the last space off the 180 repeated ones. That is
    // well below the longest stem, so the name must come through uncut.
    const auto longName = "Vexla-" + juce::String::repeatedString ("Verse ", 30).trim();
    // The longest stem whose file and the temporary file beside it fit in 255 bytes.
    const auto longest = juce::String::repeatedString ("v", 255 - 22 - 4);
    // A dot inside a name does not start an extension; a trailing .mid in any case is not doubled.
    // Slash and colon are dropped, and so are leading dots. The longest stem has 255 - 22 - 4 =
    // 229 characters, so 233 are cut back to 229 before .mid is added.
    const std::pair<juce::String, juce::String> cases[] = {
        {"Vexla-Beat 1.2 - Kick Drum", "Vexla-Beat 1.2 - Kick Drum.mid"},
        {"Vexla-v1.0.final", "Vexla-v1.0.final.mid"},
        {longName, longName + ".mid"},
        {"Vexla-Verse.MID", "Vexla-Verse.mid"},
        {"Vexla-A/B: take 2", "Vexla-AB take 2.mid"},
        {"..hidden", "hidden.mid"},
        {longest + "vvvv", longest + ".mid"},
    };
    ASSERT_GT (longName.length(), 128);

    for (const auto& [suggested, expected] : cases)
    {
        startSave ("MThd", suggested);
        EXPECT_EQ (dialogs.choices.back().initialFile, dialogs.folder->getChildFile (expected)) << suggested;
    }
}

TEST_F (MidiSave, PresentedChoicesAndUsableBackends)
{
    auto backend = dialogs.make();
    std::optional<MidiFileSaveController::Presentation> shown;
    // When this hook is set it is asked instead of chooseFile, and it gets the bare title
    // "Pattern", not "Save Pattern MIDI". The callback is dropped here, so this save stays open.
    backend.choosePresentedFile = [&shown] (juce::Component&, const juce::File&, const MidiFileSaveController::Presentation& p, MidiFileSaveController::FileCallback)
    { shown = p; };
    controller = std::make_unique<MidiFileSaveController> (backend);
    startSave();
    ASSERT_TRUE (shown.has_value());
    EXPECT_EQ (shown->title, "Pattern");
    EXPECT_TRUE (dialogs.choices.empty());

    // This backend has neither reportFailure nor choosePresentedFile and still counts as usable,
    // so those two are optional.
    const auto full = dialogs.make();
    auto partial = full;
    partial.confirmReplace = nullptr;
    partial.dismissDialogs = nullptr;
    EXPECT_TRUE (full.isUsable());
    EXPECT_FALSE (partial.isUsable()) << "only chooseFile and fileSaved";
    EXPECT_FALSE (MidiFileSaveController::Backend{}.isUsable());
    EXPECT_TRUE (MidiFileSaveController::defaultBackend().isUsable());
}
