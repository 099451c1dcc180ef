/*
 * Opens the pattern browser and carries out the deleting and renaming of user patterns offered
 * there. askForPreset fixes the mode, target and validity check in a PresetQuestion, which travels
 * by value through the browser's callbacks and the overlays, so that an answer reaches what it was
 * asked for. A delete or rename turns the library index into a name, category and position, edits
 * the stored list, drops remembered indices, reloads the library and opens the browser again with
 * the same question. Library indices are not trusted across that reload, since patterns can move.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/LibraryPatternLookup.h"
#include "editing/SectionStripGeometry.h"
#include "editing/SongRowGeometry.h"
#include "editing/UserPatternCategories.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/ProcessorSelection.h"
#include "engine/PatternLibrary.h"
#include "library/PresetCatalogue.h"
#include "trovik/ui/ThemeColours.h"

#include <optional>

// The pattern chooser: opening the browser with a fresh catalogue, and the user-pattern actions
// offered on its cards.

namespace
{
// The match is exact and the first of several equal names wins. On -1 the callers leave the
// browser's category as it is.
int categoryNamed (const PresetSelectOverlay& browser, const juce::String& name)
{
    for (int i = 0; i < (int)browser.categories.size(); ++i)
        if (browser.categories[(size_t)i].name == name)
            return i;
    return -1;
}

juce::String trimmedText (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size()).trim();
}

/** The user pattern at a library index as the user chose it; none for any other index or a
    pattern whose trimmed name or category is empty. */
std::optional<Vexla::ChosenUserPattern> chosenUserPattern (const PatternEngine& engine, int libraryIndex)
{
    const auto& users = engine.userPatternIndices;
    const auto at = users.find (libraryIndex);
    if (at == users.end() || libraryIndex < 0 || libraryIndex >= (int)engine.library.size())
        return std::nullopt;

    const auto& pattern = engine.library[(size_t)libraryIndex];
    // The first field is the position among the user patterns, not in the library: with indices
    // held in the order 40, 41, 45, library index 45 gives 2.
    Vexla::ChosenUserPattern chosen{(int)std::distance (users.begin(), at), trimmedText (pattern.name), trimmedText (pattern.section)};
    if (chosen.name.isEmpty() || chosen.section.isEmpty())
        return std::nullopt;
    return chosen;
}
} // namespace

// The check is as narrow as the mode allows: one section for chooseForSectionMode, one chip for a
// mode of 0 or more, and otherwise the whole chain. Mode 2 therefore asks about chip 2 of the
// current section.
VexlaAudioProcessorEditor::PresetQuestion VexlaAudioProcessorEditor::askForPreset (int mode, const juce::String& headerNote)
{
    const auto current = processor.editEngine.getCurrentSectionIndex();
    PresetQuestion question;
    question.mode = mode;
    question.headerNote = headerNote;
    // A section choice may concern a section other than the current one, so its target comes from
    // chooserTargetSection.
    question.target = {mode == chooseForSectionMode ? chooserTargetSection : current, ProcessorSelection::selectedChip (processor)};
    // A choice goes to the chip, the section or the chain it was asked for only.
    if (mode == chooseForSectionMode)
        question.stillAsked = questionCheck (chooserTargetSection);
    else
        question.stillAsked = questionCheck (current, mode >= 0 ? mode : wholeChain);
    return question;
}

void VexlaAudioProcessorEditor::showPresetDialog (int mode, int preselect, const juce::String& headerNote)
{
    showPresetDialog (askForPreset (mode, headerNote), preselect);
}

void VexlaAudioProcessorEditor::showPresetDialog (const PresetQuestion& question, int preselect)
{
    if (presetSelectOverlay == nullptr)
        return;
    auto& browser = *presetSelectOverlay;

    // No hover marks stay visible under the browser.
    if (songRow != nullptr)
        songRow->setHoverIndex (SongRowGeometry::outside);
    if (sectionStrip != nullptr)
        sectionStrip->setHoverCode (SectionStripGeometry::noHit);

    // The callbacks run after this method has returned, so they hold copies of the question. Each
    // opening replaces them, and with them the question of the opening before.
    browser.onPatternChosen = [this, question] (int index)
    {
        if (songRow != nullptr)
            songRow->setHoverIndex (SongRowGeometry::outside);
        if (!question.stillAsked())
        {
            // A dropped answer also ends the pending section choice, so neither its target nor its
            // snapshot reaches a later one.
            chooserTargetSection = -1;
            sectionAddedSnapshot.reset();
            return;
        }
        applyPresetChoice (index, question.mode, question.target);
    };
    browser.onDeleteUserPattern = [this, question] (int index)
    { confirmDeleteUserPatternFromBrowser (index, question); };
    browser.onRenameUserPattern = [this, question] (int index)
    { renameUserPatternFromBrowser (index, question); };
    browser.setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);

    // The library changes only on the message thread, so it is read without the engine's lock.
    auto& engine = processor.editEngine;
    browser.categories = PresetCatalogue::buildCategories (engine.library, engine.userPatternIndices);
    // The blank entry or a real index is taken as given, so 7 stays 7. Another negative value
    // means no wish, and the current pattern is looked up instead.
    browser.currentLibraryIndex = (preselect == PresetCatalogue::blankEntryIndex || preselect >= 0) ? preselect : currentLibraryPatternIndex();

    std::deque<int> recent;
    {
        // Copied under the lock, so that the entries can be built after it is released.
        const juce::ScopedLock selection (processor.selectionLock);
        recent = processor.recentPresets;
    }
    browser.recentEntries = PresetCatalogue::buildRecentEntries (recent, engine.library, engine.userPatternIndices);
    browser.headerNote = question.headerNote;

    // A search shows its result again; a browser left in recent mode stays there while the list
    // has entries; otherwise it starts at the current pattern in "All patterns".
    if (browser.searchBox.getText().trim().isNotEmpty())
    {
        browser.recentMode = false;
    }
    else if (!(browser.recentMode && !browser.recentEntries.empty()))
    {
        browser.recentMode = false;
        browser.selectedLibraryIndex = browser.currentLibraryIndex;
        browser.categoryIndex = -1;
    }
    // The categories were just rebuilt and may be fewer than before. With five of them, a kept
    // index of 5 would point past the end and falls back to -1, "All patterns".
    if (browser.categoryIndex < 0 || browser.categoryIndex >= (int)browser.categories.size())
        browser.categoryIndex = -1;
    browser.refreshCategoryButtonText();

    browser.rebuildPatternButtons();
    browser.recentButton.setEnabled (!browser.recentEntries.empty());
    browser.refreshRecentButtonColours();
    browser.setVisible (true);
    browser.toFront (true);
    // Called directly because setBounds triggers no layout when the size is unchanged, as on a
    // second opening. The scrolling below needs the rebuilt buttons in place.
    browser.resized();
    browser.scrollSelectedIntoView();
    browser.searchBox.grabKeyboardFocus();
    browser.repaint();
}

// The remembered library index wins. Without one, the selected chip's pattern is compared with the
// library, and -1 means that the chip does not exist or nothing matched. The selection lock is
// released before the engine is asked for its chain, so the two locks are not nested here.
int VexlaAudioProcessorEditor::currentLibraryPatternIndex()
{
    int selectedPattern = -1, selectedChip = 0;
    {
        const juce::ScopedLock selection (processor.selectionLock);
        selectedPattern = processor.selectedPatternIndex;
        selectedChip = processor.selectedSongSlotIndex;
    }
    if (selectedPattern >= 0)
        return selectedPattern;

    // A copy of the chain, repeat counts clamped, taken under the engine's lock.
    const auto chain = processor.editEngine.getCurrentSectionPatterns();
    if (selectedChip < 0 || selectedChip >= (int)chain.size())
        return -1;
    return findLibraryPatternIndex (processor.editEngine.library, chain[(size_t)selectedChip]);
}

// The pattern is identified before the question is shown, and the answer carries that identity
// instead of the index, which could mean another pattern by then.
void VexlaAudioProcessorEditor::confirmDeleteUserPatternFromBrowser (int libraryIndex, const PresetQuestion& question)
{
    const auto chosen = chosenUserPattern (processor.editEngine, libraryIndex);
    if (!chosen.has_value())
        return;

    // Without a confirmation card the delete goes ahead at once.
    if (confirmationOverlay == nullptr)
        return deleteUserPattern (*chosen, question);

    confirmationOverlay->show ("Delete User Pattern", "Delete \"" + chosen->name + "\" from saved patterns?", "Delete",
                               [this, chosen = *chosen, question]
                               { deleteUserPattern (chosen, question); });
}

void VexlaAudioProcessorEditor::deleteUserPattern (const Vexla::ChosenUserPattern& chosen, const PresetQuestion& question)
{
    const auto failed = [this]
    { showTimedStatus ("Status: Could not delete user pattern", trovik::theme::readableRed()); };

    // The stored list is read afresh and searched for the chosen pattern. Until the write has
    // succeeded nothing in memory changes, so a failure leaves the library and selection as they
    // were.
    auto patterns = Vexla::readUserPatterns();
    const auto at = Vexla::findChosenUserPattern (patterns, chosen);
    if (at < 0)
        return failed();
    patterns.erase (patterns.begin() + at);
    if (!Vexla::writeUserPatterns (patterns))
        return failed();

    // Must come before the reload: it compares the selection with the user indices of the library
    // that is about to be replaced.
    forgetMovedUserPatternIndices();
    processor.reloadPatternLibrary();

    showPresetDialog (question, currentLibraryPatternIndex());
    // Set after the dialog has opened, because opening may go back to "All patterns". If the
    // deleted pattern was the last of its category, the name is no longer found and the browser
    // stays where it opened.
    if (const auto index = categoryNamed (*presetSelectOverlay, chosen.section); index >= 0)
        presetSelectOverlay->setCategory (index);
    showTimedStatus ("Status: User pattern deleted - " + chosen.name, trovik::theme::readableGreen());
}

void VexlaAudioProcessorEditor::renameUserPatternFromBrowser (int libraryIndex, const PresetQuestion& question)
{
    const auto chosen = chosenUserPattern (processor.editEngine, libraryIndex);
    if (chainNameOverlay == nullptr || !chosen.has_value())
        return;

    juce::StringArray categories;
    // The chosen pattern's own category is passed along when the list is collected, and it is also
    // the one the overlay opens with.
    for (const auto& category : collectUserPatternCategories (processor.editEngine, chosen->section))
        categories.add (category);
    chainNameOverlay->onSubmitWithCategory = [this, chosen = *chosen, question] (const juce::String& newName, const juce::String& newCategory)
    { renameUserPattern (chosen, newName, newCategory, question); };
    chainNameOverlay->openWithCategory ("Rename User Pattern", "Rename", chosen->name, categories, chosen->section);
}

void VexlaAudioProcessorEditor::renameUserPattern (const Vexla::ChosenUserPattern& chosen, const juce::String& newName,
                                                   const juce::String& newCategory, const PresetQuestion& question)
{
    const auto failed = [this]
    { showTimedStatus ("Status: Could not rename user pattern", trovik::theme::readableRed()); };

    // Trimmed first, so a name or category of spaces alone is refused before the stored list is
    // read.
    const auto toName = newName.trim(), toCategory = newCategory.trim();
    if (toName.isEmpty() || toCategory.isEmpty())
        return failed();

    auto patterns = Vexla::readUserPatterns();
    const auto at = Vexla::findChosenUserPattern (patterns, chosen);
    if (at < 0)
        return failed();

    // The renamed pattern keeps its place and replaces any other of its new name and category.
    auto renamed = patterns[(size_t)at];
    renamed.name = toName.toStdString();
    renamed.section = toCategory.toStdString();
    Vexla::placeUserPattern (patterns, std::move (renamed), at);
    if (!Vexla::writeUserPatterns (patterns))
        return failed();

    forgetMovedUserPatternIndices();
    processor.reloadPatternLibrary();

    auto& engine = processor.editEngine;
    // The old index may be out of date, since replacing a namesake shortens the list and shifts
    // what follows. The pattern is therefore found again by its new name and category.
    int newIndex = -1;
    for (const auto index : engine.userPatternIndices)
        if (index < (int)engine.library.size() && Vexla::userPatternMatches (engine.library[(size_t)index], toName, toCategory))
        {
            newIndex = index;
            break;
        }
    if (newIndex < 0)
        return failed();

    showPresetDialog (question, newIndex);
    if (const auto index = categoryNamed (*presetSelectOverlay, toCategory); index >= 0)
        presetSelectOverlay->setCategory (index);
    showTimedStatus ("Status: User pattern renamed - " + toName, trovik::theme::readableGreen());
}

// Recent entries are plain library indices: once pattern 40 is deleted, the former 41 answers to
// 40. The whole list is cleared, while the selection is dropped only if it was a user pattern.
// With -1, currentLibraryPatternIndex finds the pattern by comparison instead.
void VexlaAudioProcessorEditor::forgetMovedUserPatternIndices()
{
    const auto& userIndices = processor.editEngine.userPatternIndices;
    const juce::ScopedLock selection (processor.selectionLock);
    processor.recentPresets.clear();
    if (userIndices.count (processor.selectedPatternIndex) > 0)
        processor.selectedPatternIndex = -1;
}
