/*
 * Refuses a song that a project file could not hold: names are measured first, then the song's
 * whole portable form is validated.
 */
#include "editor/SavableSong.h"

#include "bridge/PortableProject.h"
#include "engine/SongJson.h"

namespace
{
const juce::String refusal{"Cannot apply: "};

juce::Result nameLimitFailure (const char* what)
{
    return juce::Result::fail (refusal + what + " names hold at most " + juce::String (Vexla::maxPortableNameBytes) + " bytes");
}
} // namespace

juce::Result checkSongCanBeSaved (const SongMode::SectionedProject& song)
{
    // The save's own message for a long name does not say what the limit is.
    for (const auto& section : song.sections)
    {
        if (!Vexla::fitsPortableName (section.name))
            return nameLimitFailure ("Section");
        for (const auto& pattern : section.sequence)
            if (!Vexla::fitsPortableName (juce::String::fromUTF8 (pattern.name.c_str(), (int)pattern.name.size())))
                return nameLimitFailure ("Pattern");
    }

    // Conversion and validation come last because they judge the whole song; their message is
    // passed on behind the same prefix, so both kinds of refusal read alike.
    if (const auto result = Vexla::validatePortableProject (SongMode::projectToPortableVar (song)); result.failed())
        return juce::Result::fail (refusal + result.getErrorMessage());
    return juce::Result::ok();
}
