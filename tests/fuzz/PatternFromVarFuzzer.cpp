// A pattern object from parsed outside JSON, read tolerantly, and each of its rows as played.

#include "engine/PatternData.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "trovik/core/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::var json;
    if (trovik::json::parse (vexla::fuzz::textOf (data, size), json).failed())
        return 0;

    const auto pattern = Vexla::patternFromVar (json);
    for (auto row : Vexla::allInstruments)
        Vexla::patternRowFor (pattern, row);
    Vexla::patternToVar (pattern, true);
    return 0;
}
