#include "processor/TelemetryHostContext.h"

#include <cstdint>

namespace
{
// The VST3 host-application interface, called through its binary layout so that the shared
// code builds for every plug-in format without the VST3 SDK. The calls go through the object's
// table of function pointers by slot number: declaring look-alike abstract classes instead would
// let the optimiser, which sees no implementation of them, replace the calls with a
// pure-virtual abort. On this platform the interfaces are not COM-compatible: the id's four
// words are stored big-endian and results of 0 mean ok.
using TUID = char[16];
using String128 = char16_t[128];
constexpr std::int32_t resultOk = 0;

// Slots of the interface's function table: the unknown's three, then the application's.
constexpr int queryInterfaceSlot = 0;
constexpr int releaseSlot = 2;
constexpr int getNameSlot = 3;

using QueryInterfaceFunction = std::int32_t (*) (void* self, const char* iid, void** object);
using ReleaseFunction = std::uint32_t (*) (void* self);
using GetNameFunction = std::int32_t (*) (void* self, char16_t* name);

template <typename Function>
Function interfaceFunction (void* object, int slot)
{
    auto* const* table = *static_cast<void* const* const*> (object);
    return reinterpret_cast<Function> (table[slot]);
}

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

    void* application = nullptr;
    if (interfaceFunction<QueryInterfaceFunction> (host, queryInterfaceSlot) (host, id, &application) != resultOk || application == nullptr)
        return {};

    String128 buffer{};
    juce::String name;
    if (interfaceFunction<GetNameFunction> (application, getNameSlot) (application, buffer) == resultOk)
    {
        buffer[127] = 0;
        name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (buffer)));
    }
    interfaceFunction<ReleaseFunction> (application, releaseSlot) (application);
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
