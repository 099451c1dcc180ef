/*
 * Builds the plug-in object and passes control between the host, the editor, the assistant bridge,
 * the shared auto-advance state and the two engines. The constructor chooses the kit, installs a
 * one-pattern song and then connects the callbacks, in that order, because each step uses the one
 * before. A kit switch has to succeed on both engines or is undone. Section and mode requests
 * reach the audio thread through atomics, paired with a move of the "Section" parameter. stateLock
 * keeps kit switches and library swaps whole against saves and restores.
 */
#include "processor/VexlaAudioProcessor.h"

#include "bridge/ApplyPortableProject.h"
#include "bridge/PortableProject.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "processor/OutputProfileOperations.h"
#include "processor/ParameterLayout.h"
#include "processor/ProductVersion.h"
#include "processor/SectionParameter.h"
#include "processor/SectionSteps.h"
#include "profiles/StartupKit.h"
#include "trovik/services/ServiceEndpoints.h"

namespace
{
constexpr const char* productId = "vexla";
constexpr const char* productName = "Vexla";
// Shared by the update checker and the telemetry client, so both keep their settings in the same
// folder.
constexpr const char* settingsFolder = "TROVIK/Vexla";

trovik::UpdateChecker::Config makeUpdateConfig()
{
    return {productId, productName, getProductVersion(), trovik::services::getUpdateFeedUrl (productId), settingsFolder};
}

trovik::TelemetryConfig makeTelemetryConfig (const trovik::TelemetryHostContext& context, juce::AudioProcessor::WrapperType wrapperType)
{
    trovik::TelemetryConfig config;
    config.productId = productId;
    config.productName = productName;
    config.version = getProductVersion();
    config.endpointUrl = trovik::services::getTelemetryEndpointUrl();
    config.settingsFolder = settingsFolder;
    config.pluginFormat = trovik::pluginFormatName (wrapperType);
    config.fallbackHostName = "Unknown";
    // The context is captured by reference and read when the name is asked for, so it has to
    // outlive the client. The processor declares telemetryHostContext before telemetryClient,
    // which makes it the later of the two to be destroyed.
    config.hostNameProvider = [&context, wrapperType]
    { return trovik::hostDescriptionForTelemetry (context, wrapperType); };
    config.consentVersion = "2026-07-10";
    config.welcomeVersion = "2026-08-26";
    config.internalBuild = false;
    config.startupDelayMs = 15000;
    config.timeoutMs = 10000;
    return config;
}

void clearRowPreviews (PatternEngine& engine)
{
    for (auto& preview : engine.rowPreview)
        preview.store (0);
}
} // namespace

VexlaAudioProcessor::VexlaAudioProcessor()
    : AudioProcessor (BusesProperties()),
      parameters (*this, nullptr, "VexlaAPVTS", createParameterLayout()),
      updateChecker (makeUpdateConfig()),
      telemetryClient (makeTelemetryConfig (telemetryHostContext, wrapperType)),
      sharedAutoAdvance (trovik::SharedAutoAdvance::sharedFile())
{
    hostBeatClock.carriesPositionForward = wrapperType == wrapperType_LV2;

    // Hosts tie automation to the id, so changing "activeChainSlot" would break existing projects,
    // while the name "Section" is just what is displayed. The raw pointer is taken before
    // release() empties the unique_ptr; addParameter then owns the object.
    auto section = std::make_unique<SectionParameter> (juce::ParameterID{"activeChainSlot", 1}, "Section", editEngine);
    sectionParameter = section.get();
    addParameter (section.release());

    editEngine.onSectionsChanged = [this]
    { announceSectionListChange(); };

    // The list is copied so that the spin lock covers the copy alone and the startup kit is looked
    // up outside it.
    std::vector<DeviceProfiles::DeviceProfile> profiles;
    {
        const juce::SpinLock::ScopedLockType hold (editEngine.lock);
        profiles = editEngine.catalog.profiles;
    }
    // No masks are saved or restored, as nothing has been edited yet. An empty id, or one the
    // engines do not know, leaves their own selection in place.
    if (const auto startupKit = DeviceProfiles::readStartupKitId (profiles); startupKit.isNotEmpty())
        setActiveOutputProfile (startupKit, false, false);

    // Built after the kit is chosen, so the pattern is made from the rows as they stand with that
    // kit.
    Vexla::PatternData startPattern;
    {
        const juce::SpinLock::ScopedLockType hold (editEngine.lock);
        startPattern = editEngine.buildPattern (editEngine.patternName, editEngine.patternSection, editEngine.liveRows,
                                                editEngine.liveVariantMasks, editEngine.liveClockDivisions);
    }
    editEngine.updateSong ([&startPattern] (SongMode::SectionedProject& song)
                           {
                               // Has to come first: the next line indexes the sections with
                               // activeSectionIndex and does no check of its own.
                               SongMode::normaliseSong (song);
                               song.sections[(size_t)song.activeSectionIndex].sequence = {startPattern};
                               return true; });

    {
        const juce::ScopedLock hold (selectionLock);
        selectedPatternIndex = -1;
        selectedSection = editEngine.getSectionDisplayName (0);
        selectedSongSlotIndex = 0;
    }

    // setValue, unlike setValueNotifyingHost, does not report a change to the host while the
    // plug-in is still being constructed.
    sectionParameter->setValue (0.0f);
    // Recorded after the startup kit is selected; taken earlier, it would name the wrong kit and
    // make the first window reload its rows.
    rowsKit = activeKitNotesOf (editEngine);

    // The parameter tree owns these atomics and they live as long as it does. Looking them up once
    // spares the audio thread a search by id in its blocks.
    humanizeValue = parameters.getRawParameterValue (ParameterIds::humanize);
    driftValue = parameters.getRawParameterValue (ParameterIds::drift);
    chaosValue = parameters.getRawParameterValue (ParameterIds::chaos);
    speedValue = parameters.getRawParameterValue (ParameterIds::speed);
    fillModeValue = parameters.getRawParameterValue (ParameterIds::fillMode);
    for (int row = 0; row < 6; ++row)
        muteValues[row] = parameters.getRawParameterValue (ParameterIds::mutes[row]);

    // The bridge is created after the song, kit and parameters are in place, since its callbacks
    // read and change them.
    trovik::McpPluginBridge::Config bridgeConfig;
    bridgeConfig.exportJson = [this]
    { return exportProjectForBridge(); };
    bridgeConfig.validateJson = [this] (const juce::var& project)
    { return validateProjectForBridge (project); };
    bridgeConfig.applyJson = [this] (const juce::var& project)
    { return applyProjectFromBridge (project); };
    bridgeConfig.describe = [this]
    { return describeForBridge(); };
    bridgeConfig.onApplied = [this] (const juce::String& changeId)
    { markBridgeApplied (changeId); };
    bridgeConfig.productResource = [this] (const juce::String& operation, const juce::var& payload, trovik::McpPluginBridge::ProductResourceResponse& response)
    { return handleOutputProfileTool (*this, operation, payload, response); };
    bridgeConfig.navigationKeys.add ("activeSectionIndex");
    mcpBridge = std::make_unique<trovik::McpPluginBridge> (std::move (bridgeConfig));

    sharedAutoAdvance.setAutoAdvance = [this] (bool autoAdvance)
    { applySharedAutoAdvance (autoAdvance); };
    sharedAutoAdvance.getSectionNames = [this]
    { return listSectionNames(); };
    sharedAutoAdvance.selectSection = [this] (int index, bool autoAdvance)
    { applySharedSectionSelection (index, autoAdvance); };

    updateChecker.checkOnStartup();
}

// Members go in reverse order: the shared file's timer stops first, then the bridge removes its
// instance folder, then the telemetry and update workers are joined.
VexlaAudioProcessor::~VexlaAudioProcessor() = default;

void VexlaAudioProcessor::reloadPatternLibrary()
{
    // Read outside the lock; the replaced library is freed after it.
    auto contents = PatternEngine::readPatternLibrary();
    // One lock covers both swaps, so a restore cannot pair the new patterns with the old user
    // indices.
    const juce::ScopedLock serialised (stateLock);
    std::swap (editEngine.library, contents.patterns);
    std::swap (editEngine.userPatternIndices, contents.userIndices);
}

// Selects the kit on the edit engine first, then on the audio engine. If the edit engine refuses,
// the audio engine has not been touched; if the audio engine refuses, the edit engine goes back to
// the previous kit. The two therefore do not end up on different kits.
bool VexlaAudioProcessor::setActiveOutputProfile (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks)
{
    const juce::ScopedLock serialised (stateLock);
    juce::String previousId;
    {
        const juce::SpinLock::ScopedLockType hold (editEngine.lock);
        previousId = editEngine.catalog.selectedId;
    }

    // Both catalogs are read again first, so that a kit added to the profile folder since the last
    // load can be found by either engine.
    editEngine.reloadProfilesIfChanged (nullptr, true);
    audioEngine.reloadProfilesIfChanged (nullptr, true);

    if (!editEngine.selectProfile (id, saveCurrentMasks, restoreSavedMasks))
        return false;

    if (audioEngine.selectProfile (id, saveCurrentMasks, restoreSavedMasks))
    {
        // Previews belong to the rows of the kit just left, so they are cleared on both engines.
        clearRowPreviews (editEngine);
        clearRowPreviews (audioEngine);
        // As a restore does, whether a window is open or not: playback, the rows and an export
        // then send the notes the chips name. Gathered outside the engines' locks.
        learnActiveKitNotes (songNamedNotes (*editEngine.getSong()));
        return true;
    }

    // The refused kit's masks are not saved. The previous kit's masks are restored exactly when
    // the first selection saved them: called with saveCurrentMasks true, they are read back;
    // called with false, no fresh copy exists to read.
    editEngine.selectProfile (previousId, false, saveCurrentMasks);
    return false;
}

void VexlaAudioProcessor::learnActiveKitNotes (const PatternEngine::VariantNotes& notes)
{
    // setActiveOutputProfile calls this while it already holds stateLock, which works because a
    // juce::CriticalSection can be entered again by the same thread.
    const juce::ScopedLock serialised (stateLock);
    editEngine.setVariantNotes (notes);
    // The engine's generation moves, so the audio thread's next block resolves the notes again.
    audioEngine.setVariantNotes (notes);
}

void VexlaAudioProcessor::announceSectionListChange()
{
    updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
}

juce::var VexlaAudioProcessor::exportProjectForBridge() { return songToVar (editEngine); }

juce::Result VexlaAudioProcessor::validateProjectForBridge (const juce::var& project)
{
    return Vexla::validatePortableProject (project);
}

juce::Result VexlaAudioProcessor::applyProjectFromBridge (const juce::var& project)
{
    return applyPortableProject (*this, project);
}

trovik::McpPluginBridge::Description VexlaAudioProcessor::describeForBridge()
{
    // The bridge calls this at least every few seconds, so both catalogs follow the user
    // profile folder even without an open editor.
    bool editOutputChanged = false, audioOutputChanged = false;
    // Two separate statements, because joining the calls with || would skip the audio engine's
    // reload whenever the edit engine had reloaded.
    const bool editReloaded = editEngine.reloadProfilesIfChanged (&editOutputChanged, true);
    const bool audioReloaded = audioEngine.reloadProfilesIfChanged (&audioOutputChanged, true);
    if (editReloaded || audioReloaded)
    {
        // Counts one change even when both engines reloaded. The host hears of it only if the
        // output changed, so an unrelated profile edit does not mark its project as modified.
        externalChangeCounter.fetch_add (1);
        lastExternalChangeMs = juce::Time::getMillisecondCounter();
        if (editOutputChanged || audioOutputChanged)
            updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    }

    trovik::McpPluginBridge::Description description;
    description.product = productName;
    description.pluginVersion = getProductVersion();

    const auto song = editEngine.getSong();
    const int count = (int)song->sections.size();
    description.sectionCount = std::max (count, 1);
    // An empty song is described as one section with index 0, which also avoids calling jlimit
    // with an upper bound of -1. With 3 sections, a stored index of 7 becomes 2.
    const int active = count > 0 ? juce::jlimit (0, count - 1, song->activeSectionIndex) : 0;
    description.activeSectionName = sectionDisplayName (*song, active);
    description.writable = true;
    return description;
}

void VexlaAudioProcessor::markBridgeApplied (const juce::String&)
{
    // Records the time alone; externalChangeCounter stays as it is, since it counts profile
    // changes.
    lastExternalChangeMs = juce::Time::getMillisecondCounter();
}

// Steps below the section step count stand for sections, and any step from there up means
// auto-advance. With a count of 3, steps 0 to 2 are sections and step 3 gives true. Without the
// parameter the answer is false.
bool VexlaAudioProcessor::isAutoAdvanceSelected() const
{
    if (sectionParameter == nullptr)
        return false;
    const int lastStep = sectionParameter->getNumSteps() - 1;
    const int step = sectionStepForValue (sectionParameter->getValue(), lastStep);
    return step >= sectionParameter->getSectionStepCount();
}

// Returns early when the parameter already agrees, so repeated shared state does not start another
// gesture or edit the song again. Without the parameter there is nothing to compare with, and only
// a request to switch on is carried out.
void VexlaAudioProcessor::applySharedAutoAdvance (bool autoAdvance)
{
    if (sectionParameter != nullptr)
    {
        if (isAutoAdvanceSelected() == autoAdvance)
            return;
    }
    else if (!autoAdvance)
    {
        return;
    }

    setSectionPlaybackMode (*this, autoAdvance ? SongMode::advanceSectionsMode : SongMode::loopSectionMode);
}

juce::StringArray VexlaAudioProcessor::listSectionNames()
{
    juce::StringArray names;
    for (int i = 0; i < std::max (editEngine.getSectionCount(), 1); ++i)
        names.add (editEngine.getSectionDisplayName (i));
    return names;
}

// Settles the playback mode first, then the section. An open editor makes the selection through
// its callback; otherwise the request goes to the audio thread directly, and only while looping,
// since in auto-advance the parameter stands on no section.
void VexlaAudioProcessor::applySharedSectionSelection (int section, bool autoAdvance)
{
    // The same bound as in listSectionNames, so an index into that list passes as long as the song
    // has not shrunk since.
    if (section < 0 || section >= std::max (editEngine.getSectionCount(), 1))
        return;

    const auto modeFor = [] (bool advance)
    { return advance ? SongMode::advanceSectionsMode : SongMode::loopSectionMode; };

    if (sectionParameter != nullptr)
    {
        // Comes before the selection because the check further down reads the mode back from the
        // parameter. A switch to looping first moves the parameter to the loaded section, and the
        // selection then moves it on.
        if (autoAdvance != isAutoAdvanceSelected())
            setSectionPlaybackMode (*this, modeFor (autoAdvance));
    }
    else if (!autoAdvance)
    {
        if (sectionSelectCallback)
            sectionSelectCallback (section);
        return;
    }
    else
    {
        setSectionPlaybackMode (*this, SongMode::advanceSectionsMode);
    }

    if (sectionSelectCallback)
    {
        sectionSelectCallback (section);
        return;
    }

    if (!autoAdvance && sectionParameter != nullptr && !isAutoAdvanceSelected())
    {
        // Stored before the gesture too, so a block running during it already finds the request.
        pendingSectionIndex.store (section);
        setSectionParameterInGesture (*sectionParameter, section);
        // Again after the gesture: a block that ran in between may have taken the request while
        // the parameter still named the old section.
        pendingSectionIndex.store (section);
    }
}

// Writes the mode to the song, then requests it from the audio thread, then moves the parameter.
// The song comes first so that whoever reacts to the request or the parameter finds the new mode
// in it.
void setSectionPlaybackMode (VexlaAudioProcessor& processor, int mode)
{
    int sectionCount = 1;
    processor.editEngine.updateSong ([mode, &sectionCount] (SongMode::SectionedProject& song)
                                     {
                                         SongMode::normaliseSong (song);
                                         song.sectionPlaybackMode = mode;
                                         // Taken inside the update, so the step computed below
                                         // belongs to the very song that was changed.
                                         sectionCount = (int)song.sections.size();
                                         return true; });

    processor.pendingPlaybackMode.store (mode);

    if (auto* parameter = processor.sectionParameter)
    {
        // With 4 sections, advancing picks step 4, one past the last section. Looping picks the
        // loaded section, say step 2; before any section is loaded the index is -1, which max
        // turns into step 0.
        const int step = mode != SongMode::loopSectionMode ? sectionCount : std::max (processor.loadedSectionIndex.load(), 0);
        setSectionParameterInGesture (*parameter, step);
        // Again after the gesture, for a block that ran while the parameter still named the old step.
        processor.pendingPlaybackMode.store (mode);
    }
}

const juce::String VexlaAudioProcessor::getName() const { return "Vexla Control"; }

double VexlaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VexlaAudioProcessor::acceptsMidi() const { return true; }
bool VexlaAudioProcessor::producesMidi() const { return true; }

// The answer depends on the wrapper at run time, and isBusesLayoutSupported follows it: VST3 and
// standalone accept any bus layout, the other formats one without main channels.
bool VexlaAudioProcessor::isMidiEffect() const
{
    return wrapperType != wrapperType_VST3 && wrapperType != wrapperType_Standalone;
}

juce::AudioProcessorEditor* VexlaAudioProcessor::createEditor() { return new VexlaAudioProcessorEditor (*this); }
bool VexlaAudioProcessor::hasEditor() const { return true; }

// One fixed program is reported because some hosts cope badly with a count of 0.
int VexlaAudioProcessor::getNumPrograms() { return 1; }
int VexlaAudioProcessor::getCurrentProgram() { return 0; }
void VexlaAudioProcessor::setCurrentProgram (int) {}
const juce::String VexlaAudioProcessor::getProgramName (int) { return "Default"; }
void VexlaAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::VST3ClientExtensions* VexlaAudioProcessor::getVST3ClientExtensions() { return &telemetryHostContext; }

void VexlaAudioProcessor::setIHostApplication (Steinberg::FUnknown* host) { telemetryHostContext.setIHostApplication (host); }

bool VexlaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (!isMidiEffect())
        return true;
    // getMainInputChannels and getMainOutputChannels count a missing bus as empty.
    return layouts.getMainInputChannels() == 0 && layouts.getMainOutputChannels() == 0;
}

// JUCE's wrapper calls this for each instance it needs and takes ownership of the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexlaAudioProcessor();
}
