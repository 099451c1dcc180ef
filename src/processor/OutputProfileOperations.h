#pragma once

#include "bridge/McpPluginBridge.h"
#include "engine/PatternEngine.h"

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <functional>

class VexlaAudioProcessor;

/** What the assistant's output-profile operations reach of the processor: its two engines, the
    activation of a profile on both, its external-change markers and the host notification. */
struct OutputProfileOperationTarget
{
    PatternEngine& editEngine;
    PatternEngine& audioEngine;
    std::atomic<std::uint64_t>& externalChangeCounter;
    juce::uint32& lastExternalChangeMs;
    std::function<bool (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks)> setActiveOutputProfile;
    std::function<void (const juce::AudioProcessor::ChangeDetails&)> updateHostDisplay;
};

/** The engine's selected profile id, copied under its lock. */
juce::String selectedProfileIdOf (PatternEngine& engine);

/** The engine's active kit: its id and the notes of its rows, on which the rows' sounds depend. */
juce::String activeKitNotesOf (PatternEngine& engine);

/** Records that the output profiles changed outside the editor (the counter grows, the time is
    noted) and, when asked, tells the host that the plug-in's state changed. */
void noteExternalProfileChange (OutputProfileOperationTarget& processor, bool notifyHost);

/** Records a change that the editor's own kit window made: the counter grows so that other views
    refresh, and the host is told when asked, but the outside-change time stays, so the window
    reports no outside update. */
void noteOwnProfileChange (OutputProfileOperationTarget& processor, bool notifyHost);

/** Runs one of the assistant's "vexla_*_output_profile" operations on the message thread: lists,
    reads, validates, creates, updates or deletes output profiles or makes one active. Fills the
    response's payload, error code and change flag; the result carries the error message. */
juce::Result handleOutputProfileOperation (OutputProfileOperationTarget& processor, const juce::String& operation, const juce::var& payload, trovik::McpPluginBridge::ProductResourceResponse& response);

/** The processor's side of the operations: its engines, activation, markers and host. */
OutputProfileOperationTarget outputProfileTargetOf (VexlaAudioProcessor& processor);

void noteExternalProfileChange (VexlaAudioProcessor& processor, bool notifyHost);
void noteOwnProfileChange (VexlaAudioProcessor& processor, bool notifyHost);

juce::Result handleOutputProfileOperation (VexlaAudioProcessor& processor, const juce::String& operation, const juce::var& payload, trovik::McpPluginBridge::ProductResourceResponse& response);

/** The processor's product-resource callback for its assistant bridge. */
juce::Result handleOutputProfileTool (VexlaAudioProcessor& processor, const juce::String& operation, const juce::var& payload, trovik::McpPluginBridge::ProductResourceResponse& response);
