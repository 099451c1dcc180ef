/*
 * Loads and saves the user's pattern file and finds, replaces and groups patterns in lists.
 * Reading sorts the file's elements into loadable patterns and skipped ones, and its status tells
 * a missing file from an unreadable one. Writing reads the file again first, so that it can refuse
 * to replace an unreadable one and can carry the skipped elements over. The list functions work
 * purely in memory; changing a list reaches the disk only through writeUserPatterns.
 */
#include "engine/PatternLibrary.h"

#include "engine/RowPattern.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/ui/UserDataFolder.h"

#include <algorithm>
#include <set>

namespace Vexla
{
namespace
{
const char* const userPatternsFileName = "user_patterns.json";
const char* const defaultUserSection = "User";

// Far beyond any real collection; a larger file is refused rather than read into memory.
constexpr juce::int64 maximumFileBytes = 32 * 1024 * 1024;

// The stored text is taken as UTF-8 with an explicit length, so non-ASCII names compare correctly.
juce::String trimmed (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size()).trim();
}
} // namespace

juce::File userPatternsFile()
{
    return trovik::resolveUserDataFolder ("TROVIK/Vexla").getChildFile (userPatternsFileName);
}

UserPatternFile readUserPatternFile()
{
    UserPatternFile result;

    juce::MemoryBlock bytes;
    switch (trovik::files::readRegularFile (userPatternsFile(), maximumFileBytes, bytes))
    {
        case trovik::files::ReadStatus::ok:
            break;
        case trovik::files::ReadStatus::missing:
            // The status is still missing here, which writeUserPatterns accepts, so the first save
            // can create the file.
            return result;
        case trovik::files::ReadStatus::notRegular:
        case trovik::files::ReadStatus::tooLarge:
        case trovik::files::ReadStatus::failed:
            result.status = UserPatternFile::Status::unreadable;
            return result;
    }

    const auto text = trovik::files::textFromBytes (bytes);
    // A blank file is not valid JSON, so it is handled before parsing; otherwise it would count as
    // unreadable and block saving.
    if (text.trim().isEmpty())
    {
        result.status = UserPatternFile::Status::ok;
        return result;
    }

    juce::var parsed;
    if (trovik::json::parse (text, parsed).failed() || !parsed.isArray())
    {
        result.status = UserPatternFile::Status::unreadable;
        return result;
    }

    result.status = UserPatternFile::Status::ok;
    for (auto& element : *parsed.getArray())
    {
        // The object test comes first, so the validators see only objects. A failing element goes
        // to skipped as the parsed value itself, not as a converted pattern that might lose
        // fields.
        if (!element.isObject() || validateProbabilities (element).isNotEmpty() || validateRowGroups (element).isNotEmpty())
        {
            result.skipped.add (element);
            continue;
        }

        auto pattern = patternFromVar (element);
        if (trimmed (pattern.name).isEmpty())
        {
            result.skipped.add (element);
            continue;
        }
        if (trimmed (pattern.section).isEmpty())
            pattern.section = defaultUserSection;

        result.patterns.push_back (std::move (pattern));
    }
    return result;
}

std::vector<PatternData> readUserPatterns()
{
    return readUserPatternFile().patterns;
}

bool writeUserPatterns (const std::vector<PatternData>& patterns)
{
    // A file we cannot read may hold the user's patterns in a form we do not understand:
    // replacing it would lose them.
    const auto present = readUserPatternFile();
    // A missing file passes this test, and its skipped list is then simply empty.
    if (present.status == UserPatternFile::Status::unreadable)
        return false;

    const auto file = userPatternsFile();
    const auto folder = file.getParentDirectory();
    if (!trovik::files::isRealDirectory (folder) && trovik::files::createPrivateFolder (folder).failed())
        return false;

    juce::Array<juce::var> elements;
    for (auto& pattern : patterns)
        elements.add (patternToVar (pattern, true));
    // Skipped elements move behind the patterns: a file holding A, a skipped X and B is rewritten
    // as A, B, X when A and B are saved.
    elements.addArray (present.skipped);

    const auto text = trovik::json::toText (elements, trovik::json::Layout::oneLine, 15);
    return trovik::files::writeTextAtomically (file, text).wasOk();
}

bool patternMatches (const PatternData& pattern, const juce::String& name, const juce::String& section)
{
    // The name argument is compared as given, so the caller must trim it; the section argument is
    // trimmed here.
    return trimmed (pattern.name) == name && trimmed (pattern.section) == section.trim();
}

bool userPatternMatches (const PatternData& pattern, const juce::String& name, const juce::String& section)
{
    // Both sides are trimmed, so " Kick " in "user" matches "kick" in "User".
    return trimmed (pattern.name).equalsIgnoreCase (name.trim()) && trimmed (pattern.section).equalsIgnoreCase (section.trim());
}

int findChosenUserPattern (const std::vector<PatternData>& patterns, const ChosenUserPattern& chosen)
{
    const auto isChosen = [&chosen] (const PatternData& pattern)
    { return patternMatches (pattern, chosen.name, chosen.section); };

    // The file may have changed since the library was read: the place is checked, not trusted.
    if (chosen.place >= 0 && chosen.place < (int)patterns.size() && isChosen (patterns[(size_t)chosen.place]))
        return chosen.place;
    // If the remembered place no longer fits, the first exact match is taken. A pattern that was
    // renamed meanwhile is not found, and the result is -1.
    const auto found = std::find_if (patterns.begin(), patterns.end(), isChosen);
    return found != patterns.end() ? (int)std::distance (patterns.begin(), found) : -1;
}

void placeUserPattern (std::vector<PatternData>& patterns, PatternData pattern, int place)
{
    // Taken first, because the pattern may be moved from later on.
    const auto name = trimmed (pattern.name), section = trimmed (pattern.section);
    std::vector<PatternData> placed;
    placed.reserve (patterns.size() + 1);
    for (int i = 0; i < (int)patterns.size(); ++i)
    {
        // The old entry at place goes whatever its name is, which is what lets a rename replace
        // it. With Kick, Bass, KICK in one section and a new Kick at place 1, all three old
        // entries go and one Kick remains.
        if (i == place)
            placed.push_back (pattern);
        else if (!userPatternMatches (patterns[(size_t)i], name, section))
            placed.push_back (std::move (patterns[(size_t)i]));
    }
    // Any place outside the list appends, not only -1. The loop has then placed nothing, so the
    // pattern is added exactly once.
    if (place < 0 || place >= (int)patterns.size())
        placed.push_back (std::move (pattern));
    patterns = std::move (placed);
}

std::vector<std::string> collectPatternCategories (std::vector<PatternData>::const_iterator first,
                                                   std::vector<PatternData>::const_iterator last)
{
    // The set both drops duplicates and sorts. Sections are compared untrimmed and with letter
    // case, so "Bass" and "bass" remain two categories.
    std::set<std::string> sections;
    for (auto it = first; it != last; ++it)
        sections.insert (it->section);
    return {sections.begin(), sections.end()};
}
} // namespace Vexla
