#include "editor/QuestionSubject.h"

std::vector<juce::String> sectionNamesOf (const SongMode::SectionedProject& song)
{
    std::vector<juce::String> names;
    names.reserve (song.sections.size());
    for (const auto& section : song.sections)
        names.push_back (section.name);
    return names;
}
