#pragma once

#include <JuceHeader.h>

#include <memory>

namespace vexla::test
{
/** The built Vexla.vst3 bundle (set by the build). */
juce::File builtVexlaVst3();

/** Loads a VST3 bundle's first plug-in through JUCE's own VST3 hosting, as a host would: scans
    the bundle, creates the instance and lets its own message thread start. Null with a message
    on failure. Call on the host program's message thread. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3Plugin (const juce::File& bundle, juce::String& error);

/** The hosted parameter whose name is `name`, or null. */
juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Sets a hosted parameter's normalised value as host automation would; it reaches the plug-in
    with the next block. False when no parameter has the name. */
bool setHostedParameter (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue);

/** Talks to the assistant bridge of the only plug-in instance that runs under the current HOME,
    through its request and response files, as the assistant tool does. */
class BridgeClient
{
public:
    /** Waits for the instance's presence file; false when none appears in time. */
    bool connect (int timeoutMs = 10000);

    /** Replaces the plug-in's song with a portable project ("set_json" at the current
        revision). The result carries the bridge's error message on failure. */
    juce::Result setProject (const juce::var& project, int timeoutMs = 10000);

    /** Sends one request (fields beyond the envelope in `fields`) and waits for its response. */
    juce::var request (const juce::String& operation, const juce::NamedValueSet& fields, int timeoutMs);

private:
    juce::File instanceFolder;
    juce::String instanceId;
    int requestCounter = 0;
};
} // namespace vexla::test
