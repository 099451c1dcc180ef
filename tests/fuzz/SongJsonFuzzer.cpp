// A song as JSON text, as the state, the clipboard and project files hand it over.

#include "engine/SongJson.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    SongMode::SectionedProject project;
    juce::String message;
    SongMode::parseSongJson (project, vexla::fuzz::textOf (data, size), message);
    return 0;
}
