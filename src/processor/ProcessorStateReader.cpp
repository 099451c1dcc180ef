/*
 * Restores the processor from a host's saved state block. The block is parsed and validated before
 * selection, parameters or song are touched; its pieces are then read into a RestoredStateValues,
 * gaps in the song are filled, and the result goes into the edit engine, with the profile and
 * notes also given to the audio engine. Order matters: the song comes before the section and slot
 * are checked against it, and the pattern before the stored flags and channels get the last word.
 * stateLock covers the whole restore, while the other locks are held for short stretches.
 */
#include "processor/ProcessorStateReader.h"

#include "engine/SongJson.h"
#include "processor/LegacyStateMigration.h"
#include "processor/ParameterLayout.h"
#include "processor/RestoredStateValues.h"
#include "processor/SectionParameter.h"
#include "processor/StateDocumentNames.h"
#include "processor/StatePayloadValidation.h"
#include "processor/StateXml.h"
#include "processor/VexlaAudioProcessor.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeNumbers.h"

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
    // A missing element, malformed text and JSON that is not an object all end as no pattern,
    // which lets callers fall back.
    if (trovik::json::parse (payloadOf (StateXml::firstChildNamed (root, tag)), parsed).failed() || !parsed.isObject())
        return std::nullopt;
    return Vexla::patternFromVar (parsed);
}

/** The parameter tree as the tree expects it: its own type name whatever the letter case in
    the document, and without values that are not finite numbers (the parameter then takes its
    default), which would otherwise reach the audio thread; others are kept within float range. */
juce::ValueTree parameterTreeFrom (const juce::XmlElement& element, const juce::Identifier& type)
{
    juce::XmlElement copy (element);
    copy.setTagName (type);

    // The tree's reader converts the text itself, without these checks: it gets the number read.
    for (auto* parameter = copy.getFirstChildElement(); parameter != nullptr; parameter = parameter->getNextElement())
    {
        if (!parameter->hasAttribute ("value"))
            continue;

        if (const auto value = trovik::numbers::finiteFloat (trovik::numbers::readDouble (parameter->getStringAttribute ("value"))))
            parameter->setAttribute ("value", (double)*value);
        else
            parameter->removeAttribute ("value");
    }

    return juce::ValueTree::fromXml (copy);
}

juce::StringArray commaTokens (const juce::String& text)
{
    juce::StringArray tokens;
    // The empty quote set makes quotation marks ordinary text. Empty tokens are kept, so "1,,0"
    // gives three tokens and later positions do not shift.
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

        // Flags are positional: "1,0,1" turns on the first and third sound of the row.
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
            // The rule works with the flags, so it has to run before they are moved into
            // savedMasks.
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
        // A channel of 0 or 17 is dropped, not clamped, and adds no saved channel for the row; a
        // missing number reads as 1.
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
    // The result is a copy, so the caller can move from it without touching the library. An index
    // of -1, which is what a document without a selected pattern reads as, gives none.
    if (index < 0 || (size_t)index >= engine.library.size())
        return std::nullopt;
    return engine.library[(size_t)index];
}

int clampedActiveSection (PatternEngine& engine, int& sectionCount)
{
    const auto song = engine.getSong();
    sectionCount = (int)song->sections.size();
    // With three sections an index of 7 becomes 2. An empty song also gives 0, so callers must
    // look at sectionCount before using the index.
    return sectionCount > 0 ? juce::jlimit (0, sectionCount - 1, song->activeSectionIndex) : 0;
}
/** The working values of the document's pieces: live and fill base patterns, variant flags
    with their notes, channels, clock divisions, song and chain (older forms included). */
RestoredStateValues readDocumentValues (const juce::XmlElement& root, PatternEngine& editEngine)
{
    RestoredStateValues values;
    values.livePattern = readPatternPayload (root, StateNames::livePattern);
    values.fillBase = readPatternPayload (root, StateNames::fillBasePattern);

    // The older note mappings count only when the document has neither note layers nor a live
    // pattern.
    if (const auto* noteLayers = StateXml::firstChildNamed (root, StateNames::noteLayers))
        readNoteLayers (*noteLayers, values, editEngine);
    else if (!values.livePattern.has_value())
        LegacyStateMigration::readNoteMappings (root, values);

    readMidiChannels (root, values);
    LegacyStateMigration::readClockDivisions (root, values);

    juce::String ignoredMessage; // readers of stored data report nothing
    if (const auto text = payloadOf (StateXml::firstChildNamed (root, StateNames::sectionedProject)); text.isNotEmpty())
        values.songRead = SongMode::parseSongJson (values.song, text, ignoredMessage);

    if (const auto* chain = StateXml::firstChildNamed (root, StateNames::songChain))
    {
        // A chain element without a payload holds the older form, separate steps, which are read
        // with the library at hand.
        if (const auto text = payloadOf (chain); text.isNotEmpty())
            values.chainRead = SongMode::parseSequenceJson (values.chain, text, ignoredMessage);
        else
            LegacyStateMigration::readChainSteps (*chain, editEngine.library, values);
    }

    return values;
}

/** A song for every document: the chain alone under the selected name when no song was read,
    and names and patterns for sections that lack them. */
void completeSong (RestoredStateValues& values, const juce::String& selectedName, VexlaAudioProcessor& processor)
{
    if (!values.songRead)
    {
        if (!values.chainRead || values.chain.sequence.empty())
        {
            // With no usable chain either, the song becomes one section with one pattern, so slot
            // 0 is the only one that exists. The pattern is resolved before selectionLock is taken
            // here, so the engine's lock is not waited for while holding it.
            values.chain.sequence = {resolveRestoredLivePattern (values.livePattern, processor)};
            const juce::ScopedLock hold (processor.selectionLock);
            processor.selectedSongSlotIndex = 0;
        }
        // The chain moves into the song, so values.chain.sequence must not be relied on after
        // this.
        values.song = songOfOneSection (selectedName, std::move (values.chain.sequence));
    }

    SongMode::normaliseSong (values.song);
    for (size_t i = 0; i < values.song.sections.size(); ++i)
    {
        auto& section = values.song.sections[i];
        if (section.name.trim().isEmpty())
            section.name = "Section " + juce::String (i + 1);
        // Each empty section gets its own copy of the pattern, so every section leaves here with
        // at least one.
        if (section.sequence.empty())
            section.sequence = {resolveRestoredLivePattern (values.livePattern, processor)};
    }
}

/** The song as it was when the pending edit began; none when the element is missing, empty or
    unreadable. */
std::optional<SongMode::SectionedProject> readBaseline (const juce::XmlElement& root)
{
    SongMode::SectionedProject song;
    juce::String ignoredMessage;
    const auto text = payloadOf (StateXml::firstChildNamed (root, StateNames::dirtyProjectBaseline));
    // A song that parses but has no sections counts as none too, so a returned baseline has at
    // least one section.
    if (text.isEmpty() || !SongMode::parseSongJson (song, text, ignoredMessage) || song.sections.empty())
        return std::nullopt;
    return song;
}

/** Every note the restored document plays, per row: the stored variant notes, then the note
    layers of the song, the baseline, the live pattern and the fill base, then older one-note
    mappings. */
PatternEngine::VariantNotes noteMapOf (const RestoredStateValues& values, const std::optional<SongMode::SectionedProject>& baseline)
{
    std::map<Vexla::Instrument, std::vector<int>> noteMap;
    for (const auto& [row, notes] : values.candidateNotes)
        noteMap[static_cast<Vexla::Instrument> (row)] = notes;
    for (const auto& section : values.song.sections)
        for (const auto& pattern : section.sequence)
            SongMode::mergeNoteLayers (noteMap, pattern);
    // The baseline is kept aside and not loaded as the song, yet notes that only it uses are
    // included, because both engines are given this list.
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

    return variantNotes;
}

/** Loads the restored pattern (the fill base while Chaotic Fill is on, else the live pattern,
    else the selected library pattern) and turns the fill back on when the parameter asks. */
void restorePatternAndFill (VexlaAudioProcessor& processor, const RestoredStateValues& values, int patternIndex)
{
    auto& editEngine = processor.editEngine;
    const bool fill = processor.fillModeValue != nullptr && processor.fillModeValue->load() > 0.5f;
    const auto selectedEntry = libraryEntry (editEngine, patternIndex);
    // If the engine refuses the fill, the parameter goes back to 0 and the host is told, so the
    // switch does not show a fill that is not running.
    const auto turnFillOn = [&processor, &editEngine]
    {
        if (!editEngine.setFillMode (true))
            if (auto* parameter = processor.parameters.getParameter (ParameterIds::fillMode))
                parameter->setValueNotifyingHost (0.0f);
    };

    if (fill && values.fillBase.has_value())
    {
        {
            // The lock ends with this inner block: juce::SpinLock is not re-entrant, so engine
            // methods that lock for themselves must be called after it.
            const Lock hold (editEngine.lock);
            editEngine.applyPattern (*values.fillBase, selectedEntry, patternIndex, true);
        }
        // Comes after the load, so that the switch finds the restored base in the engine and not
        // what was there before.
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
        // With no live pattern and no library entry, no pattern is applied and the engine keeps
        // the rows it has.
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
            // The masks were changed in place, so the count is raised by hand:
            // PlayingRows::isCurrentFor compares it to notice that its copy is out of date.
            ++editEngine.liveRowsGeneration;
        }
        if (values.hadClockDivisions)
            editEngine.clearClockDivisions();
        if (fill)
            turnFillOn();
    }
}
} // namespace

// Picks the pattern that stands for the restored one: the document's live pattern, else the
// selected library pattern, else one built from what the engine holds now. The index is copied out
// under selectionLock, which is released before the engine's lock is taken, so the two are not
// nested here.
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
    // Counts each call, even one whose data was refused, because an early return in the restore
    // still ends up here. It rises after the work, so a changed count means that restore has
    // finished.
    stateRestoreCounter.fetch_add (1);
}

void VexlaAudioProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock serialised (stateLock);

    // Even a block refused below ends every kit-editor preview.
    for (auto* engine : {&editEngine, &audioEngine})
        for (auto& preview : engine->rowPreview)
            preview.store (0);

    const auto document = StateXml::readStateBlock (data, sizeInBytes);
    if (document == nullptr || !StateXml::tagNameMatches (*document, StateNames::root))
        return;

    const auto& root = *document;
    // The last point at which the block can be refused: below this the old state is overwritten
    // piece by piece.
    if (!validateStatePayloads (root))
        return;

    const auto restoredSectionName = root.getStringAttribute (StateNames::selectedSection);
    const int patternIndex = StateXml::readIntAttribute (root, StateNames::selectedPatternIndex, -1);
    const bool dirty = root.getBoolAttribute (StateNames::patternBufferDirty, false);
    {
        // The selection goes in as the document has it, since resolveRestoredLivePattern reads
        // selectedPatternIndex; the section name and slot are corrected below, once the song is in
        // the engine.
        const juce::ScopedLock hold (selectionLock);
        selectedSection = restoredSectionName;
        selectedPatternIndex = patternIndex;
        selectedSongSlotIndex = StateXml::readIntAttribute (root, StateNames::selectedSongSlotIndex, 0);
        patternBufferDirty = dirty;
        // Dropped even for a dirty document, so that an unreadable new baseline does not leave the
        // previous song's in place.
        dirtyProjectBaseline.reset();
    }

    {
        const Lock hold (editEngine.lock);
        // A stored 9 becomes 4, the same limit PlayingRows applies when it reads the offset.
        editEngine.octaveOffset.store (juce::jlimit (-4, 4, StateXml::readIntAttribute (root, StateNames::octaveOffset, 0)));
    }

    const auto treeType = parameters.state.getType();
    // The parameters have to be in place before restorePatternAndFill, which reads the fill switch
    // from them.
    if (const auto* tree = StateXml::firstChildNamed (root, treeType.toString()))
        parameters.replaceState (parameterTreeFrom (*tree, treeType));
    else
        LegacyStateMigration::readParameterAttributes (root, parameters);

    // Present but empty is passed on as it is, and selects nothing.
    editEngine.selectProfile (root.hasAttribute (StateNames::deviceProfileId) ? root.getStringAttribute (StateNames::deviceProfileId)
                                                                              : DeviceProfiles::generalMidiProfileId,
                              false, false);
    // Turned off before any pattern is loaded; restorePatternAndFill turns it on again if the
    // restored parameter asks.
    editEngine.setFillMode (false);

    auto values = readDocumentValues (root, editEngine);

    completeSong (values, restoredSectionName, *this);

    std::optional<SongMode::SectionedProject> baseline;
    if (dirty)
    {
        baseline = readBaseline (root);
        if (baseline.has_value())
        {
            const juce::ScopedLock hold (selectionLock);
            SongMode::assignOptionalProject (dirtyProjectBaseline, *baseline);
        }
    }

    const auto variantNotes = noteMapOf (values, baseline);
    editEngine.setVariantNotes (variantNotes);
    juce::String profileId;
    {
        const Lock hold (editEngine.lock);
        // Read back rather than taken from the document, so the audio engine gets the profile the
        // edit engine settled on, even if that differs from the stored id.
        profileId = editEngine.catalog.selectedId;
    }
    audioEngine.selectProfile (profileId, false, false);
    audioEngine.setVariantNotes (variantNotes);

    // Moves the song out, which is why noteMapOf ran first. From here the song is read through
    // getSong, and values.song is not used again.
    editEngine.setProject (std::move (values.song));
    {
        // Saving the restored song into the open project would replace that project. The ended
        // session is freed after the lock.
        auto ended = ProjectSession::afterHostRestore();
        const juce::ScopedLock hold (selectionLock);
        std::swap (projectSession, ended);
    }

    int sectionCount = 0;
    const int activeSection = clampedActiveSection (editEngine, sectionCount);
    const auto shownName = editEngine.getSectionDisplayName (activeSection);
    {
        const juce::ScopedLock hold (selectionLock);
        // Replaces the document's section name, set above, with that of the section active in the
        // restored song.
        selectedSection = shownName;
    }
    if (!values.savedChannels.empty())
        editEngine.setRowChannels (values.savedChannels);

    int chainLength = 0;
    if (const auto song = editEngine.getSong(); sectionCount > 0 && (size_t)activeSection < song->sections.size())
        chainLength = (int)song->sections[(size_t)activeSection].sequence.size();
    {
        const juce::ScopedLock hold (selectionLock);
        // With a chain of 4, a stored slot of 3 stays and 9 becomes 0; with an empty chain the
        // slot is -1.
        if (selectedSongSlotIndex < 0 || selectedSongSlotIndex >= chainLength)
            selectedSongSlotIndex = chainLength >= 1 ? 0 : -1;
    }

    // A song saved with Auto-Advance on plays on.
    if (sectionParameter != nullptr)
        sectionParameter->setValue (songSectionValue (*sectionParameter, *editEngine.getSong()));

    restorePatternAndFill (*this, values, patternIndex);

    // A pattern may just have been loaded over the earlier settings, so the stored flags, and the
    // channels below, are set after it.
    if (!values.savedMasks.empty())
        editEngine.applyVariantNotes (values.savedMasks, values.candidateNotes);
    if (!values.savedChannels.empty())
        editEngine.setRowChannels (values.savedChannels);
    if (values.hadClockDivisions)
        editEngine.clearClockDivisions();
}
