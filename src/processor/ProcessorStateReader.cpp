#include "processor/ProcessorStateReader.h"

#include "engine/SongJson.h"
#include "processor/LegacyStateMigration.h"
#include "processor/ParameterLayout.h"
#include "processor/RestoredStateValues.h"
#include "processor/SectionParameter.h"
#include "processor/SectionSteps.h"
#include "processor/StateDocumentNames.h"
#include "processor/StatePayloadValidation.h"
#include "processor/StateXml.h"
#include "processor/VexlaAudioProcessor.h"
#include "trovik/core/JsonText.h"

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

bool isRow (int row) { return row >= 0 && row < Vexla::instrumentCount; }

juce::String payloadOf (const juce::XmlElement* element)
{
    return element != nullptr ? element->getStringAttribute (StateNames::payload) : juce::String();
}

std::optional<Vexla::PatternData> readPatternPayload (const juce::XmlElement& root, const char* tag)
{
    juce::var parsed;
    if (trovik::json::parse (payloadOf (StateXml::firstChildNamed (root, tag)), parsed).failed() || !parsed.isObject())
        return std::nullopt;
    return Vexla::patternFromVar (parsed);
}

/** The parameter tree as the tree expects it: its own type name whatever the letter case in
    the document, and without values that are not finite numbers (the parameter then takes its
    default), which would otherwise reach the audio thread. */
juce::ValueTree parameterTreeFrom (const juce::XmlElement& element, const juce::Identifier& type)
{
    juce::XmlElement copy (element);
    copy.setTagName (type);

    for (auto* parameter = copy.getFirstChildElement(); parameter != nullptr; parameter = parameter->getNextElement())
        if (parameter->hasAttribute ("value") && !std::isfinite (parameter->getDoubleAttribute ("value")))
            parameter->removeAttribute ("value");

    return juce::ValueTree::fromXml (copy);
}

juce::StringArray commaTokens (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    return tokens;
}

void readNoteLayers (const juce::XmlElement& noteLayers, RestoredStateValues& values, PatternEngine& editEngine)
{
    for (auto* instrument = noteLayers.getFirstChildElement(); instrument != nullptr; instrument = instrument->getNextElement())
    {
        if (!StateXml::tagNameMatches (*instrument, StateNames::instrument) || !instrument->hasAttribute (StateNames::instrumentId))
            continue;

        const int row = StateXml::readIntAttribute (*instrument, StateNames::instrumentId, -1);
        if (!isRow (row))
            continue;

        std::vector<bool> bits;
        for (const auto& token : commaTokens (instrument->getStringAttribute (StateNames::flags)))
            bits.push_back (StateXml::readInt (token) != 0);

        if (instrument->hasAttribute (StateNames::candidateNotes))
        {
            auto& notes = values.candidateNotes[row];
            notes.clear();
            for (const auto& token : commaTokens (instrument->getStringAttribute (StateNames::candidateNotes)))
                notes.push_back (StateXml::readNoteToken (token));
        }
        else
        {
            LegacyStateMigration::applyVariantListRule (values, row, bits, editEngine);
        }

        values.savedMasks[static_cast<Vexla::Instrument> (row)] = std::move (bits);
    }
}

void readMidiChannels (const juce::XmlElement& root, RestoredStateValues& values)
{
    const auto* channels = StateXml::firstChildNamed (root, StateNames::midiChannels);
    if (channels == nullptr)
        return;

    for (auto* element = channels->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (!StateXml::tagNameMatches (*element, StateNames::channel))
            continue;

        const int row = StateXml::readIntAttribute (*element, StateNames::channelInstrument, -1);
        const int channel = StateXml::readIntAttribute (*element, StateNames::channelNumber, 1);
        if (isRow (row) && channel >= 1 && channel <= 16)
            values.savedChannels[row] = channel;
    }
}

/** The song of one section that older documents imply: their chain under the selected name. */
SongMode::SectionedProject songOfOneSection (const juce::String& selectedName, std::vector<Vexla::PatternData> chain)
{
    SongMode::Section section;
    section.name = selectedName.isNotEmpty() ? selectedName : juce::String ("Section 1");
    section.speed = 2;
    section.repeatCount = 1;
    section.sequence = std::move (chain);

    SongMode::SectionedProject song;
    song.sections.push_back (std::move (section));
    song.activeSectionIndex = 0;
    song.sectionPlaybackMode = SongMode::loopSectionMode;
    return song;
}

std::optional<Vexla::PatternData> libraryEntry (PatternEngine& engine, int index)
{
    if (index < 0 || (size_t)index >= engine.library.size())
        return std::nullopt;
    return engine.library[(size_t)index];
}

int clampedActiveSection (PatternEngine& engine, int& sectionCount)
{
    const Lock hold (engine.lock);
    sectionCount = (int)engine.song.sections.size();
    return sectionCount > 0 ? juce::jlimit (0, sectionCount - 1, engine.song.activeSectionIndex) : 0;
}
} // namespace

Vexla::PatternData resolveRestoredLivePattern (const std::optional<Vexla::PatternData>& restoredLivePattern, VexlaAudioProcessor& processor)
{
    auto& engine = processor.editEngine;

    int patternIndex = -1;
    {
        const juce::ScopedLock hold (processor.selectionLock);
        patternIndex = processor.selectedPatternIndex;
    }

    Vexla::PatternData pattern;
    if (restoredLivePattern.has_value())
    {
        pattern = *restoredLivePattern;
    }
    else if (auto entry = libraryEntry (engine, patternIndex))
    {
        pattern = std::move (*entry);
    }
    else
    {
        const Lock hold (engine.lock);
        pattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    }

    if (pattern.name.empty())
        pattern.name = "Init";
    if (pattern.section.empty())
        pattern.section = "Basic Patterns";
    return pattern;
}

void VexlaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes);
    stateRestoreCounter.fetch_add (1);
}

void VexlaAudioProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    // Even a block refused below ends every kit-editor preview.
    for (auto* engine : {&editEngine, &audioEngine})
        for (auto& preview : engine->rowPreview)
            preview.store (0);

    const auto document = StateXml::readStateBlock (data, sizeInBytes);
    if (document == nullptr || !StateXml::tagNameMatches (*document, StateNames::root))
        return;

    const auto& root = *document;
    if (!validateStatePayloads (root))
        return;

    const auto restoredSectionName = root.getStringAttribute (StateNames::selectedSection);
    const int patternIndex = StateXml::readIntAttribute (root, StateNames::selectedPatternIndex, -1);
    const bool dirty = root.getBoolAttribute (StateNames::patternBufferDirty, false);
    {
        const juce::ScopedLock hold (selectionLock);
        selectedSection = restoredSectionName;
        selectedPatternIndex = patternIndex;
        selectedSongSlotIndex = StateXml::readIntAttribute (root, StateNames::selectedSongSlotIndex, 0);
        patternBufferDirty = dirty;
        dirtyProjectBaseline.reset();
    }

    {
        const Lock hold (editEngine.lock);
        editEngine.octaveOffset.store (juce::jlimit (-4, 4, StateXml::readIntAttribute (root, StateNames::octaveOffset, 0)));
    }

    const auto treeType = parameters.state.getType();
    if (const auto* tree = StateXml::firstChildNamed (root, treeType.toString()))
        parameters.replaceState (parameterTreeFrom (*tree, treeType));
    else
        LegacyStateMigration::readParameterAttributes (root, parameters);

    // Present but empty is passed on as it is, and selects nothing.
    editEngine.selectProfile (root.hasAttribute (StateNames::deviceProfileId) ? root.getStringAttribute (StateNames::deviceProfileId)
                                                                              : DeviceProfiles::generalMidiProfileId,
                              false, false);
    editEngine.setFillMode (false);

    RestoredStateValues values;
    values.livePattern = readPatternPayload (root, StateNames::livePattern);
    values.fillBase = readPatternPayload (root, StateNames::fillBasePattern);

    if (const auto* noteLayers = StateXml::firstChildNamed (root, StateNames::noteLayers))
        readNoteLayers (*noteLayers, values, editEngine);
    else if (!values.livePattern.has_value())
        LegacyStateMigration::readNoteMappings (root, values);

    readMidiChannels (root, values);
    LegacyStateMigration::readClockDivisions (root, values);

    juce::String ignoredMessage;
    if (const auto text = payloadOf (StateXml::firstChildNamed (root, StateNames::sectionedProject)); text.isNotEmpty())
        values.songRead = SongMode::parseSongJson (values.song, text, ignoredMessage);

    if (const auto* chain = StateXml::firstChildNamed (root, StateNames::songChain))
    {
        if (const auto text = payloadOf (chain); text.isNotEmpty())
            values.chainRead = SongMode::parseSequenceJson (values.chain, text, ignoredMessage);
        else
            LegacyStateMigration::readChainSteps (*chain, editEngine.library, values);
    }

    if (!values.songRead)
    {
        if (!values.chainRead || values.chain.sequence.empty())
        {
            values.chain.sequence = {resolveRestoredLivePattern (values.livePattern, *this)};
            const juce::ScopedLock hold (selectionLock);
            selectedSongSlotIndex = 0;
        }
        values.song = songOfOneSection (restoredSectionName, std::move (values.chain.sequence));
    }

    SongMode::normaliseSong (values.song);
    for (size_t i = 0; i < values.song.sections.size(); ++i)
    {
        auto& section = values.song.sections[i];
        if (section.name.trim().isEmpty())
            section.name = "Section " + juce::String (i + 1);
        if (section.sequence.empty())
            section.sequence = {resolveRestoredLivePattern (values.livePattern, *this)};
    }

    std::optional<SongMode::SectionedProject> baseline;
    if (dirty)
    {
        SongMode::SectionedProject read;
        if (const auto text = payloadOf (StateXml::firstChildNamed (root, StateNames::dirtyProjectBaseline)); text.isNotEmpty())
            if (SongMode::parseSongJson (read, text, ignoredMessage) && !read.sections.empty())
                baseline = std::move (read);

        if (baseline.has_value())
        {
            const juce::ScopedLock hold (selectionLock);
            SongMode::assignOptionalProject (dirtyProjectBaseline, *baseline);
        }
    }

    std::map<Vexla::Instrument, std::vector<int>> noteMap;
    for (const auto& [row, notes] : values.candidateNotes)
        noteMap[static_cast<Vexla::Instrument> (row)] = notes;
    for (const auto& section : values.song.sections)
        for (const auto& pattern : section.sequence)
            SongMode::mergeNoteLayers (noteMap, pattern);
    if (baseline.has_value())
        for (const auto& section : baseline->sections)
            for (const auto& pattern : section.sequence)
                SongMode::mergeNoteLayers (noteMap, pattern);
    if (values.livePattern.has_value())
        SongMode::mergeNoteLayers (noteMap, *values.livePattern);
    if (values.fillBase.has_value())
        SongMode::mergeNoteLayers (noteMap, *values.fillBase);
    for (const auto& [row, note] : values.legacyMappings)
        noteMap[static_cast<Vexla::Instrument> (row)].push_back (note);

    PatternEngine::VariantNotes variantNotes;
    for (const auto& [row, notes] : noteMap)
        variantNotes[(int)row] = notes;

    editEngine.setVariantNotes (variantNotes);
    juce::String profileId;
    {
        const Lock hold (editEngine.lock);
        profileId = editEngine.catalog.selectedId;
    }
    audioEngine.selectProfile (profileId, false, false);
    audioEngine.setVariantNotes (variantNotes);

    // The previous song comes back in values.song and goes with it.
    editEngine.setProject (values.song);

    int sectionCount = 0;
    const int activeSection = clampedActiveSection (editEngine, sectionCount);
    const auto shownName = editEngine.getSectionDisplayName (activeSection);
    {
        const juce::ScopedLock hold (selectionLock);
        selectedSection = shownName;
    }
    if (!values.savedChannels.empty())
        editEngine.setRowChannels (values.savedChannels);

    int chainLength = 0;
    {
        const Lock hold (editEngine.lock);
        if (sectionCount > 0 && (size_t)activeSection < editEngine.song.sections.size())
            chainLength = (int)editEngine.song.sections[(size_t)activeSection].sequence.size();
    }
    {
        const juce::ScopedLock hold (selectionLock);
        if (selectedSongSlotIndex < 0 || selectedSongSlotIndex >= chainLength)
            selectedSongSlotIndex = chainLength >= 1 ? 0 : -1;
    }

    if (sectionParameter != nullptr)
        sectionParameter->setValue (sectionValueForStep (activeSection, sectionParameter->getNumSteps() - 1));

    loadedSectionIndex.store (-1);
    loadedPatternIndex.store (-1);

    const bool fill = fillModeValue != nullptr && fillModeValue->load() > 0.5f;
    const auto selectedEntry = libraryEntry (editEngine, patternIndex);
    const auto turnFillOn = [this]
    {
        if (!editEngine.setFillMode (true))
            if (auto* parameter = parameters.getParameter (ParameterIds::fillMode))
                parameter->setValueNotifyingHost (0.0f);
    };

    if (fill && values.fillBase.has_value())
    {
        {
            const Lock hold (editEngine.lock);
            editEngine.applyPattern (*values.fillBase, selectedEntry, patternIndex, true);
        }
        turnFillOn();
    }
    else if (values.livePattern.has_value())
    {
        {
            const Lock hold (editEngine.lock);
            editEngine.applyPattern (*values.livePattern, selectedEntry, patternIndex, true);
        }
        if (fill)
            turnFillOn();
    }
    else
    {
        if (selectedEntry.has_value())
        {
            const Lock hold (editEngine.lock);
            editEngine.applyPattern (*selectedEntry, std::nullopt, patternIndex, true);
        }
        if (!values.savedMasks.empty())
            editEngine.applyVariantNotes (values.savedMasks, values.candidateNotes);
        for (const auto& [row, note] : values.legacyMappings)
        {
            const Lock hold (editEngine.lock);
            editEngine.enableVariantsForNotes (editEngine.liveVariantMasks, row, {note});
        }
        if (values.hadClockDivisions)
            editEngine.clearClockDivisions();
        if (fill)
            turnFillOn();
    }

    if (!values.savedMasks.empty())
        editEngine.applyVariantNotes (values.savedMasks, values.candidateNotes);
    if (!values.savedChannels.empty())
        editEngine.setRowChannels (values.savedChannels);
    if (values.hadClockDivisions)
        editEngine.clearClockDivisions();
}
