#include "processor/TelemetryHostContext.h"

#include <cstdint>

namespace
{
// The VST3 host-application interface, declared here with its binary layout so that the shared
// code builds for every plug-in format without the VST3 SDK. On this platform the interfaces
// are not COM-compatible: the id's four words are stored big-endian and results of 0 mean ok.
using TUID = char[16];
using String128 = char16_t[128];
constexpr std::int32_t resultOk = 0;

struct HostUnknown
{
    virtual std::int32_t queryInterface (const TUID iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;
};

struct HostApplication : HostUnknown
{
    virtual std::int32_t getName (String128 name) = 0;
    virtual std::int32_t createInstance (TUID classId, TUID interfaceId, void** object) = 0;
};

constexpr std::uint32_t hostApplicationIdWords[4] = {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

void makeInterfaceId (TUID id)
{
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            id[word * 4 + byte] = (char)((hostApplicationIdWords[word] >> (24 - 8 * byte)) & 0xff);
}

juce::String askHostForName (Steinberg::FUnknown* host)
{
    if (host == nullptr)
        return {};

    TUID id;
    makeInterfaceId (id);

    void* object = nullptr;
    auto* unknown = reinterpret_cast<HostUnknown*> (host);
    if (unknown->queryInterface (id, &object) != resultOk || object == nullptr)
        return {};

    auto* application = static_cast<HostApplication*> (object);
    String128 buffer{};
    juce::String name;
    if (application->getName (buffer) == resultOk)
    {
        buffer[127] = 0;
        name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (buffer)));
    }
    application->release();
    return name;
}
} // namespace

namespace trovik
{
TelemetryHostContext::~TelemetryHostContext() = default;

void TelemetryHostContext::setIHostApplication (Steinberg::FUnknown* host)
{
    setHostName (askHostForName (host));
}

void TelemetryHostContext::setHostName (const juce::String& name)
{
    auto clean = sanitiseHostName (name);
    const juce::ScopedLock hold (hostNameLock);
    hostName = std::move (clean);
}

juce::String TelemetryHostContext::getHostName() const
{
    const juce::ScopedLock hold (hostNameLock);
    return hostName;
}

juce::String sanitiseHostName (const juce::String& name)
{
    if (name.containsAnyOf ("/\\\r\n\t"))
        return {};

    auto clean = name.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._()+-")
                     .trim();
    clean = clean.trimCharactersAtStart ("._()+-").trim().substring (0, 64);
    return clean.equalsIgnoreCase ("Unknown") ? juce::String() : clean;
}

juce::String hostDescriptionForTelemetry (const TelemetryHostContext& context, juce::AudioProcessor::WrapperType wrapperType)
{
    if (wrapperType == juce::AudioProcessor::wrapperType_VST3)
        if (auto name = context.getHostName(); name.isNotEmpty())
            return name;

    if (wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return "Standalone";

    juce::String description = juce::PluginHostType().getHostDescription();
    return description.isNotEmpty() ? description : juce::String ("Unknown");
}

juce::String pluginFormatName (juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return "vst";
        case juce::AudioProcessor::wrapperType_VST3:
            return "vst3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "au";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return "auv3";
        case juce::AudioProcessor::wrapperType_AAX:
            return "aax";
        case juce::AudioProcessor::wrapperType_Standalone:
            return "standalone";
        case juce::AudioProcessor::wrapperType_Unity:
            return "unity";
        case juce::AudioProcessor::wrapperType_LV2:
            return "lv2";
        case juce::AudioProcessor::wrapperType_Undefined:
        default:
            return "unknown";
    }
}
} // namespace trovik
