#include "editor/SavableSong.h"

#include "bridge/PortableProject.h"
#include "engine/SongJson.h"

namespace
{
const juce::String refusal{"Cannot apply: "};

bool nameTooLong (size_t bytes) { return bytes > (size_t)Vexla::maxPortableNameBytes; }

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
        if (nameTooLong (section.name.getNumBytesAsUTF8()))
            return nameLimitFailure ("Section");
        for (const auto& pattern : section.sequence)
            if (nameTooLong (pattern.name.size()))
                return nameLimitFailure ("Pattern");
    }

    if (const auto result = Vexla::validatePortableProject (SongMode::projectToPortableVar (song)); result.failed())
        return juce::Result::fail (refusal + result.getErrorMessage());
    return juce::Result::ok();
}
