/*
 * Covers the editor's JSON view, which shows the song as text and writes edited text back as a
 * song, a chain or a single pattern. Tests open the view, replace its text, apply it, and compare
 * the engine's song, the song row, the status line and the undo history with what they were.
 * Opening ties the view to the song and section of that moment, so several tests change one of
 * them between opening and applying. Accepted text closes the view and ends the pending edit,
 * while the refusals share one helper that expects the song and text untouched.
 */
#include "editor/EditorCallbacksTestAccess.h"
#include "editor/EditorPendingEditsTestAccess.h"
#include "editor/EditorTimerTestAccess.h"
#include "library/SongJsonOverlayTestAccess.h"
#include "processor/OutsideSongInstalls.h"
#include "processor/SectionParameter.h"

#include "bridge/PortableProject.h"
#include "editing/SongComparison.h"
#include "engine/SongJson.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorCallbacksTestAccess;
using Pending = EditorPendingEditsTestAccess;
using View = SongJsonOverlayTestAccess;
using vexla::test::kickPattern;

/** The song as the view shows it: its normalised JSON text without routing. */
juce::String songText (const SongMode::SectionedProject& song)
{
    // Normalising changes its argument in place, so it works on a copy and the caller's song stays
    // as it was.
    auto copy = song;
    SongMode::normaliseSong (copy);
    return SongMode::projectToVar (copy, false);
}

// Flattens a chain to category/name pairs joined by commas, so one comparison covers order, count
// and both names. Two chips without a category read "/A3,/B3".
juce::String patternNames (const std::vector<Vexla::PatternData>& chain)
{
    juce::StringArray names;
    for (const auto& pattern : chain)
        names.add (juce::String (pattern.section) + "/" + juce::String (pattern.name));
    return names.joinIntoString (",");
}

/** Song JSON with `count` sections named name 1, name 2 and so on, each with one pattern. */
juce::String songOfSections (int count, const juce::String& name)
{
    juce::StringArray sections;
    // The number is added for more than one section: two of "Part" become "Part 1" and "Part 2". A
    // single section keeps the exact name, which the length cases depend on.
    for (int i = 1; i <= count; ++i)
        sections.add (R"({"name": ")" + name + (count > 1 ? " " + juce::String (i) : juce::String()) + R"(", "sequence": [{"name": "A"}]})");
    return R"({"activeSectionIndex": 0, "sections": [)" + sections.joinIntoString (", ") + "]}";
}

/** An editor over a song whose second section, "Chorus", holds five chips and is the current one. */
struct JsonViewEditor : vexla::test::SongEditor
{
    JsonViewEditor()
        : SongEditor (fiveChipChorus())
    {
        // Runs after the base has built the editor over the song, since the selection needs both.
        Pending::selectSection (*editor, 1);
    }

    static SongMode::SectionedProject fiveChipChorus()
    {
        auto song = vexla::test::twoSectionSong();
        song.sections[1].sequence.push_back (kickPattern ("F"));
        song.sections[1].sequence.push_back (kickPattern ("G"));
        return song;
    }

    SongJsonOverlay& view() { return Access::jsonOverlay (*editor); }

    /** Opens the view, replaces its text as a paste would and presses Apply. */
    void apply (const juce::String& text)
    {
        Access::openProjectJson (*editor);
        // The false keeps the field from sending a text-change message.
        View::field (view()).setText (text, false);
        view().applyJson();
    }

    // Returns a reference into held, because song() hands out a copy that would otherwise be gone.
    // The next call overwrites held, so a reference must not be kept across it.
    const SongMode::Section& current()
    {
        held = song();
        return held.sections[(size_t)held.activeSectionIndex];
    }

    juce::String loadedPatternName()
    {
        // Copies the name while holding the engine's lock, so the caller gets text that no other
        // thread can change.
        const juce::SpinLock::ScopedLockType hold (engine().lock);
        return juce::String (engine().patternName);
    }

    SongMode::SectionedProject held;
};

/** A refused apply: the message under the text in red, the view open with the text as it was,
    and the song left as it was. */
void expectRefused (JsonViewEditor& f, const juce::String& message, const juce::String& text, const PatternEngine::SongSnapshot& song)
{
    EXPECT_EQ (View::errorLabel (f.view()).getText(), message);
    EXPECT_EQ (View::field (f.view()).findColour (juce::TextEditor::outlineColourId), trovik::theme::readableRed());
    EXPECT_TRUE (f.view().isVisible());
    EXPECT_EQ (View::field (f.view()).getText(), text);
    EXPECT_EQ (f.engine().getSong(), song) << "nothing is written";
}

TEST (EditorJsonView, OpensOnTheSongAndApplyingItAtOnceIsOneUnsavedUndoStep)
{
    JsonViewEditor f;
    // Starts from an unsaved edit, so the test also shows that the view includes it and that
    // applying ends it.
    f.setStep (Vexla::SN, 4, 100);
    ASSERT_TRUE (f.pending());
    const auto edited = songText (f.song());

    Access::openProjectJson (*f.editor);
    EXPECT_TRUE (f.view().isVisible());
    EXPECT_EQ (f.view().getBounds(), juce::Rectangle<int> (0, 0, 960, 518));
    // The JSON text may hold CR LF line ends while the field holds LF, so the expected text is
    // converted before comparing.
    EXPECT_EQ (View::field (f.view()).getText(), edited.replace ("\r\n", "\n")) << "the field keeps plain line ends";
    EXPECT_TRUE (View::field (f.view()).getText().contains ("\n")) << "multi-line";
    EXPECT_FALSE (View::field (f.view()).getText().contains ("note_layers"));

    // Counted before the apply, because the edit above may already have left steps; the apply must
    // add exactly one.
    const auto undoSteps = Pending::history (*f.editor).undoStack.size();
    f.view().applyJson();
    EXPECT_FALSE (f.view().isVisible());
    EXPECT_EQ (Pending::status (*f.editor).getText(), "Status: JSON applied");
    EXPECT_EQ (Pending::status (*f.editor).findColour (juce::Label::textColourId), trovik::theme::readableGreen());
    EXPECT_FALSE (f.pending());
    EXPECT_FALSE (Pending::hasBaseline (*f.editor));
    EXPECT_TRUE (Pending::isDirty (*f.editor)) << "no project file holds the applied song";
    EXPECT_EQ (Pending::history (*f.editor).undoStack.size(), undoSteps + 1);
    EXPECT_EQ (f.current().name, "Chorus");
    EXPECT_EQ (f.current().sequence.size(), 5u);

    // What the view showed is what came back; one undo step returns the song from before.
    Pending::undo (*f.editor);
    EXPECT_EQ (songText (f.song()), edited);
}

TEST (EditorJsonView, RefusedTextLeavesTheSongTheTextAndTheViewAsTheyWere)
{
    // Fifteen values of 50 are valid, and the last, 52, lies within 0 to 100 but is not a multiple
    // of 5, so the step rule is what refuses it.
    const juce::String badChance = R"({"instruments": {"BD": "x-x-x-x-x-x-x-x-"}, )"
                                   R"("probabilities": {"BD": [50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 52]}})";
    // The size cases sit just past a limit or show how it is counted. 33 sections exceed 32, and
    // 257 letters exceed 256 bytes by one. The 90 Japanese characters take 3 bytes each, so they
    // make 270 bytes although they are far fewer than 256 characters. "x..." eight times makes 32
    // steps where 16 are required. The 100,000 open brackets must come back as a syntax error
    // instead of exhausting the stack through nesting.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"[]", "Root JSON must be an object."},
        {"{", "Invalid JSON syntax."},
        {juce::String::repeatedString ("[", 100000), "Invalid JSON syntax."},
        {R"({"sections": 1})", "Project Error: Missing or invalid 'sections' array."},
        {R"({"sequence": [1]})", "Sequence Error: Sequence array must contain full pattern objects."},
        {badChance, "Chance must be an integer from 0 to 100 in steps of 5."},
        // What a project file could not hold: the save would refuse it.
        {songOfSections (33, "Part"), "Cannot apply: Portable Vexla projects require 1 to 32 sections"},
        {songOfSections (1, juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 90)), "Cannot apply: Section names hold at most 256 bytes"},
        {R"({"section": ")" + juce::String::repeatedString ("n", 257) + R"(", "sequence": [{"name": "A"}]})", "Cannot apply: Section names hold at most 256 bytes"},
        {R"({"name": ")" + juce::String::repeatedString ("p", 257) + R"("})", "Cannot apply: Pattern names hold at most 256 bytes"},
        {R"({"name": "Long", "instruments": {"BD": ")" + juce::String::repeatedString ("x...", 8) + R"("}})",
         "Cannot apply: Each Vexla instrument row must contain exactly 16 valid steps"},
    };

    JsonViewEditor f;
    // One snapshot serves the whole loop: since every refusal has to leave the song alone, each
    // case starts from the same one.
    const auto before = f.engine().getSong();
    for (const auto& [text, message] : cases)
    {
        // Wrapping one 100,000-character word takes the field minutes headless; the check is the parse.
        Access::openProjectJson (*f.editor);
        View::field (f.view()).setMultiLine (true, false);
        View::field (f.view()).setText (text, false);
        f.view().applyJson();
        // Cuts the trace to 40 characters, as one of the texts is 100,000 long.
        SCOPED_TRACE (text.substring (0, 40));
        expectRefused (f, message, text, before);
    }
    EXPECT_FALSE (f.pending());
}

TEST (EditorJsonView, AViewOpenedBeforeAnOutsideInstallAppliesNothingAndKeepsItsText)
{
    // The empty text stands for applying what the view shows, without any edit.
    const std::pair<const char*, juce::String> texts[] = {
        {"the song as shown", {}},
        {"a chain", R"({"sequence": [{"name": "A3"}, {"name": "B3"}]})"},
        {"a pattern", R"({"name": "Beat", "instruments": {"BD": "x-x-x-x-x-x-x-x-"}})"},
    };
    auto outsideSong = vexla::test::twoSectionSong();
    outsideSong.sections[0].name = "Assistant Idea";

    for (const auto& [way, install] : vexla::test::outsideInstalls)
        for (const auto& [what, edited] : texts)
        {
            SCOPED_TRACE (juce::String (way) + ", " + what);
            JsonViewEditor f;
            // The copy in the capture list is needed because C++17 does not let a lambda capture a
            // structured binding by reference. The lambda is used twice, before the install and
            // after it.
            const auto openWithText = [&f, edited = edited]
            {
                Access::openProjectJson (*f.editor);
                if (edited.isNotEmpty())
                    View::field (f.view()).setText (edited, false);
            };
            openWithText();
            const auto text = View::field (f.view()).getText();

            install (*f.processor, outsideSong);
            // The tick lets the editor's timer run after the install. The snapshot follows it, so
            // anything the tick does to the song is not blamed on the apply.
            EditorTimerTestAccess::tick (*f.editor);
            const auto installed = f.engine().getSong();
            f.view().applyJson();

            expectRefused (f, "Cannot apply: The song changed from outside since this view opened; open it again", text, installed);

            // Opened again on the installed song, the view applies.
            openWithText();
            f.view().applyJson();
            EXPECT_FALSE (f.view().isVisible()) << View::errorLabel (f.view()).getText();
        }
}

TEST (EditorJsonView, AChainOrPatternGoesToTheSectionTheViewOpenedOnWhilePlaybackMovesOn)
{
    using Move = std::function<void (JsonViewEditor&)>;
    // Two ways for the current section to leave the one the view was opened on. The first imitates
    // playback through the processor's fields, the second a selection shared by another instance;
    // in both, a timer tick lets the editor follow.
    const std::pair<const char*, Move> moves[] = {
        {"Auto-Advance playing the first section", [] (JsonViewEditor& f)
         {
             f.processor->hostPlaying = true;
             f.processor->loadedSectionIndex = 0;
             f.processor->loadedPatternIndex = 1;
             EditorTimerTestAccess::tick (*f.editor);
         }},
        {"another instance selecting the first section", [] (JsonViewEditor& f)
         {
             f.processor->applySharedSectionSelection (0, false);
             EditorTimerTestAccess::tick (*f.editor);
         }},
    };
    struct Text
    {
        const char* what;
        juce::String text;
        const char* sectionName;
        const char* chain;
    };
    // A chain's "section" member renames the section it goes to, while a pattern without a
    // category leaves the name "Chorus".
    const Text texts[] = {
        {"a named chain", R"({"section": "Bridge", "sequence": [{"name": "A3"}, {"name": "B3"}]})", "Bridge", "/A3,/B3"},
        {"a pattern", R"({"name": "Beat", "instruments": {"BD": "x-x-x-x-x-x-x-x-"}})", "Chorus", "/Beat"},
    };

    for (const auto& [how, move] : moves)
        for (const auto& t : texts)
        {
            SCOPED_TRACE (juce::String (how) + ", " + t.what);
            JsonViewEditor f;
            f.processor->sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
            f.setStep (Vexla::SN, 4, 100);
            // Kept from before the move, to show later that section 0 was not touched even though
            // it became the current one.
            const auto verse = f.song().sections[0];
            Access::openProjectJson (*f.editor);
            View::field (f.view()).setText (t.text, false);

            move (f);
            // Without this the text would go to the current section anyway, and the test would say
            // nothing about the section the view remembers.
            ASSERT_EQ (f.engine().getCurrentSectionIndex(), 0);
            f.view().applyJson();

            EXPECT_FALSE (f.view().isVisible()) << View::errorLabel (f.view()).getText();
            EXPECT_EQ (Pending::status (*f.editor).getText(), "Status: JSON applied");
            const auto song = f.song();
            EXPECT_EQ (song.sections[1].name, t.sectionName);
            EXPECT_EQ (patternNames (song.sections[1].sequence), t.chain) << "the section the view was opened on";
            EXPECT_EQ (song.sections[0].name, verse.name);
            EXPECT_TRUE (chainsEquivalent (song.sections[0].sequence, verse.sequence, f.engine())) << "the section playback moved to is left alone";
            EXPECT_EQ (f.engine().getCurrentSectionIndex(), 0) << "the current section stays where it moved";
            // The edit made before opening was still pending; applying ends it even though the
            // current section has moved.
            EXPECT_FALSE (f.pending());
        }
}

TEST (EditorJsonView, AChainOrPatternForASectionThatChangedIsRefusedAndKeepsItsText)
{
    const std::pair<const char*, juce::String> texts[] = {
        {"a chain", R"({"sequence": [{"name": "A3"}, {"name": "B3"}]})"},
        {"a pattern", R"({"name": "Beat", "instruments": {"BD": "x-x-x-x-x-x-x-x-"}})"},
    };
    using Change = std::function<void (SongMode::SectionedProject&)>;
    // Each change touches section 1, the one the view was opened on: one chip fewer, another name,
    // or the section gone, which leaves index 1 past the end.
    const std::pair<const char*, Change> changes[] = {
        {"its chain", [] (SongMode::SectionedProject& song)
         { song.sections[1].sequence.pop_back(); }},
        {"its name", [] (SongMode::SectionedProject& song)
         { song.sections[1].name = "Renamed"; }},
        {"the section itself", [] (SongMode::SectionedProject& song)
         { song.sections.erase (song.sections.begin() + 1); }},
    };

    for (const auto& [what, text] : texts)
        for (const auto& [changed, change] : changes)
        {
            SCOPED_TRACE (juce::String (what) + ", " + changed);
            JsonViewEditor f;
            Access::openProjectJson (*f.editor);
            View::field (f.view()).setText (text, false);
            // Section 0 becomes the active one in the same update, because after the erase an
            // active index of 1 would point outside the song.
            f.engine().updateSong ([&change] (SongMode::SectionedProject& song)
                                   { change (song); song.activeSectionIndex = 0; return true; });
            // Taken after the change, so it holds the altered song that the refused apply must
            // leave in place.
            const auto before = f.engine().getSong();

            f.view().applyJson();

            expectRefused (f, "Cannot apply: The section this view opened on changed; open it again", text, before);
        }
}

// The members decide what the text is: "sections" makes it a song even beside a "sequence",
// "sequence" makes it a chain even beside "instruments", and anything else here is a pattern.
TEST (EditorJsonView, TheKindComesFromTheMembersAndReplacesTheWholeCurrentChain)
{
    struct Case
    {
        const char* what;
        juce::String text;
        size_t sections;
        const char* sectionName;
        const char* chain;
    };
    // The current chain has five chips, so three left over show replacement, not merging. An empty
    // chain becomes a single Init. A pattern's category also names the section, trimmed: " Groove
    // " gives the section "Groove" while the pattern keeps its spaces.
    const Case cases[] = {
        {"a song, though it has a sequence",
         R"({"sections": [{"name": "Intro", "sequence": [{"name": "P", "section": "S", "instruments": {"BD": "x..."}}]}], "sequence": []})",
         1, "Intro", "S/P"},
        {"a chain of 3 over 5, though it has instruments",
         R"({"sequence": [{"name": "A3"}, {"name": "B3"}, {"name": "C3"}], "instruments": {"SN": "x..."}})",
         2, "Chorus", "/A3,/B3,/C3"},
        {"an empty chain", R"({"sequence": []})", 2, "Chorus", "Basic Patterns/Init"},
        {"a named chain", R"({"section": "Bridge", "sequence": [{"name": "Z"}]})", 2, "Bridge", "/Z"},
        {"a pattern with a category", R"({"name": "Beat", "section": " Groove ", "instruments": {"BD": "x-x-x-x-x-x-x-x-"}})",
         2, "Groove", " Groove /Beat"},
        {"a pattern without rows", R"({"name": "Bare"})", 2, "Chorus", "/Bare"},
    };

    for (const auto& c : cases)
    {
        JsonViewEditor f;
        f.apply (c.text);
        // Stops the test on a refusal, since the checks below would then describe the old song.
        ASSERT_FALSE (f.view().isVisible()) << c.what << ": " << View::errorLabel (f.view()).getText();
        EXPECT_EQ (f.song().sections.size(), c.sections) << c.what;
        // Points into the fixture's held copy, which stays valid because current() is not called
        // again in this round.
        const auto& section = f.current();
        EXPECT_EQ (juce::String (section.name), c.sectionName) << c.what;
        EXPECT_EQ (patternNames (section.sequence), c.chain) << c.what;

        // Chip 0 is selected, shown and loaded; the edit is over.
        auto& row = Pending::row (*f.editor);
        EXPECT_EQ (row.getChainLength(), (int)section.sequence.size()) << c.what;
        EXPECT_EQ (row.getSelectedChip(), 0) << c.what;
        EXPECT_EQ (f.selectedChip(), 0) << c.what;
        EXPECT_EQ (f.loadedPatternName(), juce::String (section.sequence.front().name)) << c.what;
        EXPECT_FALSE (f.pending()) << c.what;
        EXPECT_TRUE (Pending::isDirty (*f.editor)) << c.what;
        // Short rows and "-" rests are written as the 16 steps they play, which a project file takes.
        EXPECT_TRUE (Vexla::validatePortableProject (songToVar (f.engine())).wasOk()) << c.what;
        // Taken after the other checks and held to the end of the round, as the two fields below
        // are shared under this lock.
        const juce::ScopedLock selection (f.processor->selectionLock);
        EXPECT_EQ (f.processor->selectedPatternIndex, -1) << c.what;
        EXPECT_EQ (f.processor->selectedSection, c.sectionName) << c.what;
    }
}

TEST (EditorJsonView, ASongGivesEmptySectionsInitAndMakesTheAudioThreadReload)
{
    JsonViewEditor f;
    // Starts from 3 so that the -1 expected below must have been written by the apply.
    f.processor->loadedPatternIndex.store (3);
    // The text makes section 1 active, so the loaded pattern has to be "K", the first chip there,
    // and not the Init that fills the empty section 0.
    f.apply (R"({"activeSectionIndex": 1, "sections": [)"
             R"({"name": "Empty", "sequence": []},)"
             R"({"name": "Full", "sequence": [{"name": "K", "instruments": {"BD": "x..."}}, {"name": "L"}]}]})");
    ASSERT_FALSE (f.view().isVisible()) << View::errorLabel (f.view()).getText();

    const auto song = f.song();
    ASSERT_EQ (song.sections.size(), 2u);
    EXPECT_EQ (patternNames (song.sections[0].sequence), "Basic Patterns/Init");
    EXPECT_EQ (song.activeSectionIndex, 1);
    EXPECT_EQ (patternNames (song.sections[1].sequence), "/K,/L");
    EXPECT_EQ (f.loadedPatternName(), "K");
    // The -1 drops the old index, so the audio thread cannot take chip 3 of the replaced song for
    // the one it has loaded.
    EXPECT_EQ (f.processor->loadedPatternIndex.load(), -1);
    EXPECT_EQ (Pending::row (*f.editor).getChainLength(), 2);
}

/** Renders a refused apply in the dark and light themes for a look by eye, when VEXLA_RENDER_DIR
    names a folder. */
TEST (EditorJsonView, RendersARefusedApplyInBothThemes)
{
    // Without the variable the test is skipped, so ordinary runs write no files.
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VEXLA_RENDER_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEXLA_RENDER_DIR to render";

    // Three different refusals: too many sections, a song installed from outside, and a section
    // changed since opening. Each name is the start of a file name to which the theme is added, as
    // in json-refused-dark.png.
    const std::pair<const char*, std::function<void (JsonViewEditor&)>> refusals[] = {
        {"json-refused-", [] (JsonViewEditor& f)
         { f.apply (songOfSections (33, "Part")); }},
        {"json-outdated-", [] (JsonViewEditor& f)
         {
             Access::openProjectJson (*f.editor);
             vexla::test::installFromAssistant (*f.processor, vexla::test::twoSectionSong());
             f.view().applyJson();
         }},
        {"json-section-changed-", [] (JsonViewEditor& f)
         {
             Access::openProjectJson (*f.editor);
             View::field (f.view()).setText (R"({"section": "Bridge", "sequence": [{"name": "A3"}]})", false);
             f.engine().updateSong ([] (SongMode::SectionedProject& song)
                                    { song.sections[1].name = "Renamed"; return true; });
             f.view().applyJson();
         }},
    };
    for (const auto* mode : {"dark", "light"})
        for (const auto& [name, refuse] : refusals)
        {
            // The theme is stored before the editor is built, so the editor comes up with it.
            trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
            JsonViewEditor f;
            refuse (f);
            ASSERT_TRUE (f.view().isVisible());
            const auto image = f.view().createComponentSnapshot (f.view().getLocalBounds());
            juce::FileOutputStream out (juce::File (dir).getChildFile (juce::String (name) + mode + ".png"));
            // juce::FileOutputStream opens an existing file at its end. Going back to 0 and
            // truncating replaces the image from an earlier run instead of appending to it.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    // The stored setting outlives the editors, and the loop ends on "light", so dark is put back
    // for whatever reads the store next.
    trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", "dark");
}
} // namespace
