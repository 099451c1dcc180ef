/*
 * Runs a real processor and editor through saving, overwriting, loading, deleting and reopening
 * projects, and checks the files on disk, status texts, dialogs and dirty state that result.
 * EditorProjectsTestAccess opens the editor's private state to the tests, and fixtures bring a
 * processor, window and song into a known starting state. The fixtures share one projects folder
 * on disk and clear it before they start, so tests cannot run side by side against the same HOME.
 * Button clicks are queued and need settle() before their effects can be checked, while calls
 * through the access struct run at once. A change made outside the editor is followed by a
 * hand-run timer tick so that the editor notices it.
 */
#include "editor/ProjectDirtyOverlay.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "engine/SongJson.h"
#include "library/ProjectFiles.h"
#include "library/ProjectLibraryOverlayTestAccess.h"
#include "processor/OutsideSongInstalls.h"
#include "processor/SectionParameter.h"
#include "support/ReturningUser.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <cstdlib>

/** Reaches the editor's project state and actions. The project library is created and wired
    here when the editor has not done so itself. */
struct EditorProjectsTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    // Creates the overlay on first use and returns that same one afterwards. The callbacks capture
    // the editor by reference, which holds because the editor owns the overlay. The returned
    // reference dies with removeLibrary().
    static ProjectLibraryOverlay& library (Editor& e)
    {
        if (e.projectLibrary == nullptr)
        {
            e.projectLibrary = std::make_unique<ProjectLibraryOverlay>();
            e.addChildComponent (*e.projectLibrary);
            // These go to the same editor methods that saveAs, loadFromLibrary, deleteFile and
            // openFolder call below, so a clicked button and a direct call take the same path
            // through the editor.
            e.projectLibrary->onSaveProject = [&e] (const juce::String& name, const juce::String& description)
            { e.saveProjectAs (name, description); };
            e.projectLibrary->onLoadProject = [&e] (const juce::File& file)
            { e.runAfterProjectDirtyDecision (file); };
            e.projectLibrary->onDeleteProject = [&e] (const juce::File& file)
            { e.deleteProjectFile (file); };
            e.projectLibrary->onOpenProjectsFolder = [&e]
            { e.openProjectsFolder(); };
        }
        return *e.projectLibrary;
    }
    // Only creates the dialog and attaches it hidden; no button is given an action here. As with
    // library(), the reference is valid until removeDirtyDialog() or the end of the editor.
    static Editor::ProjectDirtyOverlay& dirtyDialog (Editor& e)
    {
        if (e.projectDirtyOverlay == nullptr)
        {
            e.projectDirtyOverlay = std::make_unique<Editor::ProjectDirtyOverlay>();
            e.addChildComponent (*e.projectDirtyOverlay);
        }
        return *e.projectDirtyOverlay;
    }
    // Any reference obtained from library() dangles after this, including the fixture's own
    // member, so a test must go on through the editor alone.
    static void removeLibrary (Editor& e) { e.projectLibrary.reset(); }
    static void removeDirtyDialog (Editor& e) { e.projectDirtyOverlay.reset(); }

    // Returns an empty string on success and the message for the user otherwise. The tests compare
    // with "" to tell that a write went through.
    static juce::String write (Editor& e, const juce::String& name, const juce::String& description, const juce::File& target, bool overwrite)
    {
        return e.writeProjectFile (name, description, target, overwrite);
    }
    // Loads at once without asking about unsaved changes; loadFromLibrary() is the way that asks
    // first.
    static bool load (Editor& e, const juce::File& file) { return e.loadProjectFile (file); }
    // Puts one snapshot on each stack, so that historyEmpty() can fail if a load clears just one
    // of them.
    static void leaveHistoryToUndoAndRedo (Editor& e)
    {
        e.undoHistory.undoStack.push_back (e.captureUndoSnapshot());
        e.undoHistory.redoStack.push_back (e.captureUndoSnapshot());
    }
    static bool historyEmpty (Editor& e) { return e.undoHistory.undoStack.empty() && e.undoHistory.redoStack.empty(); }
    static void showLibrary (Editor& e) { e.showProjectLibrary(); }
    static void saveAs (Editor& e, const juce::String& name, const juce::String& description) { e.saveProjectAs (name, description); }
    static void loadFromLibrary (Editor& e, const juce::File& file) { e.runAfterProjectDirtyDecision (file); }
    static void deleteFile (Editor& e, const juce::File& file) { e.deleteProjectFile (file); }
    static void openFolder (Editor& e) { e.openProjectsFolder(); }
    static void applyJsonSong (Editor& e, const SongMode::SectionedProject& song) { e.applyJsonProject (song); }
    // Runs the editor's timer callback by hand, so that a test need not wait for the real timer
    // before the editor reacts to a change made outside it.
    static void tick (Editor& e) { e.timerCallback(); }

    // Asks the editor afresh, whereas cachedDirty() gives the answer that the last refreshDirty()
    // left behind. The two can differ while a recheck is not yet due.
    static bool isDirty (Editor& e) { return e.isProjectDirty(); }
    static void markSaved (Editor& e) { e.markProjectSaved(); }
    static void refreshDirty (Editor& e) { e.refreshProjectDirtyState(); }
    static bool cachedDirty (Editor& e) { return e.projectDirty; }
    // Handed out by reference so that a test can move the last check into the past instead of
    // sleeping.
    static juce::uint32& lastDirtyCheck (Editor& e) { return e.lastDirtyCheckMs; }
    // Handed out by reference so that a test can plant a wrong answer and see whether the editor
    // uses it or compares again.
    static bool& savedStateMatches (Editor& e) { return e.savedStateMatches; }

    static juce::File currentFile (Editor& e) { return e.currentProjectFile; }
    static juce::String currentName (Editor& e) { return e.currentProjectName; }
    static juce::Label& status (Editor& e) { return e.statusLabel; }
    static juce::uint32 statusExpiry (Editor& e) { return e.statusExpiryMs; }
    // True while either of the two leftovers of an edit exists, so a false result proves that both
    // were cleared.
    static bool hasEditorBaseline (Editor& e) { return e.sectionEditBaseline.has_value() || !e.chipBasePatterns.empty(); }
    static juce::uint64 seenRestoreCounter (Editor& e) { return e.seenRestoreCounter; }
};

namespace
{
using Access = EditorProjectsTestAccess;
using LibraryAccess = ProjectLibraryOverlayTestAccess;
namespace theme = trovik::theme;

juce::File projects()
{
    return ProjectFiles::projectsFolder();
}

// JUCE's triggerClick() posts a message instead of calling the handler, so nothing has happened
// until the message loop has run. The 20 ms run delivers the clicks queued so far.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Takes selectionLock for the read, the same lock under which beginPendingEdit() sets the flag.
bool editPending (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock selection (processor.selectionLock);
    return processor.patternBufferDirty;
}

/** A pending edit as the editing code leaves one: the flag and the baseline. */
void beginPendingEdit (VexlaAudioProcessor& processor)
{
    // One lock spans both assignments, so that code holding the lock cannot see the flag set
    // without its baseline.
    const juce::ScopedLock selection (processor.selectionLock);
    processor.patternBufferDirty = true;
    // The baseline is a copy of the song as it is now. A test that wants its change to be part of
    // the pending edit's baseline calls changeSong() first.
    processor.dirtyProjectBaseline = *processor.editEngine.getSong();
}

// Builds sections named "Part 1", "Part 2" and so on, each with one pattern that hits on steps 1,
// 5, 9 and 13 of 16. The count is not checked, which lets a test build a song of 33 sections that
// a project file may not hold.
SongMode::SectionedProject songWithSections (int count)
{
    SongMode::SectionedProject song;
    for (int i = 0; i < count; ++i)
    {
        SongMode::Section section;
        section.name = "Part " + juce::String (i + 1);
        Vexla::PatternData pattern;
        pattern.name = "Groove";
        pattern.instruments[Vexla::Instrument (0)] = "x...x...x...x...";
        section.sequence.push_back (pattern);
        song.sections.push_back (section);
    }
    return song;
}

// Changes a copy and installs it with setProject(), never the song in place, so the editor sees a
// newly installed song as it would after a real edit.
void changeSong (VexlaAudioProcessor& processor, const std::function<void (SongMode::SectionedProject&)>& change)
{
    auto song = *processor.editEngine.getSong();
    change (song);
    processor.editEngine.setProject (song);
}

// Gives a complete project file with an empty description. The one-line layout matters: tests
// damage the text by replacing exact pieces such as "version": 2 with its single space, and a
// replacement that finds nothing would leave the file valid.
juce::String projectFileText (const juce::String& id, const juce::String& name, const juce::var& song)
{
    return trovik::json::toText (ProjectFiles::buildProjectEnvelope (id, name, "", song), trovik::json::Layout::oneLine);
}

juce::var portableSong (const SongMode::SectionedProject& song)
{
    return SongMode::projectToPortableVar (song);
}

/** A processor and its editor, sized as the window, with a project library. */
struct ProjectEditor
{
    // The order of the members matters. The editor is built on the processor and the two
    // references are taken from the editor, and destruction in reverse order ends the editor
    // before the processor it uses.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor{vexla::test::returningUser (processor)};
    ProjectLibraryOverlay& library;
    VexlaAudioProcessorEditor::ProjectDirtyOverlay& dialog;

    ProjectEditor() : library (Access::library (editor)), dialog (Access::dirtyDialog (editor))
    {
        // A file left over from an earlier run would appear in the library's list and could raise
        // an overwrite question that the test does not expect.
        projects().deleteRecursively();
        editor.setSize (960, 518);
        processor.editEngine.setProject (songWithSections (1));
        // Has to follow setProject(), or the one-section song would itself count as an unsaved
        // change and each test would start dirty.
        Access::markSaved (editor);
    }

    // Every test of the process shares one HOME: the projects saved here must not outlive the test.
    ~ProjectEditor() { projects().deleteRecursively(); }

    juce::String status() { return Access::status (editor).getText(); }
    juce::Colour statusColour() { return Access::status (editor).findColour (juce::Label::textColourId); }
    juce::String libraryStatus() { return LibraryAccess::status (library).getText(); }
    bool libraryStatusIsRed() { return LibraryAccess::status (library).findColour (juce::Label::textColourId) == theme::readableRed(); }
};

// Saves through the library's own button, so the trimming of both fields is covered too: "  Beat "
// becomes the name "Beat" and the file Beat.json. The second save of the same name must stop at a
// question and leave the file untouched until it is answered.
TEST (EditorProjects, SavingANewProjectWritesOneLineAndOverwritingKeepsItsIdentifier)
{
    ProjectEditor p;
    Access::showLibrary (p.editor);
    LibraryAccess::nameField (p.library).setText ("  Beat ");
    LibraryAccess::descriptionField (p.library).setText (" first  ");
    LibraryAccess::button (p.library, "Save").triggerClick();
    settle();

    const auto file = projects().getChildFile ("Beat.json");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // Pins the order of the first keys and the spacing as text, which a parsed comparison would
    // not notice.
    EXPECT_TRUE (text.startsWith (R"({"format": "trovik-plugin-project", "version": 2, "projectId": ")")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("}"));

    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (text, json).wasOk());
    juce::StringArray keys;
    // The properties of a JUCE object keep the order in which they were parsed, so the joined
    // string checks the order of the keys as well as their presence.
    for (const auto& property : json.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "format,version,projectId,plugin,name,description,savedAt,project");
    EXPECT_EQ (json["name"].toString(), "Beat");
    EXPECT_EQ (json["description"].toString(), "first");
    // Two vars that hold objects are equal only when they hold the same object, so both sides are
    // written out as text and compared that way.
    EXPECT_EQ (trovik::json::toText (json["project"], trovik::json::Layout::oneLine),
               trovik::json::toText (songToVar (p.processor.editEngine), trovik::json::Layout::oneLine));
    const auto id = json["projectId"].toString();
    EXPECT_TRUE (ProjectFiles::isValidProjectId (id));

    EXPECT_EQ (p.status(), "Status: Project saved - Beat");
    EXPECT_EQ (p.statusColour(), theme::readableGreen());
    EXPECT_EQ (p.libraryStatus(), "Saved: Beat");
    EXPECT_EQ (Access::currentFile (p.editor), file);
    EXPECT_EQ (LibraryAccess::selectedIndex (p.library), 0);
    EXPECT_FALSE (Access::isDirty (p.editor));

    // The same name again is the open project: it asks, then overwrites.
    LibraryAccess::button (p.library, "Save").triggerClick();
    settle();
    ASSERT_TRUE (LibraryAccess::confirming (p.library));
    EXPECT_EQ (LibraryAccess::confirmMessage (p.library).getText(), "Overwrite existing project \"Beat\"?");
    // The file is compared between the question and the answer: asking alone must not write.
    EXPECT_EQ (file.loadFileAsString(), text);
    LibraryAccess::button (p.library, "Overwrite").triggerClick();
    settle();

    EXPECT_EQ (p.status(), "Status: Project overwritten - Beat");
    EXPECT_EQ (p.libraryStatus(), "Overwritten: Beat");
    // The identifier stands for the project across overwrites, so the second save takes it from
    // the file rather than making a new one.
    EXPECT_EQ (ProjectFiles::readJson (file)["projectId"].toString(), id);
    // Directories and files of any name are counted, so a temporary file left beside the project
    // would be noticed too.
    EXPECT_EQ (projects().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// Each case prepares a target, starts a pending edit, tries to write and then checks that the
// target is as it was. The returned message and the status text are listed separately because
// their wording differs, as in "Project name required." with a full stop and "Status: Project name
// required" without one.
TEST (EditorProjects, RefusedWritesReturnTheirMessageAndLeaveTheFileAlone)
{
    struct Case
    {
        const char* what;
        std::function<juce::File (ProjectEditor&)> prepare; ///< returns the target
        juce::String name;
        bool overwrite;
        juce::String returned, status;
        // True when the editor's status is expected in peach, false when it is expected in red.
        bool peach;
    };
    // Saving through the editor makes the file the open project, so a later change or deletion on
    // disk can be told from what was saved. The check is an EXPECT because gtest's ASSERT macros
    // need a function that returns void, and this one returns the file.
    const auto saveOpenProject = [] (ProjectEditor& p)
    {
        const auto file = projects().getChildFile ("Open.json");
        EXPECT_EQ (Access::write (p.editor, "Open", "", file, false), "");
        return file;
    };
    const Case cases[] = {
        {"blank name", [] (ProjectEditor&)
         { return projects().getChildFile ("x.json"); },
         " \t ", false, "Project name required.", "Status: Project name required", true},
        {"changed outside", [&] (ProjectEditor& p)
         {
             auto file = saveOpenProject (p);
             file.replaceWithText ("{\"edited\": true}");
             return file;
         },
         "Open", true, "Project changed outside Vexla. Reload it before saving.", "Status: Project changed outside Vexla", true},
        {"deleted outside", [&] (ProjectEditor& p)
         {
             auto file = saveOpenProject (p);
             file.deleteFile();
             return file;
         },
         "Open", true, "Project was deleted outside Vexla. Reload or save with a new name.", "Status: Project was deleted outside Vexla", true},
        {"exists", [] (ProjectEditor&)
         {
             // The fixture has removed the projects folder, so it must be created before a file
             // can be put there. The contents are no project at all, and the refusal must come
             // even so.
             auto file = projects().getChildFile ("Taken.json");
             projects().createDirectory();
             file.replaceWithText ("foreign");
             return file;
         },
         "Taken", false, "Project already exists.", "Status: Project already exists", true},
        {"33 sections", [] (ProjectEditor& p)
         {
             // One section more than the 32 that the message allows. This case fails on the song
             // and not on its target, which is why its status is red and its pending edit
             // survives.
             p.processor.editEngine.setProject (songWithSections (33));
             return projects().getChildFile ("Long.json");
         },
         "Long", false, "Current project is invalid: Portable Vexla projects require 1 to 32 sections", "Status: Current project is invalid", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectEditor p;
        // Preparation comes before the snapshot and before the pending edit begins. Two of the
        // cases save a project while preparing, and a successful save would end an edit begun
        // earlier.
        const auto target = c.prepare (p);
        const bool existed = target.existsAsFile();
        // A missing file reads as an empty string, so the comparison below also holds for the
        // cases without a target; the existence check tells missing from empty.
        const auto before = target.loadFileAsString();
        beginPendingEdit (p.processor);

        EXPECT_EQ (Access::write (p.editor, c.name, "", target, c.overwrite), c.returned);
        EXPECT_EQ (p.status(), c.status);
        EXPECT_EQ (p.statusColour(), c.peach ? theme::readablePeach() : theme::readableRed());
        // The library shows the same text without its prefix: "Status: Project already exists"
        // becomes "Project already exists".
        EXPECT_EQ (p.libraryStatus(), c.status.fromFirstOccurrenceOf ("Status: ", false, false));
        // The library's line is red in all five cases, even where the editor's own status is
        // peach.
        EXPECT_TRUE (p.libraryStatusIsRed());
        EXPECT_EQ (target.existsAsFile(), existed);
        EXPECT_EQ (target.loadFileAsString(), before);
        // Only a refusal after the checks of the target ends the pending edit.
        EXPECT_EQ (editPending (p.processor), c.returned.startsWith ("Project name") || c.returned.startsWith ("Project was") || c.returned.startsWith ("Project changed") || c.returned.startsWith ("Project already"));
    }
}

// Beat.json is the open project and has been edited on disk, so writing to it again would be
// refused. Writing beat.json succeeds, which shows that the check for outside changes was not
// applied to a path that differs in case.
TEST (EditorProjects, TheOpenProjectIsOnlyTheSamePathInTheSameCase)
{
    ProjectEditor p;
    const auto open = projects().getChildFile ("Beat.json");
    ASSERT_EQ (Access::write (p.editor, "Beat", "", open, false), "");
    open.replaceWithText ("{\"edited\": true}");

    // This relies on a file system that tells upper from lower case. Elsewhere both names would
    // lead to one file.
    const auto other = projects().getChildFile ("beat.json");
    EXPECT_EQ (Access::write (p.editor, "beat", "", other, false), "");
    EXPECT_EQ (Access::currentFile (p.editor), other);
    EXPECT_EQ (open.loadFileAsString(), "{\"edited\": true}");
}

// The edit's changes are already in the engine's song, so ending the edit drops the flag and the
// baseline and loses nothing: the section name "Edited" must reach the file.
TEST (EditorProjects, SavingWithAPendingEditEndsItAndKeepsItsChanges)
{
    ProjectEditor p;
    changeSong (p.processor, [] (auto& song)
                { song.sections[0].name = "Edited"; });
    beginPendingEdit (p.processor);
    EXPECT_EQ (Access::write (p.editor, "Song", "", projects().getChildFile ("Song.json"), false), "");
    EXPECT_FALSE (editPending (p.processor));
    EXPECT_FALSE (p.processor.dirtyProjectBaseline.has_value());
    EXPECT_EQ (ProjectFiles::readJson (projects().getChildFile ("Song.json"))["project"]["sections"][0]["name"].toString(), "Edited");
    EXPECT_FALSE (Access::isDirty (p.editor));
}

// An overwrite reads the identifier from the file being replaced. It is kept when the envelope has
// the right format, version and plugin and the identifier is well formed; otherwise the project
// gets a new one.
TEST (EditorProjects, OverwritingKeepsOnlyAValidIdentifierOfThisPlugin)
{
    // Upper case with a space on either side. The identifier must come back trimmed but with its
    // letters unchanged, which tells a kept identifier from a new one, since new ones are lower
    // case.
    const juce::String upper (" 0F8FAD5B-D9CB-469F-A165-70867728950E ");
    // Writes just the header keys, without name or song, because an identifier is to be kept even
    // when the old file is not a loadable project.
    const auto envelope = [] (const juce::String& id, const juce::String& extra)
    {
        return R"({"format": "trovik-plugin-project", "version": 2, "projectId": ")" + id + R"(", "plugin": "Vexla")" + extra + "}";
    };
    // Each pair holds the old contents and the identifier to keep, empty when a new one is
    // expected. The second entry first gets two plugin keys, and the replacement then removes the
    // Vexla one, leaving "Other". The fourth is a proper identifier wrapped in braces, a form that
    // is not accepted.
    const std::pair<juce::String, juce::String> cases[] = {
        {envelope (upper, {}), upper.trim()},
        {envelope (upper, ", \"plugin\": \"Other\"").replace ("\"plugin\": \"Vexla\", ", ""), {}},
        {envelope (upper, {}).replace ("\"version\": 2", "\"version\": 3"), {}},
        {envelope ("{0f8fad5b-d9cb-469f-a165-70867728950e}", {}), {}},
        {"not json", {}},
    };
    for (const auto& [contents, kept] : cases)
    {
        SCOPED_TRACE (contents);
        ProjectEditor p;
        projects().createDirectory();
        const auto file = projects().getChildFile ("Old.json");
        file.replaceWithText (contents);
        // The file is not the open project, so it may be overwritten although the editor never
        // wrote it.
        ASSERT_EQ (Access::write (p.editor, "Old", "", file, true), "");
        const auto id = ProjectFiles::readJson (file)["projectId"].toString();
        if (kept.isNotEmpty())
        {
            EXPECT_EQ (id, kept);
        }
        else
        {
            // A new identifier has to be valid, in lower case and unlike the old one even when
            // letter case is ignored.
            EXPECT_TRUE (ProjectFiles::isValidProjectId (id));
            EXPECT_EQ (id, id.toLowerCase());
            EXPECT_NE (id, upper.trim().toLowerCase());
        }
    }
}

// Each text breaks one thing in an otherwise good project. A refusal must name that thing and
// leave the song, the open project and the unsaved change as they were.
TEST (EditorProjects, RefusedLoadsNameTheirReasonAndChangeNothing)
{
    const auto song = portableSong (songWithSections (2));
    const auto good = projectFileText ("0f8fad5b-d9cb-469f-a165-70867728950e", "Two", song);
    // Builds a new envelope on each call, so a member removed for one case is present again in the
    // next.
    const auto without = [&] (const char* member)
    {
        auto json = ProjectFiles::buildProjectEnvelope ("0f8fad5b-d9cb-469f-a165-70867728950e", "Two", "", song);
        json.getDynamicObject()->removeProperty (member);
        return trovik::json::toText (json, trovik::json::Layout::oneLine);
    };
    // The first three have no readable object. Version 2.0 and version "2" are both refused, so
    // the version must be a whole number and not merely look equal to 2. In the last case the real
    // array is renamed to "x", which leaves valid JSON whose list of sections is empty.
    const std::pair<juce::String, const char*> cases[] = {
        {"", "Status: Could not read project file"},
        {"[1]", "Status: Invalid project file"},
        {"{broken", "Status: Invalid project file"},
        {good.replace ("trovik-plugin-project", "other"), "Status: Not an TROVIK project"},
        {good.replace ("\"version\": 2", "\"version\": 2.0"), "Status: Unsupported project version"},
        {good.replace ("\"version\": 2", "\"version\": \"2\""), "Status: Unsupported project version"},
        {good.replace ("\"plugin\": \"Vexla\"", "\"plugin\": \"Other\""), "Status: Project belongs to another plugin"},
        {good.replace ("0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5bd9cb469fa16570867728950e"), "Status: Project ID is missing or invalid"},
        {good.replace ("\"name\": \"Two\"", "\"name\": \"  \""), "Status: Project name is missing"},
        {without ("description"), "Status: Project description is invalid"},
        {without ("savedAt"), "Status: Project timestamp is missing"},
        {without ("project"), "Status: Project data is missing"},
        {good.replace ("\"sections\": [", "\"sections\": [], \"x\": ["), "Status: Project data is invalid"},
    };

    for (const auto& [contents, status] : cases)
    {
        SCOPED_TRACE (status);
        ProjectEditor p;
        changeSong (p.processor, [] (auto& s)
                    { s.sections[0].name = "Unsaved"; });
        // An unchanged counter after the refusal shows that nothing was installed, not even a song
        // equal to the old one.
        const auto counter = p.processor.editEngine.changeCounter.load();
        // Lies outside the projects folder, which load() accepts: the file need not be one of the
        // library's.
        const auto file = juce::File::createTempFile (".json");
        file.replaceWithText (contents);

        EXPECT_FALSE (Access::load (p.editor, file));
        EXPECT_EQ (p.status(), status);
        EXPECT_EQ (p.statusColour(), theme::readableRed());
        // Cuts off the eight characters of "Status: ".
        EXPECT_EQ (p.libraryStatus(), juce::String (status).substring (8));
        EXPECT_EQ (p.processor.editEngine.changeCounter.load(), counter);
        // An empty File is how the editor says that no project is open.
        EXPECT_EQ (Access::currentFile (p.editor), juce::File());
        EXPECT_TRUE (Access::isDirty (p.editor));
        file.deleteFile();
    }
}

// Starts from the hardest state: an unsaved change, a pending edit, and entries on both history
// stacks. Undo entries from the old song must not survive into the loaded one.
TEST (EditorProjects, AGoodLoadEndsThePendingEditAndBecomesTheSavedProject)
{
    ProjectEditor p;
    const auto file = juce::File::createTempFile (".json");
    // The timestamp is turned into text that is no date and the project still loads, so it has to
    // be there but is not parsed strictly. The name keeps its outer spaces too, as the status and
    // the current name below show.
    file.replaceWithText (projectFileText ("0f8fad5b-d9cb-469f-a165-70867728950e", " Two ", portableSong (songWithSections (2)))
                              .replace ("\"savedAt\": \"", "\"savedAt\": \"whenever"));

    changeSong (p.processor, [] (auto& s)
                { s.sections[0].name = "Unsaved"; });
    beginPendingEdit (p.processor);
    Access::leaveHistoryToUndoAndRedo (p.editor);

    ASSERT_TRUE (Access::load (p.editor, file));
    EXPECT_TRUE (Access::historyEmpty (p.editor));
    EXPECT_EQ (p.status(), "Status: Project loaded -  Two ");
    EXPECT_EQ (p.statusColour(), theme::readableGreen());
    EXPECT_EQ (Access::currentFile (p.editor), file);
    EXPECT_EQ (Access::currentName (p.editor), " Two ");
    EXPECT_EQ (p.processor.editEngine.getSectionCount(), 2);
    EXPECT_FALSE (editPending (p.processor));
    EXPECT_FALSE (Access::hasEditorBaseline (p.editor));
    EXPECT_FALSE (Access::isDirty (p.editor));
    EXPECT_EQ (Access::seenRestoreCounter (p.editor), p.processor.stateRestoreCounter.load());

    // Saved over its own file, the project keeps its identifier.
    EXPECT_EQ (Access::write (p.editor, "Two", "", file, true), "");
    EXPECT_EQ (ProjectFiles::readJson (file)["projectId"].toString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    file.deleteFile();
}

// First shows that a pending edit alone makes the project dirty, then that a difference in the
// song counts when it would change the project file.
TEST (EditorProjects, DirtyMeansAPendingEditOrADifferenceAProjectFileWouldHold)
{
    ProjectEditor p;
    EXPECT_FALSE (Access::isDirty (p.editor));

    beginPendingEdit (p.processor);
    EXPECT_TRUE (Access::isDirty (p.editor)) << "pending, although the song is the saved one";
    {
        // The flag alone makes the project dirty, so it has to be cleared before the comparisons
        // of songs below can mean anything.
        const juce::ScopedLock selection (p.processor.selectionLock);
        p.processor.patternBufferDirty = false;
    }

    struct Case
    {
        const char* what;
        std::function<void (SongMode::SectionedProject&)> change;
        bool dirty;
    };
    // Humanize is compared in whole percent. With 0.501 marked as saved, 0.504 is still 50 percent
    // and clean, while 0.52 is dirty. The members in the second case are not part of what the
    // comparison looks at, so changing them all together leaves the project clean.
    const Case cases[] = {
        {"humanize in the same whole percent", [] (auto& s)
         { s.sections[0].humanize = 0.504f; },
         false},
        {"category, tags, layers, mappings, clocks", [] (auto& s)
         {
             auto& pattern = s.sections[0].sequence[0];
             pattern.section = "Other";
             pattern.tags = {"tag"};
             pattern.noteLayers[Vexla::Instrument (0)] = {36, 37};
             pattern.noteMappings[Vexla::Instrument (0)] = 40;
             pattern.clockDivisions[Vexla::Instrument (0)] = 3;
         },
         false},
        {"a step", [] (auto& s)
         { s.sections[0].sequence[0].instruments[Vexla::Instrument (1)] = "....x..........."; },
         true},
        {"the playback mode", [] (auto& s)
         { s.sectionPlaybackMode = SongMode::advanceSectionsMode; },
         true},
        {"humanize by a percent", [] (auto& s)
         { s.sections[0].humanize = 0.52f; },
         true},
    };
    changeSong (p.processor, [] (auto& s)
                { s.sections[0].humanize = 0.501f; });
    // Makes the song with humanize at 0.501 the one that the cases are compared with.
    Access::markSaved (p.editor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A copy, taken while the song is still the saved one. Putting it back after each case
        // gives the next case a clean start and shows that undoing a change by hand makes the
        // project clean again.
        const auto saved = *p.processor.editEngine.getSong();
        changeSong (p.processor, c.change);
        EXPECT_EQ (Access::isDirty (p.editor), c.dirty);
        p.processor.editEngine.setProject (saved);
        EXPECT_FALSE (Access::isDirty (p.editor)) << "changed back";
    }
}

// Covers the two savings in the dirty check: the comparison is skipped while the song has not
// changed, and a refresh from the timer's side waits until 500 ms have passed since the last one.
TEST (EditorProjects, TheDirtyTestComparesOnlyAfterTheSongChangedAndAtMostEvery500Ms)
{
    ProjectEditor p;
    // A cached answer stands while the change counter does.
    Access::savedStateMatches (p.editor) = false;
    // The song is in fact the saved one. The planted false is believed because the change counter
    // has not moved, which proves that no comparison was made.
    EXPECT_TRUE (Access::isDirty (p.editor));
    Access::savedStateMatches (p.editor) = true;

    const auto open = projects().getChildFile ("Open.json");
    ASSERT_EQ (Access::write (p.editor, "Open", "", open, false), "");
    Access::showLibrary (p.editor);
    // The change is real, but the last check was made moments ago, so the refresh that follows
    // must leave the cached state and the row's mark alone.
    changeSong (p.processor, [] (auto& s)
                { s.sections[0].name = "Changed"; });

    Access::refreshDirty (p.editor);
    EXPECT_FALSE (Access::cachedDirty (p.editor)) << "checked less than 500 ms ago";
    EXPECT_FALSE (LibraryAccess::mark (p.library, 0).isVisible());

    // Moves the last check back by the full interval, which makes the next refresh due without any
    // waiting.
    Access::lastDirtyCheck (p.editor) -= 500;
    Access::refreshDirty (p.editor);
    EXPECT_TRUE (Access::cachedDirty (p.editor));
    EXPECT_TRUE (LibraryAccess::mark (p.library, 0).isVisible());

    // Without a library the state is kept all the same.
    Access::removeLibrary (p.editor);
    // The fixture's library reference is dead from here on, so what follows goes through the
    // editor only.
    Access::markSaved (p.editor);
    changeSong (p.processor, [] (auto& s)
                { s.sections[0].name = "Again"; });
    // Zero puts the last check at the start of the millisecond counter, long enough ago for the
    // refresh to be due.
    Access::lastDirtyCheck (p.editor) = 0;
    Access::refreshDirty (p.editor);
    EXPECT_TRUE (Access::cachedDirty (p.editor));
}

// Names are matched without regard to case, so "BEAT" finds the project stored as "Beat". The
// question shows the stored name, and the overwrite changes the name inside the file while the
// file stays Beat.json.
TEST (EditorProjects, SavingUnderASavedProjectsNameInOtherCaseAsksAndKeepsItsFileName)
{
    ProjectEditor p;
    projects().createDirectory();
    const auto file = projects().getChildFile ("Beat.json");
    // Written straight to disk, so it is a project in the folder but not the open one.
    file.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Beat", portableSong (songWithSections (1))));
    Access::showLibrary (p.editor);

    Access::saveAs (p.editor, "BEAT", "loud");
    ASSERT_TRUE (LibraryAccess::confirming (p.library));
    EXPECT_EQ (LibraryAccess::confirmMessage (p.library).getText(), "Overwrite existing project \"Beat\"?");
    // Return answers the question like the Overwrite button. Calling keyPressed() directly runs
    // the answer at once, so no settle() is needed.
    EXPECT_TRUE (p.library.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    EXPECT_EQ (ProjectFiles::readJson (file)["name"].toString(), "BEAT");
    EXPECT_EQ (ProjectFiles::listProjectFiles (projects()).size(), 1u);
    EXPECT_EQ (p.status(), "Status: Project overwritten - BEAT");
}

// A name typed by the user must not lead out of the projects folder or make a file that the system
// refuses. Characters that cannot be used are dropped, so "../Escape" becomes Escape.json and "
// ~/x " becomes ~x.json.
TEST (EditorProjects, ANameBecomesAFileDirectlyInTheProjectsFolder)
{
    // Ninety characters of three UTF-8 bytes make 270 bytes, more than the 255 that a Linux file
    // name may have. The expected 76 characters take 228 bytes, or 233 with ".json", and cutting
    // between characters keeps the text valid.
    const auto longCjk = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 90);
    const std::pair<juce::String, juce::String> saved[] = {{"Beat 1.2", "Beat 1.2.json"},
                                                           {"~", "~.json"},
                                                           {" ~/x ", "~x.json"},
                                                           {"../Escape", "Escape.json"},
                                                           {longCjk, longCjk.substring (0, 76) + ".json"}};
    for (const auto& [name, fileName] : saved)
    {
        SCOPED_TRACE (name);
        ProjectEditor p;
        Access::saveAs (p.editor, name, "");
        // JUCE's getChildFile() takes a path that starts with a tilde as an absolute one, so
        // "~.json" would be looked for outside the projects folder.
        const auto file = trovik::files::directChild (projects(), fileName);
        ASSERT_TRUE (file.existsAsFile());
        // Just the file name is cleaned and shortened; the name stored inside keeps all its
        // characters apart from the outer spaces.
        EXPECT_EQ (ProjectFiles::readJson (file)["name"].toString(), juce::String (name).trim());
        EXPECT_EQ (ProjectFiles::listProjectFiles (projects()).size(), 1u);
        projects().deleteRecursively();
    }

    // Nothing usable for a file name remains of these, so they are treated like a blank name.
    for (const auto* name : {"???", ".", "..", " . "})
    {
        SCOPED_TRACE (name);
        ProjectEditor p;
        Access::saveAs (p.editor, name, "");
        EXPECT_EQ (p.status(), "Status: Project name required");
        EXPECT_EQ (p.statusColour(), theme::readablePeach());
        EXPECT_EQ (p.libraryStatus(), "Project name required");
        EXPECT_TRUE (p.libraryStatusIsRed());
        // The refusal comes before the folder is created, so a refused name leaves no trace on
        // disk.
        EXPECT_FALSE (projects().exists());
    }
}

// Two projects may share a long beginning or differ only after a dot. Cutting at the last dot
// would turn both names of the first pair into "Song v1", and the second pair differs first at
// character 133 of 135, so a cut before that would make them one.
TEST (EditorProjects, NamesDifferingAnywhereAreTwoProjectsAndTheQuestionNamesTheOneReplaced)
{
    ProjectEditor p;
    Access::showLibrary (p.editor);
    const auto longStart = juce::String::repeatedString ("a", 130);
    const std::pair<juce::String, juce::String> twoNames[] = {{"Song v1.2", "Song v1.3"}, {longStart + " v1.2", longStart + " v2.2"}};
    for (const auto& [first, second] : twoNames)
    {
        SCOPED_TRACE (second);
        Access::saveAs (p.editor, first, "");
        Access::saveAs (p.editor, second, "");
        EXPECT_FALSE (LibraryAccess::confirming (p.library));
        EXPECT_EQ (p.status(), "Status: Project saved - " + second);
        EXPECT_EQ (ProjectFiles::readProjectName (projects().getChildFile (first + ".json")), first);
        EXPECT_EQ (ProjectFiles::readProjectName (projects().getChildFile (second + ".json")), second);
    }

    // A project saved before under a shortened file name keeps loading and is found by its name.
    const auto older = projects().getChildFile ("Song v2.json");
    // The name inside is "Song v2.0" but the file is Song v2.json, so the project can be found
    // only by reading its name, not by working out a file name.
    older.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Song v2.0", portableSong (songWithSections (2))));
    Access::saveAs (p.editor, "Song v2.0", "");
    ASSERT_TRUE (LibraryAccess::confirming (p.library));
    EXPECT_EQ (LibraryAccess::confirmMessage (p.library).getText(), "Overwrite existing project \"Song v2.0\"?");
    LibraryAccess::button (p.library, "Overwrite").triggerClick();
    settle();
    // Four files from the two pairs and the older one. A sixth would mean that the overwrite had
    // made a Song v2.0.json beside the file it was meant to replace.
    EXPECT_EQ (ProjectFiles::listProjectFiles (projects()).size(), 5u);
    EXPECT_TRUE (Access::load (p.editor, older));

    // "Song:v2" has the legal file name of "Songv2", another project: the question names that one.
    Access::saveAs (p.editor, "Songv2", "");
    Access::saveAs (p.editor, "Song:v2", "");
    ASSERT_TRUE (LibraryAccess::confirming (p.library));
    EXPECT_EQ (LibraryAccess::confirmMessage (p.library).getText(), "Overwrite existing project \"Songv2\"?");
}

// The library closes after a load that worked and stays open after one that failed, with the
// reason on its line so that another project can be picked.
TEST (EditorProjects, LoadingWithoutChangesClosesTheLibraryAndAFailedLoadKeepsItOpen)
{
    ProjectEditor p;
    projects().createDirectory();
    const auto good = projects().getChildFile ("Good.json");
    good.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Good", portableSong (songWithSections (3))));
    const auto bad = projects().getChildFile ("Bad.json");
    bad.replaceWithText ("{}");

    Access::showLibrary (p.editor);
    Access::loadFromLibrary (p.editor, bad);
    EXPECT_TRUE (p.library.isVisible());
    EXPECT_EQ (p.libraryStatus(), "Not an TROVIK project");

    Access::loadFromLibrary (p.editor, good);
    EXPECT_FALSE (p.library.isVisible());
    EXPECT_EQ (p.processor.editEngine.getSectionCount(), 3);

    // With changes and no dialog to ask, nothing is loaded.
    Access::removeDirtyDialog (p.editor);
    changeSong (p.processor, [] (auto& s)
                { s.sections[0].name = "Changed"; });
    Access::showLibrary (p.editor);
    Access::loadFromLibrary (p.editor, good);
    EXPECT_EQ (p.status(), "Status: Save or discard the project first");
    EXPECT_EQ (p.statusColour(), theme::readablePeach());
    // The message stays for 2500 ms. The tolerance of 50 ms covers the time between setting the
    // status and reading the clock here.
    EXPECT_NEAR ((double)(Access::statusExpiry (p.editor) - juce::Time::getMillisecondCounter()), 2500.0, 50.0);
    EXPECT_EQ (p.processor.editEngine.getSong()->sections[0].name, "Changed");
}

/** A library shown over a changed song, with a saved project to load. */
struct ChangedSongWithAProjectToLoad : ProjectEditor
{
    juce::File toLoad = projects().getChildFile ("Next.json");

    // The base fixture has already made a clean one-section song. Given a name, that song is saved
    // first and becomes the open project; without one there is no file to save into. The
    // constructor ends with the question about unsaved changes already on screen.
    explicit ChangedSongWithAProjectToLoad (const juce::String& openProject = {})
    {
        if (openProject.isNotEmpty())
        {
            EXPECT_EQ (Access::write (editor, openProject, "Its words", projects().getChildFile (openProject + ".json"), false), "");
        }
        // When no project was saved above, the folder does not exist yet and the next file could
        // not be written.
        projects().createDirectory();
        toLoad.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Next", portableSong (songWithSections (4))));
        // Comes after the save, so the change is unsaved with respect to the open project as well.
        changeSong (processor, [] (auto& s)
                    { s.sections[0].name = "Changed"; });
        Access::showLibrary (editor);
        // Goes through the check for unsaved changes, which opens the dialog and loads nothing
        // yet.
        Access::loadFromLibrary (editor, toLoad);
    }

    // Clicks and then runs the message loop, so the result can be checked as soon as this returns.
    void click (juce::Button& button)
    {
        button.triggerClick();
        settle();
    }
};

// The dialog depends on whether a project is open. Without one it offers no saving in place and
// suggests "Untitled Project"; with "Beat" open it names that project, suggests "Beat Copy" and
// takes over its description.
TEST (EditorProjects, WithUnsavedChangesALoadAsksFirst)
{
    {
        ChangedSongWithAProjectToLoad p;
        ASSERT_TRUE (p.dialog.isVisible());
        EXPECT_EQ (p.dialog.title, "Unsaved Project");
        EXPECT_FALSE (p.dialog.canSaveInPlace);
        EXPECT_EQ (p.dialog.messageLabel.getText(), "Save this unsaved project before loading another project?");
        EXPECT_EQ (p.dialog.defaultName, "Untitled Project");
        // Mode 0 is the choice between the buttons. Mode 1, entered through saveAsButton, is the
        // form for the name of a copy.
        EXPECT_EQ (p.dialog.mode, 0);
        EXPECT_TRUE (p.library.isVisible());
        EXPECT_EQ (p.processor.editEngine.getSectionCount(), 1) << "nothing loaded yet";
    }
    {
        ChangedSongWithAProjectToLoad p ("Beat");
        EXPECT_TRUE (p.dialog.canSaveInPlace);
        EXPECT_EQ (p.dialog.messageLabel.getText(), "Save changes to \"Beat\" before loading another project?");
        EXPECT_EQ (p.dialog.defaultName, "Beat Copy");
        EXPECT_EQ (p.dialog.defaultDescription, "Its words");

        // Save & Load writes the open project, then loads and closes the library.
        p.click (p.dialog.saveAndLoadButton);
        EXPECT_FALSE (p.dialog.isVisible());
        EXPECT_FALSE (p.library.isVisible());
        // The changed name must be in Beat.json, which shows that the song was saved before the
        // load replaced it.
        EXPECT_EQ (ProjectFiles::readJson (projects().getChildFile ("Beat.json"))["project"]["sections"][0]["name"].toString(), "Changed");
        EXPECT_EQ (Access::currentFile (p.editor), p.toLoad);
        EXPECT_EQ (p.processor.editEngine.getSectionCount(), 4);
    }
}

// A copy never overwrites from this dialog. After a refusal the form stays open with its error and
// nothing is loaded, so another name can be tried until one works.
TEST (EditorProjects, SaveCopyAndLoadRefusesAFileInTheWayAndKeepsTheForm)
{
    ChangedSongWithAProjectToLoad p;
    projects().getChildFile ("Taken.json").replaceWithText ("taken");
    p.click (p.dialog.saveAsButton);
    ASSERT_EQ (p.dialog.mode, 1);
    EXPECT_EQ (p.dialog.nameEditor.getText(), "Untitled Project");

    p.dialog.nameEditor.setText ("Taken");
    p.click (p.dialog.saveCopyAndLoadButton);
    EXPECT_TRUE (p.dialog.isVisible());
    EXPECT_EQ (p.dialog.errorLabel.getText(), "Project already exists.");
    EXPECT_EQ (projects().getChildFile ("Taken.json").loadFileAsString(), "taken");
    EXPECT_EQ (p.processor.editEngine.getSong()->sections[0].name, "Changed");

    // Neither name leaves anything to make a file name of, so both get the error for a blank name.
    for (const auto* name : {"..", "???"})
    {
        p.dialog.nameEditor.setText (name);
        p.click (p.dialog.saveCopyAndLoadButton);
        EXPECT_EQ (p.dialog.errorLabel.getText(), "Project name required.") << name;
    }

    // The trimmed name is free, so this one attempt does all three steps: it writes Kept.json,
    // closes the dialog and loads the project chosen at first.
    p.dialog.nameEditor.setText (" Kept ");
    p.click (p.dialog.saveCopyAndLoadButton);
    EXPECT_FALSE (p.dialog.isVisible());
    EXPECT_EQ (ProjectFiles::readJson (projects().getChildFile ("Kept.json"))["name"].toString(), "Kept");
    EXPECT_EQ (Access::currentFile (p.editor), p.toLoad);
}

// A refused write also puts its message on the library's line behind the dialog. Once the question
// is cancelled that message no longer applies and must be gone.
TEST (EditorProjects, CancelAfterARefusedSaveLeavesTheLibraryWithoutItsMessage)
{
    for (const bool saveInPlace : {false, true})
    {
        SCOPED_TRACE (saveInPlace ? "Save & Load of a project changed outside" : "Save Copy & Load over a file in the way");
        ChangedSongWithAProjectToLoad p (saveInPlace ? "Beat" : "");
        if (saveInPlace)
        {
            // The open project's file no longer holds what the editor wrote, so saving in place is
            // refused.
            projects().getChildFile ("Beat.json").replaceWithText ("changed elsewhere");
            p.click (p.dialog.saveAndLoadButton);
        }
        else
        {
            projects().getChildFile ("Taken.json").replaceWithText ("taken");
            p.click (p.dialog.saveAsButton);
            p.dialog.nameEditor.setText ("Taken");
            p.click (p.dialog.saveCopyAndLoadButton);
        }
        ASSERT_TRUE (p.dialog.isVisible());
        EXPECT_NE (p.dialog.errorLabel.getText(), "");

        p.click (p.dialog.cancelButton);
        EXPECT_FALSE (p.dialog.isVisible());
        EXPECT_TRUE (p.library.isVisible());
        EXPECT_EQ (p.libraryStatus(), "");
    }
}

// Discarding gives up the changes only if the new project can take their place. The file is
// checked before the song is replaced, so a bad one leaves both the song and its unsaved state.
TEST (EditorProjects, DiscardAndLoadOfABadFileKeepsTheSongAndTheLibrary)
{
    ChangedSongWithAProjectToLoad p;
    // Replaced while the question is already open, so the answer must read the file as it is then.
    p.toLoad.replaceWithText ("{\"format\": \"other\"}");
    p.click (p.dialog.discardAndLoadButton);
    EXPECT_FALSE (p.dialog.isVisible());
    EXPECT_TRUE (p.library.isVisible());
    EXPECT_EQ (p.processor.editEngine.getSong()->sections[0].name, "Changed");
    EXPECT_TRUE (Access::isDirty (p.editor));
    EXPECT_EQ (p.libraryStatus(), "Not an TROVIK project");
}

// Two sections and a name that no other helper gives, so it can be told from the song of the
// fixture and from the four-section project to load.
SongMode::SectionedProject assistantIdea()
{
    auto song = songWithSections (2);
    song.sections[0].name = "Assistant Idea";
    return song;
}

// A question is about the song that was there when it was asked. If a host restore or the
// assistant installs another song before the answer, the answer must write, load and overwrite
// nothing. Each way of installing is combined with each question.
TEST (EditorProjects, AProjectQuestionAnsweredAfterAnOutsideInstallDoesNothing)
{
    using Step = std::function<void (ChangedSongWithAProjectToLoad&)>;
    struct Question
    {
        const char* what;
        // The first function opens the question and the second answers it; the install happens
        // between them.
        Step ask, answer;
    };
    // The unsaved-project question is open already, on loading another project.
    const Step askedOnLoad = [] (ChangedSongWithAProjectToLoad&) {};
    const Question questions[] = {
        {"Save & Load", askedOnLoad, [] (ChangedSongWithAProjectToLoad& p)
         { p.click (p.dialog.saveAndLoadButton); }},
        {"Save Copy & Load", askedOnLoad, [] (ChangedSongWithAProjectToLoad& p)
         {
             p.click (p.dialog.saveAsButton);
             p.dialog.nameEditor.setText ("Copy");
             p.click (p.dialog.saveCopyAndLoadButton);
         }},
        {"Discard & Load", askedOnLoad, [] (ChangedSongWithAProjectToLoad& p)
         { p.click (p.dialog.discardAndLoadButton); }},
        {"Overwrite", [] (ChangedSongWithAProjectToLoad& p)
         {
             // The question about loading is open from the constructor and has to be closed first.
             // Saving under the name of the open project then raises the overwrite question
             // instead.
             p.click (p.dialog.cancelButton);
             Access::saveAs (p.editor, "R A", "");
             ASSERT_EQ (LibraryAccess::confirmMessage (p.library).getText(), "Overwrite existing project \"R A\"?"); },
         [] (ChangedSongWithAProjectToLoad& p)
         { p.click (LibraryAccess::button (p.library, "Overwrite")); }},
    };

    for (const auto& [way, install] : vexla::test::outsideInstalls)
        for (const auto& q : questions)
        {
            SCOPED_TRACE (juce::String (way) + ", " + q.what);
            ChangedSongWithAProjectToLoad p ("R A");
            ASSERT_TRUE (p.dialog.isVisible());
            ASSERT_EQ (p.dialog.messageLabel.getText(), "Save changes to \"R A\" before loading another project?");
            const auto fileA = projects().getChildFile ("R A.json");
            const auto savedA = fileA.loadFileAsString();
            q.ask (p);

            install (p.processor, assistantIdea());
            // Lets the editor notice the new song before the answer comes, as its timer would.
            Access::tick (p.editor);
            const auto installed = p.processor.editEngine.getSong();
            // Taken after the install, because what counts below is that the answer changes
            // nothing further.
            const auto openAfterInstall = Access::currentFile (p.editor);
            // Only the host restore closes the open project. The other ways replace the song and
            // leave its file as the open project.
            EXPECT_EQ (openAfterInstall, install == vexla::test::restoreSong ? juce::File() : fileA) << "a host restore ends the open project";
            q.answer (p);

            EXPECT_FALSE (p.dialog.isVisible());
            EXPECT_FALSE (LibraryAccess::confirming (p.library));
            // Compares pointers and not contents, so even installing an equal song a second time
            // would fail here.
            EXPECT_EQ (p.processor.editEngine.getSong(), installed) << "neither loaded nor replaced";
            EXPECT_EQ (fileA.loadFileAsString(), savedA);
            EXPECT_FALSE (projects().getChildFile ("Copy.json").exists());
            EXPECT_EQ (Access::currentFile (p.editor), openAfterInstall) << "the session stays as the install left it";
            EXPECT_EQ (p.status(), "Status: The song changed; nothing was done");
            EXPECT_EQ (p.statusColour(), theme::readablePeach());
            EXPECT_TRUE (p.library.isVisible());
            EXPECT_EQ (p.libraryStatus(), "The song changed; nothing was done");
        }
}

// Deleting the open project must clear its file and name but keep the song, which then exists
// nowhere on disk and so counts as unsaved.
TEST (EditorProjects, DeletingTheOpenProjectForgetsItAndTheSongCountsAsUnsaved)
{
    ProjectEditor p;
    const auto open = projects().getChildFile ("Open.json");
    const auto other = projects().getChildFile ("Other.json");
    // "Other" is saved first so that "Open" ends up as the open project, with one more row left in
    // the list after the deletion.
    ASSERT_EQ (Access::write (p.editor, "Other", "", other, false), "");
    ASSERT_EQ (Access::write (p.editor, "Open", "", open, false), "");
    changeSong (p.processor, [] (auto& s)
                { s.sections[0].name = "Changed"; });
    Access::showLibrary (p.editor);
    Access::refreshDirty (p.editor);

    // Another file's path in other letter case is not the open project.
    const auto sameInOtherCase = projects().getChildFile ("open.json");
    // A separate file on a file system that tells case apart. It holds no project name, so the
    // status shows its file name, "open".
    sameInOtherCase.replaceWithText ("{}");
    Access::deleteFile (p.editor, sameInOtherCase);
    EXPECT_EQ (Access::currentFile (p.editor), open);
    EXPECT_EQ (p.status(), "Status: Project deleted - open");

    Access::deleteFile (p.editor, open);
    EXPECT_EQ (Access::currentFile (p.editor), juce::File());
    EXPECT_EQ (Access::currentName (p.editor), "");
    EXPECT_TRUE (Access::isDirty (p.editor)) << "no file holds the song any more";
    EXPECT_EQ (p.processor.editEngine.getSong()->sections[0].name, "Changed");
    EXPECT_EQ (p.status(), "Status: Project deleted - Open");
    EXPECT_EQ (p.statusColour(), theme::readableGreen());
    EXPECT_EQ (p.libraryStatus(), "Deleted: Open");
    EXPECT_EQ (LibraryAccess::selectedIndex (p.library), -1) << "the deleted project was selected";
    EXPECT_EQ (LibraryAccess::row (p.library, 0).getButtonText(), "Other");
    EXPECT_TRUE (LibraryAccess::nameField (p.library).isEmpty());

    // A file that cannot be deleted: a folder with something in it.
    const auto stuck = projects().getChildFile ("Stuck.json");
    // Creating the inner file also creates Stuck.json as its parent folder, and a folder that is
    // not empty cannot be removed by a plain delete.
    stuck.getChildFile ("inside").create();
    Access::deleteFile (p.editor, stuck);
    EXPECT_EQ (p.status(), "Status: Could not delete project");
    EXPECT_EQ (p.statusColour(), theme::readableRed());
    EXPECT_EQ (p.libraryStatus(), "Could not delete project");
}

/** A processor whose song a first window took as saved, and that window. */
struct ReopenableEditor
{
    // Declared before the editor so that it outlives it, and kept through reopen(), which replaces
    // only the window.
    VexlaAudioProcessor processor;
    std::unique_ptr<VexlaAudioProcessorEditor> editor;

    ReopenableEditor()
    {
        projects().deleteRecursively();
        processor.editEngine.setProject (songWithSections (1));
        reopen();
    }

    void reopen()
    {
        // The old window has to be gone before the new one is built, so that the processor never
        // has two editors at once.
        editor.reset();
        editor = std::make_unique<VexlaAudioProcessorEditor> (vexla::test::returningUser (processor));
        editor->setSize (960, 518);
    }
};

// Three ways to end up with work that no file holds. Each time a load must open the dialog and
// leave the song alone until it is answered.
TEST (EditorProjects, UnsavedWorkAsksBeforeALoadWhateverHappenedToTheWindowOrTheFile)
{
    struct Case
    {
        const char* what;
        std::function<void (ReopenableEditor&)> leaveUnsaved;
    };
    // The first case would go wrong if a new window took whatever song it finds as saved. In the
    // second no file was written, and in the third the song is unchanged but its file is gone.
    const Case cases[] = {
        {"changed, then the window closed and opened again", [] (ReopenableEditor& r)
         {
             changeSong (r.processor, [] (auto& s)
                         { s.sections[0].name = "Changed"; });
             r.reopen();
         }},
        {"applied from the JSON view", [] (ReopenableEditor& r)
         { Access::applyJsonSong (*r.editor, songWithSections (2)); }},
        {"its project file deleted", [] (ReopenableEditor& r)
         {
             const auto open = projects().getChildFile ("Open.json");
             ASSERT_EQ (Access::write (*r.editor, "Open", "", open, false), "");
             Access::deleteFile (*r.editor, open);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReopenableEditor r;
        c.leaveUnsaved (r);
        const auto song = r.processor.editEngine.getSong();

        // Fetched after the case has run, because reopening the window destroys the old editor
        // together with its dialog and library.
        auto& dialog = Access::dirtyDialog (*r.editor);
        Access::library (*r.editor);
        const auto toLoad = projects().getChildFile ("Next.json");
        projects().createDirectory();
        toLoad.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Next", portableSong (songWithSections (4))));
        Access::showLibrary (*r.editor);
        Access::loadFromLibrary (*r.editor, toLoad);

        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (r.processor.editEngine.getSong(), song) << "nothing replaced before the answer";
    }
}

// The second window is a new object, so the open file, its name and what was saved must have been
// kept outside the editor.
TEST (EditorProjects, AReopenedWindowKeepsTheOpenProjectAndWhatWasSaved)
{
    ReopenableEditor r;
    const auto open = projects().getChildFile ("Open.json");
    ASSERT_EQ (Access::write (*r.editor, "Open", "Words", open, false), "");

    r.reopen();
    EXPECT_EQ (Access::currentFile (*r.editor), open);
    EXPECT_EQ (Access::currentName (*r.editor), "Open");
    EXPECT_FALSE (Access::isDirty (*r.editor));

    changeSong (r.processor, [] (auto& s)
                { s.sections[0].name = "Changed"; });
    r.reopen();
    EXPECT_TRUE (Access::isDirty (*r.editor));
    // The open project can still be saved in place, which checks its remembered digest.
    EXPECT_EQ (Access::write (*r.editor, "Open", "Words", open, true), "");
    EXPECT_FALSE (Access::isDirty (*r.editor));
}

// The same restore is tried with the window open, where the timer tick has to notice it, and with
// the window closed, where the next window has to find it.
TEST (EditorProjects, AHostRestoreEndsTheOpenProjectWhetherTheWindowIsOpenOrNot)
{
    for (const bool windowOpen : {false, true})
    {
        SCOPED_TRACE (windowOpen ? "window open" : "window closed");
        ReopenableEditor r;
        const auto open = projects().getChildFile ("A.json");
        ASSERT_EQ (Access::write (*r.editor, "A", "", open, false), "");
        const auto savedA = open.loadFileAsString();

        // Takes the restore as a function so that it runs at the right moment: between closing and
        // reopening the window, or just before a tick of the open one.
        const auto restore = [&r, windowOpen] (const std::function<void()>& hostRestores)
        {
            if (!windowOpen)
                r.editor.reset();
            hostRestores();
            if (windowOpen)
                Access::tick (*r.editor);
            else
                r.reopen();
        };

        // A block the processor refuses installs nothing and leaves the project open.
        restore ([&r]
                 { vexla::test::restoreText (r.processor, "<OtherPlugin/>"); });
        EXPECT_EQ (Access::currentFile (*r.editor), open);
        EXPECT_FALSE (Access::isDirty (*r.editor));

        restore ([&r]
                 { vexla::test::restoreSong (r.processor, songWithSections (3)); });
        EXPECT_EQ (Access::currentFile (*r.editor), juce::File());
        EXPECT_TRUE (Access::isDirty (*r.editor)) << "no project file holds the restored song";

        // Loading another project offers to save the restored song as a new project only.
        auto& dialog = Access::dirtyDialog (*r.editor);
        Access::library (*r.editor);
        const auto toLoad = projects().getChildFile ("Next.json");
        toLoad.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Next", portableSong (songWithSections (4))));
        Access::showLibrary (*r.editor);
        Access::loadFromLibrary (*r.editor, toLoad);
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_FALSE (dialog.canSaveInPlace);
        EXPECT_EQ (dialog.messageLabel.getText(), "Save this unsaved project before loading another project?");

        // Calls the handlers directly instead of through triggerClick(), so they have finished
        // when the next line runs and no settle() is needed.
        dialog.saveAsButton.onClick();
        EXPECT_EQ (dialog.nameEditor.getText(), "Untitled Project");
        dialog.saveCopyAndLoadButton.onClick();
        EXPECT_FALSE (dialog.isVisible()) << dialog.errorLabel.getText();
        // The restored song goes into a file of its own with its three sections, and the project
        // that was open before the restore keeps its contents.
        EXPECT_EQ (open.loadFileAsString(), savedA);
        EXPECT_EQ (ProjectFiles::readJson (projects().getChildFile ("Untitled Project.json"))["project"]["sections"].size(), 3);
        EXPECT_EQ (Access::currentFile (*r.editor), toLoad);
    }
}

// The playback mode lives both in the song and in a plugin parameter, so an install has to bring
// the parameter into line. Each way of installing is tried with both modes.
TEST (EditorProjects, EveryWayASongIsInstalledSetsTheSectionParameterToTheSongsPlaybackMode)
{
    using Install = std::function<void (ReopenableEditor&, const SongMode::SectionedProject&)>;
    const std::pair<const char*, Install> ways[] = {
        {"JSON view apply", [] (ReopenableEditor& r, const SongMode::SectionedProject& song)
         { Access::applyJsonSong (*r.editor, song); }},
        {"project load", [] (ReopenableEditor& r, const SongMode::SectionedProject& song)
         {
             const auto file = juce::File::createTempFile (".json");
             file.replaceWithText (projectFileText (ProjectFiles::newProjectId(), "Song", portableSong (song)));
             EXPECT_TRUE (Access::load (*r.editor, file));
             file.deleteFile();
         }},
        {"assistant apply", [] (ReopenableEditor& r, const SongMode::SectionedProject& song)
         { EXPECT_TRUE (r.processor.applyProjectFromBridge (portableSong (song)).wasOk()); }},
        {"host restore of a state saved with the song", [] (ReopenableEditor& r, const SongMode::SectionedProject& song)
         {
             // A second processor plays the host's earlier session. Both its song and its
             // parameter are set, so the saved state is consistent before it is handed to the
             // processor under test.
             VexlaAudioProcessor saving;
             saving.editEngine.setProject (song);
             setSectionPlaybackMode (saving, song.sectionPlaybackMode);
             juce::MemoryBlock state;
             saving.getStateInformation (state);
             r.processor.setStateInformation (state.getData(), (int)state.getSize());
         }},
    };

    for (const auto& [way, install] : ways)
        for (const bool advance : {true, false})
        {
            SCOPED_TRACE (juce::String (way) + (advance ? ", advancing" : ", looping"));
            // The parameter is first set to the opposite mode, so an install that forgets it
            // cannot pass by chance.
            ReopenableEditor r;
            // The parameter starts on the other setting.
            setSectionPlaybackMode (r.processor, advance ? SongMode::loopSectionMode : SongMode::advanceSectionsMode);

            auto song = songWithSections (3);
            // Index 1 is the second section, named "Part 2", and that is the text the parameter
            // must show when looping.
            song.activeSectionIndex = 1;
            song.sectionPlaybackMode = advance ? SongMode::advanceSectionsMode : SongMode::loopSectionMode;
            install (r, song);

            auto& parameter = *r.processor.sectionParameter;
            EXPECT_EQ (r.processor.isAutoAdvanceSelected(), advance);
            EXPECT_EQ (parameter.getText (parameter.getValue(), 64), advance ? "Auto-Advance" : "Part 2");
        }
}

// Puts a small script named xdg-open in front of the real one and lets it record its arguments, so
// no file manager opens during the test.
TEST (EditorProjects, TheFolderLinkCreatesTheFolderAndHandsItsPathToTheOpener)
{
    const auto bin = juce::File::createTempFile ("bin");
    bin.createDirectory();
    const auto record = bin.getChildFile ("arguments.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes the number of arguments and then each argument to a side file and renames
    // it at the end, so the wait below never sees a half-written record. The extra parameters turn
    // off UTF-16 and the byte order mark and keep plain line feeds, since the first line must
    // begin with #! and must not end in a carriage return.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\nmv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                            false, false, "\n");
    // A newly written text file is not executable, and the search along PATH would not run it.
    opener.setExecutePermission (true);
    // Kept to be put back at the end. In between, the script's folder comes first in PATH and is
    // therefore searched before the one with an installed xdg-open.
    const juce::String path (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    ProjectEditor p;
    Access::showLibrary (p.editor);
    ASSERT_FALSE (projects().exists());
    LibraryAccess::link (p.library).triggerClick();
    settle();
    EXPECT_TRUE (projects().isDirectory());

    // The opener is a separate process, so its record may appear later. The wait lasts at most 200
    // times 10 ms, about two seconds, and a missing record then fails the comparison.
    for (int i = 0; i < 200 && !record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    // The leading 1 shows that the path arrived as a single argument, followed by the path itself.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + projects().getFullPathName() + "\n");
    EXPECT_EQ (p.libraryStatus(), "");

    // A folder that cannot be made is reported on the library's line only.
    projects().deleteRecursively();
    // A plain file at the folder's own path makes creating the folder impossible.
    projects().replaceWithText ("a file in the way");
    const auto before = p.status();
    Access::openFolder (p.editor);
    EXPECT_EQ (p.libraryStatus(), "Could not open project folder.");
    EXPECT_TRUE (p.libraryStatusIsRed());
    EXPECT_EQ (p.status(), before);
    ::setenv ("PATH", path.toRawUTF8(), 1);
    bin.deleteRecursively();
}
} // namespace

namespace
{
// Makes pictures for a person to look at and checks nothing itself. It is skipped unless the
// environment variable names a folder for them. Each theme gets one picture per state of the
// library and the dialog.
TEST (EditorProjects, RendersTheLibraryForLooking)
{
    const auto* folder = std::getenv ("VEXLA_EDITOR_PNG_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "set VEXLA_EDITOR_PNG_DIR to render";

    for (const auto* mode : {"dark", "light"})
    {
        // Stored before the editor is built, so that the new window can start in this theme.
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        ProjectEditor p;
        // The names mix letter case, numbers of one and two digits and one long name, so the
        // pictures show how rows are ordered and how text is cut off.
        for (const auto* name : {"Verse ideas", "Song 2", "song 10", "A very long project name that will not fit in its row"})
            Access::saveAs (p.editor, name, "Some words about it");
        changeSong (p.processor, [] (auto& s)
                    { s.sections[0].name = "Changed"; });
        Access::showLibrary (p.editor);
        Access::refreshDirty (p.editor);
        // The refresh before this may have come too soon after the last check. Moving the time
        // back makes the next one due, so the mark for unsaved changes can appear in the picture.
        Access::lastDirtyCheck (p.editor) -= 500;
        Access::refreshDirty (p.editor);

        const auto render = [&] (const juce::String& name)
        {
            const auto file = juce::File (folder).getChildFile ("projects-" + name + "-" + mode + ".png");
            // A JUCE file stream appends to an existing file, so an old picture has to go first or
            // the new one would land behind it.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (p.editor.createComponentSnapshot (p.editor.getLocalBounds()), out);
        };
        render ("list");
        // Matches "Song 2" when case is ignored and so brings up the overwrite question.
        Access::saveAs (p.editor, "song 2", "");
        render ("confirm");
        // Empties only the list on screen. The files stay on disk, which is why "Song 2.json" can
        // still be chosen below.
        p.library.setProjectEntries ({}, {});
        render ("empty");
        Access::loadFromLibrary (p.editor, projects().getChildFile ("Song 2.json"));
        render ("decision");
        // A copy refused over the library as it opens, then cancelled.
        p.dialog.cancelButton.triggerClick();
        settle();
        Access::showLibrary (p.editor);
        Access::loadFromLibrary (p.editor, projects().getChildFile ("Song 2.json"));
        p.dialog.saveAsButton.triggerClick();
        settle();
        // The name is already taken by a project, so the copy is refused and the form shows its
        // error.
        p.dialog.nameEditor.setText ("Song 2");
        p.dialog.saveCopyAndLoadButton.triggerClick();
        settle();
        render ("refused");
        p.dialog.cancelButton.triggerClick();
        settle();
        render ("cancelled");
        // Overwrite answered after the assistant replaced the song.
        Access::saveAs (p.editor, "song 2", "");
        vexla::test::installFromAssistant (p.processor, assistantIdea());
        // The editor must see the assistant's song before the click, so that the answer to the
        // open question is dropped and the picture shows that message.
        Access::tick (p.editor);
        LibraryAccess::button (p.library, "Overwrite").triggerClick();
        settle();
        render ("overwrite-dropped");
    }
}
} // namespace
