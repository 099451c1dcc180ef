/*
 * Finds which library entry a pattern or a song section came from, by comparing trimmed names and
 * categories rather than contents. The blank default pattern is recognised first and gets its own
 * result, which also covers a section with an empty chain.
 */
#include "editing/LibraryPatternLookup.h"

#include "engine/InitPattern.h"
#include "engine/RowPattern.h"
#include "processor/VexlaAudioProcessor.h"

namespace
{
juce::String trimmed (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size()).trim();
}
} // namespace

Vexla::PatternData blankInitPattern()
{
    return makeInitPattern();
}

bool patternHasHits (const Vexla::PatternData& pattern)
{
    // Stops at the first audible step; a pattern without rows falls through to false.
    for (const auto& [row, text] : pattern.instruments)
    {
        const auto parsed = Vexla::parseRow (text);
        for (int step = 0; step < parsed.length; ++step)
            if (parsed.velocity[(size_t)step] > 0)
                return true;
    }
    return false;
}

bool isBlankInitPattern (const Vexla::PatternData& pattern)
{
    return trimmed (pattern.name) == "Init" && trimmed (pattern.section) == "Basic Patterns" && !patternHasHits (pattern);
}

int findLibraryPatternIndex (const std::vector<Vexla::PatternData>& library, const Vexla::PatternData& pattern)
{
    // Tested before the search, so a blank "Init" gives -2 even if the library holds an entry of
    // that name and category. Once it has a hit, it is searched for like other patterns.
    if (isBlankInitPattern (pattern))
        return -2;

    const auto name = trimmed (pattern.name), category = trimmed (pattern.section);
    if (name.isEmpty() || category.isEmpty())
        return -1;

    for (size_t i = 0; i < library.size(); ++i)
        if (trimmed (library[i].name) == name && trimmed (library[i].section) == category)
            return (int)i;
    return -1;
}

int sectionLibraryPatternIndex (VexlaAudioProcessor& processor, int section)
{
    // Normalised on a copy, so this lookup leaves the engine's song as it was; the section index
    // refers to the normalised list.
    auto song = *processor.editEngine.getSong();
    SongMode::normaliseSong (song);
    if (section < 0 || section >= (int)song.sections.size())
        return -1;

    const auto& chain = song.sections[(size_t)section].sequence;
    if (chain.empty())
        return -2;
    return findLibraryPatternIndex (processor.editEngine.library, chain.front());
}
