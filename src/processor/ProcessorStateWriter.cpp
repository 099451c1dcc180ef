#include "engine/SongJson.h"
#include "processor/StateDocumentNames.h"
#include "processor/VexlaAudioProcessor.h"
#include "trovik/core/JsonText.h"

namespace
{
juce::String jsonText (const juce::var& value)
{
    return trovik::json::toText (value, trovik::json::Layout::multiLine);
}

void appendPayload (juce::XmlElement& root, const char* tag, const juce::String& json)
{
    root.createNewChildElement (tag)->setAttribute (StateNames::payload, json);
}

/** "1" for each enabled sound and "0" for each other, joined with commas. */
juce::String flagsText (const std::vector<bool>& mask)
{
    juce::StringArray tokens;
    for (const bool on : mask)
        tokens.add (on ? "1" : "0");
    return tokens.joinIntoString (",");
}

juce::String notesText (const std::vector<int>& notes)
{
    juce::StringArray tokens;
    for (const int note : notes)
        tokens.add (juce::String (note));
    return tokens.joinIntoString (",");
}
} // namespace

void VexlaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateInformation (destData);
}

void VexlaAudioProcessor::writeStateInformation (juce::MemoryBlock& destData)
{
    using Lock = juce::SpinLock::ScopedLockType;

    juce::XmlElement root (StateNames::root);

    int sectionCount = 0, activeSection = 0;
    {
        const Lock hold (editEngine.lock);
        sectionCount = (int)editEngine.song.sections.size();
        activeSection = editEngine.song.activeSectionIndex;
    }
    const int shownSection = sectionCount > 0 ? juce::jlimit (0, sectionCount - 1, activeSection) : 0;
    root.setAttribute (StateNames::selectedSection, editEngine.getSectionDisplayName (shownSection));

    int patternIndex = -1, songSlot = 0;
    bool dirty = false;
    std::optional<SongMode::SectionedProject> baseline;
    {
        const juce::ScopedLock hold (selectionLock);
        patternIndex = selectedPatternIndex;
        songSlot = selectedSongSlotIndex;
        dirty = patternBufferDirty;
        if (dirty)
            baseline = dirtyProjectBaseline;
    }
    root.setAttribute (StateNames::selectedPatternIndex, patternIndex);
    root.setAttribute (StateNames::selectedSongSlotIndex, songSlot);
    root.setAttribute (StateNames::patternBufferDirty, dirty ? "1" : "0");

    int octave = 0;
    {
        const Lock hold (editEngine.lock);
        octave = editEngine.octaveOffset.load();
    }
    root.setAttribute (StateNames::octaveOffset, octave);

    root.addChildElement (parameters.copyState().createXml().release());

    juce::String profileId;
    Vexla::PatternData live;
    std::optional<Vexla::PatternData> fillBase;
    PatternEngine::MaskMap masks;
    SongMode::SectionedProject song;
    {
        const Lock hold (editEngine.lock);
        profileId = editEngine.catalog.selectedId;
        live = editEngine.buildPattern (editEngine.patternName, editEngine.patternSection, editEngine.liveRows,
                                        editEngine.liveVariantMasks, editEngine.liveClockDivisions);
        fillBase = editEngine.fillSavedLive;
        masks = editEngine.liveVariantMasks;
        song.sections = editEngine.song.sections;
        song.activeSectionIndex = editEngine.song.activeSectionIndex;
        song.sectionPlaybackMode = editEngine.song.sectionPlaybackMode;
    }
    root.setAttribute (StateNames::deviceProfileId, profileId);

    appendPayload (root, StateNames::livePattern, jsonText (Vexla::patternToVar (live, true)));

    if (baseline.has_value())
        appendPayload (root, StateNames::dirtyProjectBaseline, SongMode::projectToVar (*baseline, true));

    if (fillBase.has_value())
        appendPayload (root, StateNames::fillBasePattern, jsonText (Vexla::patternToVar (*fillBase, true)));

    const auto variantNotes = editEngine.getVariantNotes();
    auto* noteLayers = root.createNewChildElement (StateNames::noteLayers);
    for (const auto& [row, mask] : masks)
    {
        auto* instrument = noteLayers->createNewChildElement (StateNames::instrument);
        instrument->setAttribute (StateNames::instrumentId, (int)row);
        instrument->setAttribute (StateNames::flags, flagsText (mask));
        const auto notes = variantNotes.find ((int)row);
        instrument->setAttribute (StateNames::candidateNotes, notes != variantNotes.end() ? notesText (notes->second) : juce::String());
    }

    auto* midiChannels = root.createNewChildElement (StateNames::midiChannels);
    for (const auto& [row, channel] : editEngine.getRowChannels())
    {
        auto* element = midiChannels->createNewChildElement (StateNames::channel);
        element->setAttribute (StateNames::channelInstrument, row);
        element->setAttribute (StateNames::channelNumber, channel);
    }

    root.createNewChildElement (StateNames::clockDivisions);

    SongMode::normaliseSong (song);
    appendPayload (root, StateNames::sectionedProject, SongMode::projectToVar (song, true));

    juce::Array<juce::var> chain;
    for (const auto& pattern : editEngine.getCurrentSectionPatterns())
        chain.add (Vexla::patternToVar (pattern, true));
    auto chainObject = std::make_unique<juce::DynamicObject>();
    chainObject->setProperty (StateNames::sequence, chain);
    appendPayload (root, StateNames::songChain, jsonText (juce::var (chainObject.release())));

    copyXmlToBinary (root, destData);
}
