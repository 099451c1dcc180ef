/*
 * Reads older shapes of the saved state and puts what they meant into the restore's working
 * values, or, for three root attributes, straight into the parameters. Missing elements and
 * unusable entries are skipped, leaving the values gathered so far. Two readers lean on data
 * restored earlier: the variant rule on the live pattern and the engine's selected kit, the chain
 * reader on the pattern library, so those must be in place before the calls.
 */
#include "processor/LegacyStateMigration.h"

#include "engine/PatternEngine.h"
#include "processor/ParameterLayout.h"
#include "processor/StateDocumentNames.h"
#include "processor/StateXml.h"
#include "trovik/core/SafeNumbers.h"

#include <algorithm>
#include <numeric>

namespace
{
// Both ends are included: 60 to 75 gives 16 notes. The last note must not lie below the first, or
// the size cast could ask for a huge vector.
std::vector<int> noteRange (int first, int last)
{
    std::vector<int> notes ((size_t)(last - first + 1));
    std::iota (notes.begin(), notes.end(), first);
    return notes;
}

FactoryKitNoteTable buildFactoryKitNoteTable()
{
    const std::vector<int> single60{60};
    const auto myth = noteRange (60, 75);

    // Each entry is a kit id with six note lists indexed by row. The order inside a list is kept
    // when it is copied into the candidate notes. Some kits give all six rows the same list.
    return {
        {"gm_standard", {{{36, 35}, {38, 40, 39}, {43, 41, 45, 47, 48, 50}, {37, 39, 51, 49, 69, 48}, {42, 82}, {46, 44}}}},
        {"multi_channel", {{single60, single60, single60, single60, single60, single60}}},
        {"tr8s", {{{36, 35}, {38, 40}, {43, 41, 47, 45, 50, 48}, {37, 56, 39, 54, 49, 61, 51, 63}, {42, 44}, {46, 58}}}},
        {"boom_chick", {{{36, 35}, {38, 40}, {43, 41, 45, 61}, {48, 47, 50, 60}, {42, 82}, {46, 44}}}},
        {"uvi_beatbox", {{{36, 35}, {38, 40, 39}, {43, 41, 45, 47}, {49, 51, 37, 56}, {42, 44}, {46}}}},
        {"playbeat", {{{36, 48}, {37, 49}, {38, 50}, {39, 51}, {40, 52}, {41, 53}}}},
        {"atlas_2", {{{36}, {37}, {38}, {39}, {40}, {41}}}},
        {"xo", {{{36}, {37}, {38}, {39}, {40}, {41}}}},
        {"drumcomputer", {{{24}, {25}, {26}, {27}, {28}, {29}}}},
        {"triaz", {{{36}, {37}, {38}, {39}, {40}, {41}}}},
        {"gforce_dmx", {{{36}, {38, 39}, {41, 43, 45}, {49, 51, 37}, {42}, {46}}}},
        {"elektron", {{single60, single60, single60, single60, single60, single60}}},
        {"uvi_falcon_drums", {{{36}, {38, 40}, {39}, {49, 51, 55}, {42}, {44}}}},
        {"microtonic", {{{36}, {37}, {38}, {39, 40}, {41, 42}, {43}}}},
        {"myth_rhythm", {{myth, myth, myth, myth, myth, myth}}},
        {"baby_audio_tekno", {{{36, 37}, {38, 39, 45}, {43, 44, 47, 48}, {46, 49, 50, 51, 52, 53}, {40, 41}, {42}}}},
        {"cherry_audio_kr55c", {{{36}, {38}, {43, 45, 40, 41}, {37, 39, 52, 49}, {42}, {44}}}},
    };
}

bool isRow (int row) { return row >= 0 && row < Vexla::instrumentCount; }
} // namespace

const FactoryKitNoteTable& factoryKitNoteTable()
{
    // A function-local static is initialised once, even if threads arrive together; later calls
    // return the same table.
    static const FactoryKitNoteTable table = buildFactoryKitNoteTable();
    return table;
}

namespace LegacyStateMigration
{
void readParameterAttributes (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters)
{
    const std::pair<const char*, const char*> attributes[] = {
        {"humanize", ParameterIds::humanize},
        {"analogueDrift", ParameterIds::drift},
        {"chaos", ParameterIds::chaos},
    };

    for (const auto& [attribute, parameterId] : attributes)
    {
        if (!root.hasAttribute (attribute))
            continue;

        // A value that is not a finite number would reach the audio thread as it is.
        const auto value = trovik::numbers::finiteFloat (trovik::numbers::readDouble (root.getStringAttribute (attribute)));
        if (!value)
            continue;

        // The number goes in as JUCE's normalised parameter value, without conversion from the
        // parameter's own range. An id the tree does not know is ignored.
        if (auto* parameter = parameters.getParameter (parameterId))
            parameter->setValueNotifyingHost (*value);
    }
}

// Tries the live pattern first, then the kit table. The row must be 0 to 5, since it indexes the
// table's six lists unchecked. In the fallback the bits stay as they came; only the candidate
// notes change.
void applyVariantListRule (RestoredStateValues& values, int row, std::vector<bool>& bits, PatternEngine& editEngine)
{
    const auto setCount = (size_t)std::count (bits.begin(), bits.end(), true);
    const auto key = static_cast<Vexla::Instrument> (row);

    std::vector<int> notes;
    // With no flag set the notes stay empty, so the row goes straight to the kit table. A row's
    // layers win over its single mapped note.
    if (setCount > 0 && values.livePattern.has_value())
    {
        const auto& live = *values.livePattern;
        if (auto layers = live.noteLayers.find (key); layers != live.noteLayers.end())
            notes = layers->second;
        else if (auto mapping = live.noteMappings.find (key); mapping != live.noteMappings.end())
            notes = {mapping->second};
    }

    // The live notes are taken only when there is one for each set flag. Bits true, false, true
    // with live notes 36 and 35 match at 2, so the row gets those two notes and the bits shrink to
    // true, true. With three live notes the counts differ and the kit table decides.
    if (!notes.empty() && notes.size() == setCount)
    {
        values.candidateNotes[row] = notes;
        bits.assign (setCount, true);
        return;
    }

    juce::String selectedId;
    {
        // The lock covers just the copy of the id; the lookup and the vector copies below, which
        // may allocate, run after its release so that other users of the spin lock do not wait on
        // them.
        const juce::SpinLock::ScopedLockType hold (editEngine.lock);
        selectedId = editEngine.catalog.selectedId;
    }

    const auto& table = factoryKitNoteTable();
    if (auto kit = table.find (selectedId); kit != table.end())
        values.candidateNotes[row] = kit->second[(size_t)row];
    else
        values.candidateNotes.erase (row);
}

// A missing or out-of-range row is skipped, a missing note is read with the default 0, and when a
// row appears twice the later entry stands.
void readNoteMappings (const juce::XmlElement& root, RestoredStateValues& values)
{
    const auto* mappings = StateXml::firstChildNamed (root, "MidiMappings");
    if (mappings == nullptr)
        return;

    for (auto* mapping = mappings->getFirstChildElement(); mapping != nullptr; mapping = mapping->getNextElement())
    {
        if (!StateXml::tagNameMatches (*mapping, "Mapping"))
            continue;

        const int row = StateXml::readIntAttribute (*mapping, "instrument", -1);
        if (isRow (row))
            values.legacyMappings[row] = StateXml::readIntAttribute (*mapping, "note", 0);
    }
}

void readChainSteps (const juce::XmlElement& songChain, const std::vector<Vexla::PatternData>& library, RestoredStateValues& values)
{
    auto& sequence = values.chain.sequence;
    int stepsSeen = 0;

    for (auto* step = songChain.getFirstChildElement(); step != nullptr && stepsSeen < SongMode::maxChainLength; step = step->getNextElement())
    {
        if (!StateXml::tagNameMatches (*step, "Step"))
            continue;
        // Counted before the checks, so a step that is skipped for a bad index or as a repeat
        // still uses up one of the allowed steps.
        ++stepsSeen;

        if (!step->hasAttribute ("patternIndex"))
            continue;

        const int index = StateXml::readIntAttribute (*step, "patternIndex", -1);
        if (index < 0 || (size_t)index >= library.size())
            continue;

        const auto& pattern = library[(size_t)index];
        // Neighbouring equal patterns collapse into one: steps A, A, B, A give A, B, A. The
        // comparison is of the patterns, not their indices, so two equal library entries collapse
        // as well.
        if (!sequence.empty() && pattern == sequence.back())
            continue;
        // Steps are appended to whatever the sequence already holds, so its own length is checked
        // apart from the steps seen.
        if ((int)sequence.size() >= SongMode::maxChainLength)
            continue;

        sequence.push_back (pattern);
    }

    values.chainRead = true;
}

void readClockDivisions (const juce::XmlElement& root, RestoredStateValues& values)
{
    const auto* divisions = StateXml::firstChildNamed (root, StateNames::clockDivisions);
    if (divisions == nullptr)
        return;

    // A division without a row reads as -1 and does not count. One valid division is enough to set
    // the flag, which is never cleared here.
    for (auto* division = divisions->getFirstChildElement(); division != nullptr; division = division->getNextElement())
        if (StateXml::tagNameMatches (*division, "Division") && isRow (StateXml::readIntAttribute (*division, "instrument", -1)))
            values.hadClockDivisions = true;
}
} // namespace LegacyStateMigration
