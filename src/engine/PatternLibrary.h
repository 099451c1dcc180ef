#pragma once

#include "engine/PatternData.h"

#include <JuceHeader.h>

#include <string>
#include <vector>

namespace Vexla
{
/** Where the user's own patterns are kept: "user_patterns.json" in the product's folder of the
    user application-data folder. */
juce::File userPatternsFile();

/** What reading the user pattern file found. */
struct UserPatternFile
{
    enum class Status
    {
        ok,        ///< read; an empty file holds no patterns
        missing,   ///< there is no file yet
        unreadable ///< something is there but it is not a JSON array: never replaced by a save
    };

    Status status = Status::missing;

    /** The loadable patterns, in file order. */
    std::vector<PatternData> patterns;

    /** The elements that were not loaded (not objects, invalid chances, blank names), in file
        order; a rewrite of the file keeps them as they are. */
    juce::Array<juce::var> skipped;
};

/** Reads the user pattern file and says whether it was missing or unreadable. Blank sections
    read as "User"; names and sections are otherwise kept as written. */
UserPatternFile readUserPatternFile();

/** The user patterns in file order; none when the file is missing or unreadable. */
std::vector<PatternData> readUserPatterns();

/** Replaces the user pattern file with these patterns, followed by the elements that the file
    holds but the reader skipped. Refuses when the present file is unreadable, leaving it as it
    is. True when the file was written. */
bool writeUserPatterns (const std::vector<PatternData>& patterns);

/** True when the pattern's trimmed name equals name exactly and its trimmed section equals the
    trimmed section (case-sensitive). */
bool patternMatches (const PatternData& pattern, const juce::String& name, const juce::String& section);

/** The one rule for user-pattern names, which saving, renaming and deleting all read: two user
    patterns have the same name when their trimmed names and trimmed sections are equal ignoring
    letter case. Saving replaces the pattern of its name and renaming replaces any other of the
    new name (placeUserPattern), so the file holds one pattern per name; delete and rename act
    only on the pattern the user chose (findChosenUserPattern), never on others of its name. */
bool userPatternMatches (const PatternData& pattern, const juce::String& name, const juce::String& section);

/** A user pattern as the user chose it: its place among the user patterns when the library was
    read, and its trimmed name and section. */
struct ChosenUserPattern
{
    int place = -1;
    juce::String name, section;
};

/** Where the chosen pattern is in the list: at its place when that one still has exactly its
    name and section (patternMatches), else the first that has; -1 when none has. */
int findChosenUserPattern (const std::vector<PatternData>& patterns, const ChosenUserPattern& chosen);

/** Puts the pattern at place (appended when place is -1) and removes every other pattern of its
    name (userPatternMatches). */
void placeUserPattern (std::vector<PatternData>& patterns, PatternData pattern, int place);

/** The distinct sections of the range in ascending byte order (an empty one included). */
std::vector<std::string> collectPatternCategories (std::vector<PatternData>::const_iterator first,
                                                   std::vector<PatternData>::const_iterator last);
} // namespace Vexla
