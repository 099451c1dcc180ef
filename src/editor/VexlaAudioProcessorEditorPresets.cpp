#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/LibraryPatternLookup.h"
#include "editing/SectionStripGeometry.h"
#include "editing/SongRowGeometry.h"
#include "editing/UserPatternCategories.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "engine/PatternLibrary.h"
#include "library/PresetCatalogue.h"
#include "trovik/ui/ThemeColours.h"

// The pattern chooser: opening the browser with a fresh catalogue, and the user-pattern actions
// offered on its cards.

namespace
{
int categoryNamed (const PresetSelectOverlay& browser, const juce::String& name)
{
    for (int i = 0; i < (int)browser.categories.size(); ++i)
        if (browser.categories[(size_t)i].name == name)
            return i;
    return -1;
}

/** The user pattern at a library index, or null for any other index. */
const Vexla::PatternData* userPatternAt (const PatternEngine& engine, int libraryIndex)
{
    if (libraryIndex < 0 || libraryIndex >= (int)engine.library.size() || engine.userPatternIndices.count (libraryIndex) == 0)
        return nullptr;
    return &engine.library[(size_t)libraryIndex];
}

juce::String trimmedText (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size()).trim();
}
} // namespace

void VexlaAudioProcessorEditor::showPresetDialog (int mode, int preselect, const juce::String& headerNote)
{
    if (presetSelectOverlay == nullptr)
        return;
    auto& browser = *presetSelectOverlay;

    // No hover marks stay visible under the browser.
    if (songRow != nullptr)
        songRow->setHoverIndex (SongRowGeometry::outside);
    if (sectionStrip != nullptr)
        sectionStrip->setHoverCode (SectionStripGeometry::noHit);

    // A browser opened for one chip or section chooses for that one only.
    std::function<bool()> stillAsked;
    if (mode >= 0)
        stillAsked = questionCheck (processor.editEngine.getCurrentSectionIndex(), mode);
    else if (mode == chooseForSectionMode)
        stillAsked = questionCheck (chooserTargetSection);
    browser.onPatternChosen = [this, mode, stillAsked] (int index)
    {
        if (songRow != nullptr)
            songRow->setHoverIndex (SongRowGeometry::outside);
        if (stillAsked && !stillAsked())
        {
            chooserTargetSection = -1;
            sectionAddedSnapshot.reset();
            return;
        }
        applyPresetChoice (index, mode);
    };
    browser.onDeleteUserPattern = [this, mode, headerNote] (int index)
    { confirmDeleteUserPatternFromBrowser (index, mode, headerNote); };
    browser.onRenameUserPattern = [this, mode, headerNote] (int index)
    { renameUserPatternFromBrowser (index, mode, headerNote); };
    browser.setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);

    // The library changes only on the message thread, so it is read without the engine's lock.
    auto& engine = processor.editEngine;
    browser.categories = PresetCatalogue::buildCategories (engine.library, engine.userPatternIndices);
    browser.currentLibraryIndex = (preselect == PresetCatalogue::blankEntryIndex || preselect >= 0) ? preselect : currentLibraryPatternIndex();

    std::deque<int> recent;
    {
        const juce::ScopedLock selection (processor.selectionLock);
        recent = processor.recentPresets;
    }
    browser.recentEntries = PresetCatalogue::buildRecentEntries (recent, engine.library, engine.userPatternIndices);
    browser.headerNote = headerNote;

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
    if (browser.categoryIndex < 0 || browser.categoryIndex >= (int)browser.categories.size())
        browser.categoryIndex = -1;
    browser.refreshCategoryButtonText();

    browser.rebuildPatternButtons();
    browser.recentButton.setEnabled (!browser.recentEntries.empty());
    browser.refreshRecentButtonColours();
    browser.setVisible (true);
    browser.toFront (true);
    browser.resized();
    browser.scrollSelectedIntoView();
    browser.searchBox.grabKeyboardFocus();
    browser.repaint();
}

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

void VexlaAudioProcessorEditor::confirmDeleteUserPatternFromBrowser (int libraryIndex, int mode, const juce::String& headerNote)
{
    const auto* pattern = userPatternAt (processor.editEngine, libraryIndex);
    if (pattern == nullptr)
        return;
    const auto name = trimmedText (pattern->name), category = trimmedText (pattern->section);
    if (name.isEmpty() || category.isEmpty())
        return;

    if (confirmationOverlay == nullptr)
        return deleteUserPattern (name, category, mode, headerNote);

    confirmationOverlay->show ("Delete User Pattern", "Delete \"" + name + "\" from saved patterns?", "Delete",
                               [this, name, category, mode, headerNote]
                               { deleteUserPattern (name, category, mode, headerNote); });
}

void VexlaAudioProcessorEditor::deleteUserPattern (const juce::String& name, const juce::String& category, int mode, const juce::String& headerNote)
{
    const auto failed = [this]
    { showTimedStatus ("Status: Could not delete user pattern", trovik::theme::readableRed()); };

    const auto trimmedName = name.trim(), trimmedCategory = category.trim();
    if (trimmedName.isEmpty() || trimmedCategory.isEmpty())
        return failed();

    auto patterns = Vexla::readUserPatterns();
    const auto before = patterns.size();
    patterns.erase (std::remove_if (patterns.begin(), patterns.end(), [&] (const Vexla::PatternData& pattern)
                                    { return Vexla::userPatternMatches (pattern, trimmedName, trimmedCategory); }),
                    patterns.end());
    if (patterns.size() == before || !Vexla::writeUserPatterns (patterns))
        return failed();

    forgetMovedUserPatternIndices();
    processor.editEngine.loadPatternLibrary();

    showPresetDialog (mode, currentLibraryPatternIndex(), headerNote);
    if (const auto index = categoryNamed (*presetSelectOverlay, category); index >= 0)
        presetSelectOverlay->setCategory (index);
    showTimedStatus ("Status: User pattern deleted - " + name, trovik::theme::readableGreen());
}

void VexlaAudioProcessorEditor::renameUserPatternFromBrowser (int libraryIndex, int mode, const juce::String& headerNote)
{
    const auto* pattern = userPatternAt (processor.editEngine, libraryIndex);
    if (chainNameOverlay == nullptr || pattern == nullptr)
        return;
    const auto oldName = trimmedText (pattern->name), oldCategory = trimmedText (pattern->section);
    if (oldName.isEmpty() || oldCategory.isEmpty())
        return;

    juce::StringArray categories;
    for (const auto& category : collectUserPatternCategories (processor.editEngine, oldCategory))
        categories.add (category);
    chainNameOverlay->onSubmitWithCategory = [this, oldName, oldCategory, mode, headerNote] (const juce::String& newName, const juce::String& newCategory)
    { renameUserPattern (oldName, oldCategory, newName, newCategory, mode, headerNote); };
    chainNameOverlay->openWithCategory ("Rename User Pattern", "Rename", oldName, categories, oldCategory);
}

void VexlaAudioProcessorEditor::renameUserPattern (const juce::String& oldName, const juce::String& oldCategory, const juce::String& newName,
                                                   const juce::String& newCategory, int mode, const juce::String& headerNote)
{
    const auto failed = [this]
    { showTimedStatus ("Status: Could not rename user pattern", trovik::theme::readableRed()); };

    const auto fromName = oldName.trim(), fromCategory = oldCategory.trim();
    const auto toName = newName.trim(), toCategory = newCategory.trim();
    if (fromName.isEmpty() || fromCategory.isEmpty() || toName.isEmpty() || toCategory.isEmpty())
        return failed();

    const auto patterns = Vexla::readUserPatterns();
    const auto found = std::find_if (patterns.begin(), patterns.end(), [&] (const Vexla::PatternData& pattern)
                                     { return Vexla::userPatternMatches (pattern, fromName, fromCategory); });
    if (found == patterns.end())
        return failed();

    // The renamed pattern keeps its place and replaces any other of its new name and category.
    std::vector<Vexla::PatternData> renamed;
    for (auto it = patterns.begin(); it != patterns.end(); ++it)
    {
        if (it == found)
        {
            auto pattern = *it;
            pattern.name = toName.toStdString();
            pattern.section = toCategory.toStdString();
            renamed.push_back (std::move (pattern));
        }
        else if (!Vexla::userPatternMatches (*it, toName, toCategory))
        {
            renamed.push_back (*it);
        }
    }
    if (!Vexla::writeUserPatterns (renamed))
        return failed();

    forgetMovedUserPatternIndices();
    auto& engine = processor.editEngine;
    engine.loadPatternLibrary();

    int newIndex = -1;
    for (const auto index : engine.userPatternIndices)
        if (index < (int)engine.library.size() && Vexla::userPatternMatches (engine.library[(size_t)index], toName, toCategory))
        {
            newIndex = index;
            break;
        }
    if (newIndex < 0)
        return failed();

    showPresetDialog (mode, newIndex, headerNote);
    if (const auto index = categoryNamed (*presetSelectOverlay, toCategory); index >= 0)
        presetSelectOverlay->setCategory (index);
    showTimedStatus ("Status: User pattern renamed - " + toName, trovik::theme::readableGreen());
}

void VexlaAudioProcessorEditor::forgetMovedUserPatternIndices()
{
    const auto& userIndices = processor.editEngine.userPatternIndices;
    const juce::ScopedLock selection (processor.selectionLock);
    processor.recentPresets.clear();
    if (userIndices.count (processor.selectedPatternIndex) > 0)
        processor.selectedPatternIndex = -1;
}
