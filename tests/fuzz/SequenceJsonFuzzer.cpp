// A pattern chain as JSON text.

#include "engine/SongJson.h"
#include "fuzz/support/FuzzEnvironment.h"

// Decodes the input bytes as text and parses that into a new chain on each call.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    SongMode::SongChain chain;
    juce::String message;
    SongMode::parseSequenceJson (chain, vexla::fuzz::textOf (data, size), message);
    return 0;
}
