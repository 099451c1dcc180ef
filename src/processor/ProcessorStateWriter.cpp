/*
 * Builds the plug-in's saved state as one XML document and hands it to the host as binary. The
 * work runs in three stages under stateLock: copy what is needed from the edit engine under its
 * spin lock, copy the selection under selectionLock, then turn the copies into attributes and
 * child elements with neither inner lock held. Larger values go through appendPayload as text in a
 * child's attribute, while sounds and channels become one small element per row.
 */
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

// Keeps the list's order, because flag i in the neighbouring attribute belongs to note i: {36, 38}
// becomes "36,38". An empty list gives an empty text.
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
    // No apply, restore or kit switch runs while the state is read, and the engine is read in
    // one lock section: the document is one consistent picture.
    const juce::ScopedLock serialised (stateLock);

    // Declared outside the lock's scope so that the copies outlive it; everything below works on
    // these and not on the engine.
    juce::String profileId;
    int octave = 0;
    PatternEngine::LivePatternParts liveParts;
    std::optional<Vexla::PatternData> fillBase;
    PatternEngine::RowChannels channels;
    PatternEngine::SongSnapshot song;
    {
        // The audio thread takes this lock when a pattern starts: copy, and build outside it.
        const juce::SpinLock::ScopedLockType hold (editEngine.lock);
        profileId = editEngine.catalog.selectedId;
        octave = editEngine.octaveOffset.load();
        liveParts = editEngine.livePatternParts();
        fillBase = editEngine.fillSavedLive;
        channels = editEngine.rowChannelsLocked();
        song = editEngine.song;
    }
    // Building the pattern from its copied parts happens only here, after the spin lock is
    // released, so the audio thread never waits for it.
    const auto live = liveParts.build();
    const auto& masks = liveParts.masks;
    const auto& variantNotes = liveParts.notes;

    int patternIndex = -1, songSlot = 0;
    bool dirty = false;
    std::optional<SongMode::SectionedProject> baseline;
    {
        // Taken after the engine's lock has been released, so this method never holds the two
        // together. The baseline is copied only when the buffer is dirty; otherwise it stays empty
        // and no element is written for it.
        const juce::ScopedLock hold (selectionLock);
        patternIndex = selectedPatternIndex;
        songSlot = selectedSongSlotIndex;
        dirty = patternBufferDirty;
        if (dirty)
            baseline = dirtyProjectBaseline;
    }

    juce::XmlElement root (StateNames::root);

    const int sectionCount = (int)song->sections.size();
    // The active index is clamped because the snapshot has not been normalised at this point:
    // index 5 with 3 sections names section 2, and a song without sections uses 0.
    const int shownSection = sectionCount > 0 ? juce::jlimit (0, sectionCount - 1, song->activeSectionIndex) : 0;
    root.setAttribute (StateNames::selectedSection, sectionDisplayName (*song, shownSection));
    root.setAttribute (StateNames::selectedPatternIndex, patternIndex);
    root.setAttribute (StateNames::selectedSongSlotIndex, songSlot);
    root.setAttribute (StateNames::patternBufferDirty, dirty ? "1" : "0");
    root.setAttribute (StateNames::octaveOffset, octave);

    // The root element takes ownership of the released XML and deletes it with itself.
    root.addChildElement (parameters.copyState().createXml().release());

    root.setAttribute (StateNames::deviceProfileId, profileId);

    appendPayload (root, StateNames::livePattern, jsonText (Vexla::patternToVar (live, true)));

    if (baseline.has_value())
        appendPayload (root, StateNames::dirtyProjectBaseline, SongMode::projectToVar (*baseline, true));

    if (fillBase.has_value())
        appendPayload (root, StateNames::fillBasePattern, jsonText (Vexla::patternToVar (*fillBase, true)));

    auto* noteLayers = root.createNewChildElement (StateNames::noteLayers);
    // The masks decide which rows are written. A row with a mask but no candidate notes still gets
    // its element, with an empty notes attribute.
    for (const auto& [row, mask] : masks)
    {
        auto* instrument = noteLayers->createNewChildElement (StateNames::instrument);
        instrument->setAttribute (StateNames::instrumentId, (int)row);
        instrument->setAttribute (StateNames::flags, flagsText (mask));
        const auto notes = variantNotes.find ((int)row);
        instrument->setAttribute (StateNames::candidateNotes, notes != variantNotes.end() ? notesText (notes->second) : juce::String());
    }

    auto* midiChannels = root.createNewChildElement (StateNames::midiChannels);
    for (const auto& [row, channel] : channels)
    {
        auto* element = midiChannels->createNewChildElement (StateNames::channel);
        element->setAttribute (StateNames::channelInstrument, row);
        element->setAttribute (StateNames::channelNumber, channel);
    }

    root.createNewChildElement (StateNames::clockDivisions);

    // The snapshot never changes: serialised outside the engine's lock.
    auto normalised = *song;
    // Works on a copy, since the snapshot is shared and must stay unchanged. The chain below
    // indexes sections with activeSectionIndex unchecked, so it relies on this call having left a
    // valid index.
    SongMode::normaliseSong (normalised);
    appendPayload (root, StateNames::sectionedProject, SongMode::projectToVar (normalised, true));

    juce::Array<juce::var> chain;
    for (const auto& pattern : normalised.sections[(size_t)normalised.activeSectionIndex].sequence)
        chain.add (Vexla::patternToVar (pattern, true));
    auto chainObject = std::make_unique<juce::DynamicObject>();
    chainObject->setProperty (StateNames::sequence, chain);
    // The var takes over the released object and frees it through its reference count.
    appendPayload (root, StateNames::songChain, jsonText (juce::var (chainObject.release())));

    copyXmlToBinary (root, destData);
}
