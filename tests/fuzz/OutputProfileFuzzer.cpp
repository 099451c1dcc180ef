// A user's output-profile file: read as the catalog reads it, and validated as the bridge does.

#include "fuzz/support/FuzzEnvironment.h"
#include "profiles/DeviceProfile.h"
#include "profiles/ProfileValidation.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::var json;
    if (trovik::json::parse (trovik::files::textFromBytes (data, size), json).failed())
        return 0;

    DeviceProfiles::parseOutputProfile (json);
    DeviceProfiles::validateOutputProfile (json);
    return 0;
}
