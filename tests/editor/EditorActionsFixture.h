/*
 * Lets tests act on the editor through the callbacks its controls use, then read back the song,
 * selection, status and undo history that result. The access struct reaches into the editor, and
 * the fixture builds a processor and an editor around a given song and offers short queries on
 * them. A test calls start first, since both pointers are null until then, and may call it again
 * for a fresh pair; references taken from the earlier editor end with that call. Changes from
 * outside reach the window through a timer tick, which the two install helpers run themselves.
 */
#pragma once

#include "editing/SectionEdits.h"
#include "editing/SongAreaTestSupport.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/PatternDragGhost.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "engine/InitPattern.h"
#include "processor/OutsideSongInstalls.h"
#include "support/MessageLoop.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

#include <memory>

/** Reaches the editor's section, chain and chip actions and what they change. */
struct EditorActionsTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    // The calls through sectionStrip use the strip's own callbacks, so a test covers the link from
    // the strip to the editor as well as the action behind it.
    static void setSectionRepeats (Editor& e, int section, int repeats) { e.sectionStrip->onRepeatCountChosen (section, repeats); }
    static void selectSectionFromStrip (Editor& e, int section) { e.sectionStrip->onSectionChosen (section); }
    static void selectSectionFromOutside (Editor& e, int section) { e.selectSectionFromOutside (section); }
    static void moveSection (Editor& e, int from, int insertIndex) { e.sectionStrip->onSectionMoved (from, insertIndex); }
    static void addSection (Editor& e) { e.sectionStrip->onAddSection(); }
    static void renameSection (Editor& e, int section) { e.sectionStrip->onRenameSection (section); }
    static void duplicateSection (Editor& e, int section) { e.sectionStrip->onDuplicateSection (section); }
    static void deleteSection (Editor& e, int section) { e.sectionStrip->onDeleteSection (section); }
    static void dropChipInGap (Editor& e, int chip, int gap) { e.dropChipInGap (chip, gap); }

    static SectionStripComponent& strip (Editor& e) { return *e.sectionStrip; }
    static SongRowComponent& row (Editor& e) { return *e.songRow; }
    static Editor::ChainNameOverlay& nameOverlay (Editor& e) { return *e.chainNameOverlay; }
    static Editor::ConfirmationOverlay& confirmation (Editor& e) { return *e.confirmationOverlay; }
    static PresetSelectOverlay& browser (Editor& e) { return *e.presetSelectOverlay; }
    static juce::Component& dragGhost (Editor& e) { return *e.dragGhost; }

    static const juce::Label& status (Editor& e) { return e.statusLabel; }
    static void loadChip (Editor& e, int chip) { e.loadChainPattern (chip, true, false, true, false); }
    static void tick (Editor& e) { e.timerCallback(); }
    /** Lets any timed message run out, so the tick shows the standing status again. */
    static void expireStatus (Editor& e) { e.statusExpiryMs = e.millisecondCounter() - 1; }
    static const UndoHistory& undo (Editor& e) { return e.undoHistory; }
    static void undoLastStep (Editor& e) { e.undoPatternEdit(); }
    static int chooserTargetSection (Editor& e) { return e.chooserTargetSection; }
    static bool hasSectionAddedSnapshot (Editor& e) { return e.sectionAddedSnapshot.has_value(); }
    static void saveChipPattern (Editor& e, int chip, const juce::String& name, const juce::String& category)
    {
        e.saveChipPattern (chip, name, category);
    }
    /** Sets a step as the grid does and reports the edit. */
    static void editStep (Editor& e, int row, int step, int velocity)
    {
        // handlePatternEdit reports an edit that has already been made, so the step goes into the
        // engine first.
        e.processor.editEngine.setStepVelocity (row, step, velocity);
        e.handlePatternEdit (true);
    }
    static void showRecentPatterns (Editor& e) { e.showPresetHistory(); }
    /** Picks the recent list's first entry with the keys, and waits until the menu has answered. */
    static void chooseFirstRecentPattern (Editor& e)
    {
        auto& host = e.contentWrapper.popupHost;
        ASSERT_EQ (host.getNumChildComponents(), 1) << "the recent list is open";
        auto& menu = *host.getChildComponent (0);
        // Down marks the first entry and Return chooses it; the answer comes through the message
        // loop. The wait is for the menu to close, not for a new pattern, because a choice that is
        // dropped leaves the song as it was.
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&e]
                                                       { return !e.presetHistoryMenu.isOpen(); },
                                                       2000));
    }
};

namespace vexla::test
{
/** A processor over the given song and its editor, built in one call, with chip 0 of the current
    section loaded and a fresh history. */
class EditorActions : public ::testing::Test
{
protected:
    using Access = EditorActionsTestAccess;

    void start (SongMode::SectionedProject song)
    {
        // The editor works on the processor, so it has to go before the assignment below destroys
        // the old one.
        editor.reset();
        processor = std::make_unique<VexlaAudioProcessor>();
        // The song is in place before the editor is built, so the editor starts out on this song
        // and not on the default one.
        processor->editEngine.setProject (std::move (song));
        editor = std::make_unique<VexlaAudioProcessorEditor> (returningUser (*processor));
        Access::loadChip (*editor, 0);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    /** Installs the song as the assistant's "set_json" does, and lets the window see it. */
    void installFromAssistant (const SongMode::SectionedProject& installed)
    {
        // The name is qualified because this member function hides the free function it calls.
        vexla::test::installFromAssistant (*processor, installed);
        Access::tick (*editor);
    }

    /** Restores a host state holding the song, and lets the window see it. */
    void restoreHostState (const SongMode::SectionedProject& restored)
    {
        restoreSong (*processor, restored);
        Access::tick (*editor);
    }

    SongMode::SectionedProject song() { return SectionEdits::copySong (processor->editEngine); }

    juce::StringArray sectionNames()
    {
        juce::StringArray names;
        for (const auto& section : song().sections)
            names.add (section.name);
        return names;
    }

    std::vector<std::string> chainNames (int section)
    {
        std::vector<std::string> names;
        // The copy is held in a local because at() returns a reference into it. Calling song() in
        // the loop header instead would leave the loop walking a destroyed temporary.
        const auto copy = song();
        for (const auto& pattern : copy.sections.at ((size_t)section).sequence)
            names.push_back (pattern.name);
        return names;
    }

    // True only when the buffer is marked dirty and a baseline is held too; one without the other
    // does not count. Both are read under one lock, so they belong to the same moment.
    bool editPending()
    {
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->patternBufferDirty && processor->dirtyProjectBaseline.has_value();
    }

    juce::String selectedSection()
    {
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->selectedSection;
    }

    int selectedChip()
    {
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->selectedSongSlotIndex;
    }

    juce::String statusText() { return Access::status (*editor).getText(); }
    juce::Colour statusColour() { return Access::status (*editor).findColour (juce::Label::textColourId); }

    size_t undoSteps() { return Access::undo (*editor).undoStack.size(); }
    size_t redoSteps() { return Access::undo (*editor).redoStack.size(); }

    // Declared before the editor, so it is destroyed after it even if TearDown has not run.
    std::unique_ptr<VexlaAudioProcessor> processor;
    std::unique_ptr<VexlaAudioProcessorEditor> editor;
};
} // namespace vexla::test
