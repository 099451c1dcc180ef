/*
 * Checks a JSON project against strict rules and turns it into a song model. validateAndRead works
 * from the outside in, from project to sections, patterns and rows, and stops at the first broken
 * rule; JSON that passes is written back to text for the song parser. validatePortableProject
 * discards the parsed song, while readPortableProject measures it again with
 * checkPortableSongShape before replacing the caller's song. The JSON check and the shape check
 * both count row steps with countRowSteps, so they agree on what a step is.
 */
#include "bridge/PortableProject.h"

#include "engine/Instrument.h"
#include "engine/JsonNumbers.h"
#include "engine/RowPattern.h"
#include "engine/SongJson.h"
#include "trovik/core/JsonText.h"

#include <string_view>
#include <utility>

namespace Vexla
{
namespace
{
constexpr int maxSections = maxPortableSections;
constexpr int rowStepCount = 16;
// Sixteen bracketed groups of nine hits take 16 * 11 = 176 bytes, so every valid row fits and
// longer text is refused before it is scanned.
constexpr int maxRowBytes = 256;

const juce::String sectionCountMessage{"Portable Vexla projects require 1 to 32 sections"};
const juce::String patternCountMessage{"Each Vexla section requires 1 to 16 patterns"};
const juce::String missingRowsMessage{"Each Vexla pattern requires instrument rows"};

// containsRoutingKey compares these with whole key names, case-sensitively, at every depth.
const juce::StringArray routingKeys{"clock_divisions", "note_layers", "note_mappings", "midi_channels", "deviceProfile", "deviceProfileId", "octaveOffset"};
const juce::StringArray projectKeys{"activeSectionIndex", "sectionPlaybackMode", "sections"};
const juce::StringArray sectionKeys{"name", "speed", "humanize", "drift", "chaos", "repeatCount", "sequence"};
const juce::StringArray patternKeys{"name", "repeatCount", "instruments", "probabilities"};
const juce::StringArray rowKeys{"BD", "SN", "D1", "D2", "CH", "OH"};

// JSON null parses to a void var and a missing member also reads as one, so both count as absent.
bool isAbsent (const juce::var& value) { return value.isVoid() || value.isUndefined(); }

bool isJsonInteger (const juce::var& value) { return value.isInt() || value.isInt64(); }

// The string_view leaves out the terminating zero, so a zero byte is not accepted as a hit.
bool isGroupHit (char c) { return std::string_view ("AGXagx.").find (c) != std::string_view::npos; }

// Digits 2 to 9 stand only outside brackets; 0 and 1 are refused everywhere.
bool isStepCharacter (char c) { return isGroupHit (c) || (c >= '2' && c <= '9'); }

// Gives null for a value that is not an array as well as for a size outside the limits. The
// pointer is borrowed from the value and must not outlive it.
const juce::Array<juce::var>* arrayWithin (const juce::var& value, int minimum, int maximum)
{
    auto* array = value.getArray();
    return array != nullptr && array->size() >= minimum && array->size() <= maximum ? array : nullptr;
}

juce::Result checkSectionName (const juce::var& name, bool isFirst)
{
    const auto text = name.toString();
    // The name must equal its own trimmed form, so " Verse" fails. "Init" is refused for the first
    // section only, and only in that exact spelling.
    const bool valid = name.isString() && text.trim().isNotEmpty() && text == text.trim() && !(isFirst && text == "Init") && fitsPortableName (text);

    return valid ? juce::Result::ok()
                 : juce::Result::fail ("Each Vexla section requires a canonical name without surrounding whitespace; the first section cannot be named Init");
}

juce::Result checkPattern (const juce::var& pattern)
{
    if (!trovik::json::hasOnlyAllowedKeys (pattern, patternKeys))
        return juce::Result::fail ("Vexla pattern contains unsupported fields");

    int repeatCount = 1;
    // Only the verdict matters here; the count itself is dropped, because the song parser reads
    // the value again later.
    if (!readRepeatCount (pattern["repeatCount"], repeatCount))
        return juce::Result::fail ("Pattern repeatCount must be an integer from 1 to 8");

    const auto name = pattern["name"];
    // Looser than checkSectionName: a pattern called " A " passes, since trimming only serves to
    // refuse blank names.
    if (!name.isString() || name.toString().trim().isEmpty() || !fitsPortableName (name.toString()))
        return juce::Result::fail ("Each Vexla pattern requires a valid name");

    // An empty message means the probabilities passed.
    if (auto message = validateProbabilities (pattern); message.isNotEmpty())
        return juce::Result::fail (message);

    // An array is an object to juce::var, but has no DynamicObject.
    auto* rows = pattern["instruments"].getDynamicObject();
    if (rows == nullptr || rows->getProperties().isEmpty())
        return juce::Result::fail (missingRowsMessage);

    for (const auto& row : rows->getProperties())
    {
        if (!rowKeys.contains (row.name.toString()))
            return juce::Result::fail ("Vexla instrument must be BD, SN, D1, D2, CH, or OH");

        // countRowSteps gives -1 for malformed text, so this one comparison refuses bad notation
        // and wrong lengths alike. Fifteen dots followed by "[AG]" count as 16 steps and pass.
        if (!row.value.isString() || countRowSteps (row.value.toString()) != rowStepCount)
            return juce::Result::fail ("Each Vexla instrument row must contain exactly 16 valid steps");
    }

    return juce::Result::ok();
}

juce::Result checkSection (const juce::var& section, int index)
{
    if (!trovik::json::hasOnlyAllowedKeys (section, sectionKeys))
        return juce::Result::fail ("Vexla section " + juce::String (index + 1) + " contains unsupported fields");

    int repeatCount = 1;
    if (!readRepeatCount (section["repeatCount"], repeatCount))
        return juce::Result::fail ("Section repeatCount must be an integer from 1 to 8");

    if (auto result = checkSectionName (section["name"], index == 0); result.failed())
        return result;

    // All four settings are required, because checkIntegerProperty fails on a missing member; only
    // repeatCount may be left out. The first pair spells out its type so that the list's element
    // type can be deduced.
    for (const auto& [key, bound] : {std::pair<const char*, int>{"speed", SongMode::speedIndexCount - 1}, {"humanize", 100}, {"drift", 100}, {"chaos", 100}})
        if (auto result = checkIntegerProperty (section, key, bound); result.failed())
            return result;

    auto* sequence = arrayWithin (section["sequence"], 1, SongMode::maxChainLength);
    if (sequence == nullptr)
        return juce::Result::fail (patternCountMessage);

    for (const auto& pattern : *sequence)
        if (auto result = checkPattern (pattern); result.failed())
            return result;

    return juce::Result::ok();
}

/** validatePortableProject, handing out the song that its last rule reads. */
juce::Result validateAndRead (const juce::var& project, SongMode::SectionedProject& song)
{
    if (project.getDynamicObject() == nullptr)
        return juce::Result::fail ("Portable Vexla project must be an object");

    // Runs before the allowed-key check, so that a routing key gets its own message and not the
    // general one about unsupported fields.
    if (containsRoutingKey (project))
        return juce::Result::fail ("Portable Vexla projects cannot change output routing");

    if (!trovik::json::hasOnlyAllowedKeys (project, projectKeys))
        return juce::Result::fail ("Portable Vexla project contains unsupported fields");

    auto* sections = arrayWithin (project["sections"], 1, maxSections);
    if (sections == nullptr)
        return juce::Result::fail (sectionCountMessage);

    const auto active = project["activeSectionIndex"];
    // Needs the section array read above: with 3 sections, 0 to 2 are valid. Comparing as 64-bit
    // keeps a huge index from wrapping into range.
    if (!isJsonInteger (active) || (juce::int64)active < 0 || (juce::int64)active >= sections->size())
        return juce::Result::fail ("Portable Vexla activeSectionIndex is invalid");

    int mode = 0;
    if (!readPlaybackMode (project["sectionPlaybackMode"], mode))
        return juce::Result::fail ("Portable Vexla sectionPlaybackMode is invalid");

    for (int i = 0; i < sections->size(); ++i)
        if (auto result = checkSection (sections->getReference (i), i); result.failed())
            return result;

    juce::String message;
    // parseSongJson takes text, so the checked JSON is serialised again. It comes last, and its
    // message is passed on when it refuses the song.
    if (!SongMode::parseSongJson (song, trovik::json::toText (project, trovik::json::Layout::multiLine, 15), message))
        return juce::Result::fail (message);

    return juce::Result::ok();
}
} // namespace

juce::Result validatePortableProject (const juce::var& project)
{
    SongMode::SectionedProject song;
    return validateAndRead (project, song);
}

juce::Result readPortableProject (const juce::var& project, SongMode::SectionedProject& song)
{
    // Both checks below work on this local song, which is moved to the caller only once they have
    // passed.
    SongMode::SectionedProject read;
    if (auto result = validateAndRead (project, read); result.failed())
        return result;

    // The parsed song may differ in shape from the JSON because it is normalised, so the limits
    // are checked again on the result.
    if (auto result = checkPortableSongShape (read); result.failed())
        return result;

    song = std::move (read);
    return juce::Result::ok();
}

// Works on the song model and not on JSON, so it needs no earlier validation. It looks at counts
// and row notation only, not at names, speeds or probabilities.
juce::Result checkPortableSongShape (const SongMode::SectionedProject& song)
{
    if (song.sections.empty() || song.sections.size() > (size_t)maxSections)
        return juce::Result::fail (sectionCountMessage);

    for (const auto& section : song.sections)
    {
        if (section.sequence.empty() || section.sequence.size() > (size_t)SongMode::maxChainLength)
            return juce::Result::fail (patternCountMessage);

        for (const auto& pattern : section.sequence)
        {
            if (pattern.instruments.empty())
                return juce::Result::fail (missingRowsMessage);

            // The row text is passed with its byte length, so the conversion does not depend on a
            // terminator.
            for (const auto& row : pattern.instruments)
                if (countRowSteps (juce::String::fromUTF8 (row.second.data(), (int)row.second.size())) != rowStepCount)
                    return juce::Result::fail ("Each Vexla instrument row must contain exactly 16 steps");
        }
    }

    return juce::Result::ok();
}

// Searches depth first and stops at the first match. Only the key counts, so "octaveOffset": null
// is still a match; plain values hold no keys and give false.
bool containsRoutingKey (const juce::var& value)
{
    if (auto* array = value.getArray())
    {
        for (const auto& element : *array)
            if (containsRoutingKey (element))
                return true;
        return false;
    }

    if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (routingKeys.contains (property.name.toString()) || containsRoutingKey (property.value))
                return true;

    return false;
}

bool readRepeatCount (const juce::var& value, int& count)
{
    // Set before any check, so a refused value leaves 1 here and not the rejected number.
    count = 1;
    if (isAbsent (value))
        return true;

    auto read = wholeNumberWithin (value, 1, SongMode::maxRepeatCount);
    if (!read)
        return false;

    count = *read;
    return true;
}

juce::Result checkIntegerProperty (const juce::var& object, const juce::Identifier& key, int upperBound)
{
    const auto value = object[key];
    // The type test comes first because a double or a string would also convert to a number. The
    // 64-bit comparison refuses 4294967296, which would become 0 if cut to 32 bits.
    if (isJsonInteger (value) && (juce::int64)value >= 0 && (juce::int64)value <= upperBound)
        return juce::Result::ok();

    return juce::Result::fail (key.toString() + " must be an integer from 0 to " + juce::String (upperBound) + ".");
}

// Scans bytes, not characters; bytes of a multi-byte character match no accepted sign and give -1.
// For "A.[GX]3" the count goes 1 for A, 2 for the dot, 3 for the whole group and 4 for the digit.
// An empty row gives 0, not -1.
int countRowSteps (const juce::String& row)
{
    const auto* bytes = row.toRawUTF8();
    const auto length = (int)row.getNumBytesAsUTF8();
    if (length > maxRowBytes)
        return -1;

    int steps = 0;
    for (int i = 0; i < length; ++i, ++steps)
    {
        if (bytes[i] != '[')
        {
            if (!isStepCharacter (bytes[i]))
                return -1;
            continue;
        }

        int hits = 0;
        // Steps past the opening bracket and stops on the closing one, which the outer loop then
        // skips while counting the group as one step. The limit is tested before a hit is counted,
        // so a tenth hit fails; digits and nested brackets fail as well.
        for (++i; i < length && bytes[i] != ']'; ++i, ++hits)
            if (hits == RowPattern::maxGroupHits || !isGroupHit (bytes[i]))
                return -1;

        // Reaching the end means the bracket was never closed, as in "[AG"; no hits means "[]".
        if (i == length || hits == 0)
            return -1;
    }

    return steps;
}

bool readPlaybackMode (const juce::var& value, int& mode)
{
    // Stays in place when the text is refused, so the caller must go by the return value. The
    // match is exact: the number 1 becomes "1" and is refused.
    mode = SongMode::loopSectionMode;
    if (isAbsent (value))
        return true;

    const auto text = value.toString();
    if (text == SongMode::loopSectionText)
        return true;

    if (text == SongMode::advanceSectionsText)
    {
        mode = SongMode::advanceSectionsMode;
        return true;
    }

    return false;
}
} // namespace Vexla
