#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/UserPatternCategories.h"
#include "editor/ChainNameOverlay.h"
#include "engine/PatternLibrary.h"
#include "trovik/ui/ThemeColours.h"

// Saving a chip of the chain as a user pattern: the name prompt with its category choices, then
// the user-pattern file and the library. The chain, the pending edit and the undo history stay.

void VexlaAudioProcessorEditor::saveChipAsUserPattern (int chip)
{
    if (songRow == nullptr || chainNameOverlay == nullptr || chip < 0 || chip >= songRow->getChainLength())
        return;

    auto name = juce::String::fromUTF8 (songRow->getChain()[(size_t)chip].name.c_str()).trim();
    if (name.isEmpty())
        name = "User Pattern";
    const juce::String category{"User"};
    juce::StringArray categories;
    for (const auto& choice : collectUserPatternCategories (processor.editEngine, category))
        categories.add (choice);

    chainNameOverlay->onSubmitWithCategory = [this, chip, stillAsked = questionCheck (processor.editEngine.getCurrentSectionIndex(), chip)] (const juce::String& chosenName, const juce::String& chosenCategory)
    {
        if (stillAsked())
            saveChipPattern (chip, chosenName, chosenCategory);
    };
    chainNameOverlay->openWithCategory ("Save Pattern", "Save", name, categories, category);
}

void VexlaAudioProcessorEditor::saveChipPattern (int chip, const juce::String& chosenName, const juce::String& chosenCategory)
{
    const auto name = chosenName.trim(), category = chosenCategory.trim();
    if (name.isEmpty())
        return showTimedStatus ("Status: User pattern name required", trovik::theme::readablePeach());
    if (category.isEmpty())
        return showTimedStatus ("Status: User pattern category required", trovik::theme::readablePeach());

    storeLiveSectionSettings();
    const auto chain = processor.editEngine.getCurrentSectionPatterns();
    if (chip < 0 || chip >= (int)chain.size())
        return;
    auto pattern = chain[(size_t)chip];
    pattern.name = name.toStdString();
    pattern.section = category.toStdString();

    const auto failed = [this]
    { showTimedStatus ("Status: Could not save user pattern", trovik::theme::readableRed()); };

    // A file that is there but unreadable is refused rather than replaced by this one pattern.
    auto file = Vexla::readUserPatternFile();
    if (file.status == Vexla::UserPatternFile::Status::unreadable)
        return failed();

    // One pattern per name: a save replaces the pattern of its name in any letter case.
    auto& patterns = file.patterns;
    const auto same = std::find_if (patterns.begin(), patterns.end(), [&] (const Vexla::PatternData& existing)
                                    { return Vexla::userPatternMatches (existing, name, category); });
    const auto place = same != patterns.end() ? (int)std::distance (patterns.begin(), same) : -1;
    const auto expectedCount = patterns.size() + (place < 0 ? 1 : 0);
    Vexla::placeUserPattern (patterns, std::move (pattern), place);
    if (!Vexla::writeUserPatterns (patterns))
        return failed();

    // Others of its name that were dropped move the later library indices.
    if (patterns.size() != expectedCount)
        forgetMovedUserPatternIndices();
    processor.reloadPatternLibrary();
    auto& engine = processor.editEngine;
    const auto saved = std::any_of (engine.userPatternIndices.begin(), engine.userPatternIndices.end(), [&] (int index)
                                    { return index < (int)engine.library.size() && Vexla::userPatternMatches (engine.library[(size_t)index], name, category); });
    if (!saved)
        return failed();
    showTimedStatus ("Status: User pattern saved - " + name, trovik::theme::readableGreen());
}
