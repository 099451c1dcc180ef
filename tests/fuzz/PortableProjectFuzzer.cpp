// A portable project, as tools hand it to the bridge: validated, then read into a song.

#include "bridge/PortableProject.h"
#include "engine/SongModel.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "trovik/core/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::var project;
    if (trovik::json::parse (vexla::fuzz::textOf (data, size), project).failed())
        return 0;

    if (Vexla::validatePortableProject (project).wasOk())
    {
        SongMode::SectionedProject song;
        if (Vexla::readPortableProject (project, song).wasOk())
            Vexla::checkPortableSongShape (song);
    }
    return 0;
}
