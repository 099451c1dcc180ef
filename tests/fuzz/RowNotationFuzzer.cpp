// The row notation: the first line is a row's step text, the whole input a pattern object
// whose chance lists and groups are checked.

#include "engine/RowPattern.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "trovik/core/JsonText.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto row = Vexla::parseRow (bytes.substr (0, bytes.find ('\n')));
    Vexla::formatRow (row);

    juce::var pattern;
    if (trovik::json::parse (vexla::fuzz::textOf (data, size), pattern).wasOk())
    {
        Vexla::validateProbabilities (pattern);
        Vexla::validateRowGroups (pattern);
    }
    return 0;
}
