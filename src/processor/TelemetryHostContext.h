#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The host's name for telemetry: a VST3 host names itself through the plug-in's client
    extensions; the name is kept sanitised and read by the telemetry worker thread. */
class TelemetryHostContext : public juce::VST3ClientExtensions
{
public:
    TelemetryHostContext() = default;
    ~TelemetryHostContext() override;

    /** Asks the host for its application interface and records its sanitised name (empty when
        the host gives none). */
    void setIHostApplication (Steinberg::FUnknown* host) override;

    /** Records a name as a host would give it, sanitised. */
    void setHostName (const juce::String& name);
    juce::String getHostName() const;

private:
    juce::CriticalSection hostNameLock;
    juce::String hostName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TelemetryHostContext)
};

/** A host's self-given name made safe for telemetry: empty when it holds a path separator or a
    control break, otherwise reduced to letters, digits, blanks and "._()+-", trimmed, without
    leading punctuation, at most 64 characters, and empty when it says "Unknown". */
juce::String sanitiseHostName (const juce::String& name);

/** The host name telemetry reports: the VST3 host's own name when it gave one, "Standalone" in
    the standalone client, else the framework's description of the detected host. */
juce::String hostDescriptionForTelemetry (const TelemetryHostContext& context, juce::AudioProcessor::WrapperType wrapperType);

/** The telemetry name of a plug-in format ("vst3", "lv2", "standalone", ...). */
juce::String pluginFormatName (juce::AudioProcessor::WrapperType wrapperType);
} // namespace trovik
