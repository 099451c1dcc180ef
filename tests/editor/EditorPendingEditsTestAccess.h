/*
 * Gives tests a way into the editor's edit, chain, section and undo functions, and builds a ready
 * editor on a small known song. The access struct holds no state: each function forwards to the
 * editor it is given. SongEditor owns a processor and its editor, and its setStep follows the same
 * two steps as a user's edit, first changing the engine and then telling the editor, which
 * compares, marks and records it.
 */
#pragma once

#include "editor/ProcessorSelection.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "support/ReturningUser.h"

#include <memory>

/** Reaches the editor's pending edit, chain loading and edit history from tests. */
struct EditorPendingEditsTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    // Pass false when a section setting changed and not a step of the loaded chip.
    static void edit (Editor& e, bool chipEdit = true) { e.handlePatternEdit (chipEdit); }
    // The flags are passed on in this order and are easy to swap. SongEditor's own call sets the
    // section, drops any pending edit, starts a new history and does not keep the fill.
    static void load (Editor& e, int chip, bool setSection, bool keepPending, bool restartHistory, bool keepFill)
    {
        e.loadChainPattern (chip, setSection, keepPending, restartHistory, keepFill);
    }
    static void selectSection (Editor& e, int index) { e.selectSection (index); }
    static void refreshSongRow (Editor& e) { e.refreshSongRow(); }
    static void write (Editor& e) { e.writeSectionChanges(); }
    static void revert (Editor& e) { e.revertSectionChanges(); }
    static void undo (Editor& e) { e.undoPatternEdit(); }
    static void redo (Editor& e) { e.redoPatternEdit(); }
    static void finishJsonApply (Editor& e) { e.finishJsonApply(); }
    static void renameCurrentSection (Editor& e, const juce::String& name) { e.renameCurrentSection (name); }
    static void storeLiveSectionSettings (Editor& e) { e.storeLiveSectionSettings(); }
    static void beginSectionEdit (Editor& e) { e.beginSectionEdit(); }
    static void resetPatternToBase (Editor& e) { e.resetPatternToBase(); }
    static bool keyPressed (Editor& e, const juce::KeyPress& key) { return e.keyPressed (key); }
    static bool isDirty (Editor& e) { return e.isProjectDirty(); }

    static const UndoHistory& history (Editor& e) { return e.undoHistory; }
    static UndoHistory& mutableHistory (Editor& e) { return e.undoHistory; }
    static PatternUndoSnapshot capture (Editor& e) { return e.captureUndoSnapshot(); }
    static juce::TextButton& writeButton (Editor& e) { return *e.writeButton; }
    static juce::TextButton& revertButton (Editor& e) { return *e.revertButton; }
    static SongRowComponent& row (Editor& e) { return *e.songRow; }
    static SectionStripComponent& strip (Editor& e) { return *e.sectionStrip; }
    static juce::Label& status (Editor& e) { return e.statusLabel; }
    static bool hasBaseline (Editor& e) { return e.sectionEditBaseline.has_value(); }
    // Returned by reference, so it follows the editor's state and must not be used after the
    // editor is gone.
    static const std::optional<SongMode::SectionedProject>& baseline (Editor& e) { return e.sectionEditBaseline; }
    static std::map<std::pair<int, int>, Vexla::PatternData>& chipBases (Editor& e) { return e.chipBasePatterns; }
};

namespace vexla::test
{
/** A kick pattern of the library-free kind: a name, a category and a kick row. */
inline Vexla::PatternData kickPattern (const std::string& name, const std::string& kick = "x...x...x...x...")
{
    Vexla::PatternData pattern;
    pattern.name = name;
    pattern.section = "Test";
    // Only the kick row is filled. Tests count on the snare row being absent to tell an untouched
    // chip from an edited one.
    pattern.instruments[Vexla::BD] = kick;
    return pattern;
}

/** Two sections, "Verse" (chips A, B) and "Chorus" (chips C, D, E). */
inline SongMode::SectionedProject twoSectionSong()
{
    SongMode::SectionedProject song;
    SongMode::Section verse;
    verse.name = "Verse";
    // B has a denser kick than the other chips, eight hits against four.
    verse.sequence = {kickPattern ("A"), kickPattern ("B", "x.x.x.x.x.x.x.x.")};
    SongMode::Section chorus;
    chorus.name = "Chorus";
    // Speed and humanize are set here only, so the two sections differ in their settings as well
    // as in their chips.
    chorus.speed = 3;
    chorus.humanize = 0.4f;
    chorus.sequence = {kickPattern ("C"), kickPattern ("D"), kickPattern ("E")};
    song.sections = {verse, chorus};
    return song;
}

/** A processor holding a song and its editor, built in one call, with chip 0 of the first section
    loaded and a fresh history. */
struct SongEditor
{
    explicit SongEditor (const SongMode::SectionedProject& song = twoSectionSong())
        : processor (std::make_unique<VexlaAudioProcessor>())
    {
        // The song is in the engine before the editor exists, so the editor is built on it and
        // never sees an empty processor.
        processor->editEngine.setProject (song);
        editor = std::make_unique<VexlaAudioProcessorEditor> (returningUser (*processor));
        editor->setSize (960, 518);
        EditorPendingEditsTestAccess::load (*editor, 0, true, false, true, false);
    }

    ~SongEditor()
    {
        // The editor goes first, because it was built on the processor and must not outlive it.
        editor.reset();
        processor.reset();
    }

    PatternEngine& engine() { return processor->editEngine; }
    // Returns a copy, so a song taken before an edit stays as it was for comparison. The engine
    // must hold a song.
    SongMode::SectionedProject song() { return *processor->editEngine.getSong(); }
    bool pending() { return ProcessorSelection::isEditPending (*processor); }
    int selectedChip() { return ProcessorSelection::selectedChip (*processor); }

    /** Sets a step as the grid does and reports the edit. */
    void setStep (int row, int step, int velocity)
    {
        // The order matters: the editor judges the edit by what the engine holds when it is told.
        // A velocity of 0 clears the step.
        engine().setStepVelocity (row, step, velocity);
        EditorPendingEditsTestAccess::edit (*editor);
    }

    std::unique_ptr<VexlaAudioProcessor> processor;
    std::unique_ptr<VexlaAudioProcessorEditor> editor;
};
} // namespace vexla::test
