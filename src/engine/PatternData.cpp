/*
 * Moves patterns between their in-memory form and JSON. Writing keys each row by its canonical
 * code, while reading accepts aliases too, so one row can turn up twice and each field settles
 * that in its own way. Reading depends on order: alias notes go in first, then note layers, then
 * note mappings, with later sources overriding the mapping. Step texts and chances are stored
 * apart and are joined again when a row is parsed for use.
 */
#include "engine/PatternData.h"

#include "engine/JsonNumbers.h"

#include <algorithm>

namespace Vexla
{
namespace
{
constexpr int maxRepeatCount = 8;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

juce::var intArray (const std::vector<int>& values)
{
    juce::Array<juce::var> array;
    for (auto v : values)
        array.add (v);
    return array;
}

std::string clockDivisionLabelOf (int index)
{
    for (const auto& [i, label] : clockDivisionLabels)
        if (i == index)
            return label;
    // An index outside the table is written as "1/16", so the output holds a label that the reader
    // knows.
    return clockDivisionLabels[(size_t)neutralClockDivision].second;
}

/** A JSON object keyed by canonical row codes, in row order. */
template <typename Value, typename Convert>
juce::var rowObject (const std::map<Instrument, Value>& rows, Convert&& convert)
{
    auto* object = new juce::DynamicObject();
    // The var takes hold of the reference-counted object at once, so it is freed even if a
    // conversion throws.
    juce::var result (object);

    for (const auto& [row, value] : rows)
    {
        const auto code = instrumentCode (row);
        if (!code.empty())
            object->setProperty (juce::Identifier (code.c_str()), convert (value));
    }

    return result;
}

struct RowEntry
{
    Instrument row;
    juce::var value;
    // The key as it was written, since the row alone no longer tells "CL" from "SN".
    std::string code;
};

/** The properties of a row-keyed object whose key is a canonical or alias code, in the
    object's order; other keys, and values that are not objects, give nothing. */
std::vector<RowEntry> rowEntries (const juce::var& value)
{
    std::vector<RowEntry> entries;

    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            auto code = property.name.toString().toStdString();
            if (auto found = instrumentCodeMap.find (code); found != instrumentCodeMap.end())
                entries.push_back ({found->second, property.value, std::move (code)});
        }
    }

    return entries;
}

// A row named twice (as by "SN" and its alias "CL") keeps the louder hit of each step.
std::string mergeRowTexts (const std::string& stored, const std::string& added)
{
    auto merged = parseRow (stored);
    const auto extra = parseRow (added);
    merged.length = juce::jmax (merged.length, extra.length);

    for (size_t step = 0; step < (size_t)merged.length; ++step)
    {
        // The comparison is strict, so a tie keeps the stored hit. Sub-hits travel with the
        // velocity: 80 against a ratchet of 100 takes both the 100 and its sub-hits.
        if (extra.velocity[step] > merged.velocity[step])
        {
            merged.velocity[step] = extra.velocity[step];
            merged.subHits[step] = extra.subHits[step];
        }
    }

    return formatRow (merged);
}

std::vector<std::string> readTags (const juce::var& value)
{
    std::vector<std::string> tags;

    if (auto* array = value.getArray())
    {
        for (const auto& element : *array)
        {
            auto tag = element.toString().trim().toStdString();
            // Compared after trimming and with case respected, so " funk" and "funk" count as one
            // tag while "Funk" is another. The first occurrence keeps its place in the order.
            if (!tag.empty() && std::find (tags.begin(), tags.end(), tag) == tags.end())
                tags.push_back (std::move (tag));
        }
    }

    return tags;
}

bool isMidiNote (int note) { return note >= 0 && note <= 127; }
} // namespace

bool PatternData::operator== (const PatternData& other) const
{
    // Compares the stored form, not what it would play: step texts must match byte for byte, and a
    // missing chance list differs from a list of all 100s.
    return repeatCount == other.repeatCount && name == other.name && section == other.section && tags == other.tags && instruments == other.instruments && probabilities == other.probabilities && clockDivisions == other.clockDivisions && noteLayers == other.noteLayers && noteMappings == other.noteMappings;
}

juce::var patternToVar (const PatternData& pattern, bool includeRouting)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    // A count of 1 is the reader's default and can be left out. Clamping matters because the
    // reader rejects what is out of range: 12 is written as 8, while a written 12 would come back
    // as 1.
    if (pattern.repeatCount != 1)
        object->setProperty ("repeatCount", juce::jlimit (1, maxRepeatCount, (int)pattern.repeatCount));

    object->setProperty ("name", fromUtf8 (pattern.name));

    if (!pattern.section.empty())
        object->setProperty ("section", fromUtf8 (pattern.section));

    if (!pattern.tags.empty())
    {
        juce::Array<juce::var> tags;
        for (const auto& tag : pattern.tags)
            tags.add (fromUtf8 (tag));
        object->setProperty ("tags", tags);
    }

    object->setProperty ("instruments", rowObject (pattern.instruments, [] (const std::string& text)
                                                   { return juce::var (fromUtf8 (text)); }));

    if (!pattern.probabilities.empty())
        object->setProperty ("probabilities", rowObject (pattern.probabilities, intArray));

    // When the layers are left out, reading the result back makes a one-note layer from the
    // mapping: layer {36, 35} with mapping 36 returns as {36}.
    if (includeRouting && !pattern.noteLayers.empty())
        object->setProperty ("note_layers", rowObject (pattern.noteLayers, intArray));

    if (!pattern.noteMappings.empty())
        object->setProperty ("note_mappings", rowObject (pattern.noteMappings, [] (int note)
                                                         { return juce::var (note); }));

    if (!pattern.clockDivisions.empty())
        object->setProperty ("clock_divisions", rowObject (pattern.clockDivisions, [] (int index)
                                                           { return juce::var (fromUtf8 (clockDivisionLabelOf (index))); }));

    return result;
}

PatternData patternFromVar (const juce::var& value)
{
    PatternData pattern;
    auto* object = value.getDynamicObject();

    // A value that is not an object gives a default pattern, which the caller cannot tell apart
    // from an empty object.
    if (object == nullptr)
        return pattern;

    // Out-of-range counts are ignored, not clamped: 9, 2.5 or the text "4" all leave the count at
    // 1.
    if (auto repeatCount = wholeNumberWithin (object->getProperty ("repeatCount"), 1, maxRepeatCount))
        pattern.repeatCount = *repeatCount;

    pattern.name = object->getProperty ("name").toString().toStdString();
    pattern.section = object->getProperty ("section").toString().toStdString();
    pattern.tags = readTags (object->getProperty ("tags"));

    for (const auto& [row, text, code] : rowEntries (object->getProperty ("instruments")))
    {
        // Spaces are removed before storing, so spacing alone does not make two patterns unequal.
        auto steps = text.toString().removeCharacters (" ").toStdString();

        // Records the sound the alias stood for, so "CL" becomes the snare row with note 39. It is
        // provisional: a usable layer or mapping for the row replaces it further down.
        if (auto alias = aliasNoteMap.find (code); alias != aliasNoteMap.end())
            pattern.noteMappings[row] = alias->second;

        // The second text for a row is merged into the first, so the key order in the object
        // decides which one wins a tie.
        if (auto stored = pattern.instruments.find (row); stored != pattern.instruments.end())
            stored->second = mergeRowTexts (stored->second, steps);
        else
            pattern.instruments.emplace (row, std::move (steps));
    }

    // An unknown label leaves the row without an entry, which means the neutral division when the
    // pattern is written or compared.
    for (const auto& [row, label, code] : rowEntries (object->getProperty ("clock_divisions")))
        if (auto index = clockDivisionIndexMap.find (label.toString().toStdString()); index != clockDivisionIndexMap.end())
            pattern.clockDivisions[row] = index->second;

    for (const auto& [row, notes, code] : rowEntries (object->getProperty ("note_layers")))
    {
        auto* array = notes.getArray();
        if (array == nullptr)
            continue;

        std::vector<int> kept;
        // Clamping to the int range comes before the note test, so a huge number fails the test
        // and cannot wrap round into a valid note.
        for (const auto& element : *array)
            if (auto note = toClampedInt (element); isMidiNote (note))
                kept.push_back (note);

        if (!kept.empty())
        {
            // The first note is read before the vector is moved from; the other order would call
            // front() on an emptied vector.
            pattern.noteMappings[row] = kept.front();
            pattern.noteLayers[row] = std::move (kept);
        }
    }

    for (const auto& [row, mapping, code] : rowEntries (object->getProperty ("note_mappings")))
    {
        const auto note = toClampedInt (mapping);
        if (!isMidiNote (note))
            continue;

        // A layer that was already read is kept, but the mapping is overwritten either way. Layer
        // {36, 35} with mapping 35 keeps both notes and makes 35 the mapped one.
        pattern.noteLayers.try_emplace (row, std::vector<int>{note});
        pattern.noteMappings[row] = note;
    }

    // An invalid chance object is dropped whole; the message is for callers that validate.
    if (validateProbabilities (value).isNotEmpty())
        return pattern;

    for (const auto& [row, list, code] : rowEntries (object->getProperty ("probabilities")))
    {
        auto* array = list.getArray();
        if (array == nullptr || array->isEmpty())
            continue;

        std::vector<int> chances;
        for (const auto& element : *array)
            chances.push_back (toClampedInt (element));

        // A list of nothing but 100s says the same as no list. Dropping it lets such a pattern
        // compare equal to one without chances, and matches how the engine builds its patterns.
        if (std::any_of (chances.begin(), chances.end(), [] (int c)
                         { return c != 100; }))
            pattern.probabilities[row] = std::move (chances);
    }

    return pattern;
}

RowPattern patternRowFor (const PatternData& pattern, Instrument row)
{
    auto text = pattern.instruments.find (row);
    auto result = text != pattern.instruments.end() ? parseRow (text->second) : RowPattern();

    if (auto chances = pattern.probabilities.find (row); chances != pattern.probabilities.end())
    {
        // A list longer than the row's capacity is cut so the copy stays within bounds. A shorter
        // one covers just its own steps, and the rest keep the chance they got from parsing.
        const auto count = juce::jmin (chances->second.size(), (size_t)RowPattern::maxSteps);
        std::copy_n (chances->second.begin(), count, result.chance.begin());
    }

    return result;
}

bool trimmedTextEquals (const std::string& a, const std::string& b)
{
    // Trimming is done on the decoded text, so the stored strings stay unchanged.
    return fromUtf8 (a).trim() == fromUtf8 (b).trim();
}

bool patternNameEquals (const PatternData& a, const PatternData& b)
{
    // The byte comparison settles the usual case without decoding; the second one also accepts
    // different bytes that decode to the same characters.
    return a.name == b.name || fromUtf8 (a.name) == fromUtf8 (b.name);
}

std::vector<std::pair<std::string, std::reference_wrapper<const std::string>>> patternRowsByCode (const PatternData& pattern)
{
    std::vector<std::pair<std::string, std::reference_wrapper<const std::string>>> rows;
    // Only the codes are copied. Erasing a row or destroying the pattern leaves the matching
    // reference dangling, so a temporary pattern must not be passed if the result is kept.
    for (const auto& [row, text] : pattern.instruments)
        rows.emplace_back (instrumentCode (row), std::cref (text));
    return rows;
}

std::vector<std::pair<std::string, std::reference_wrapper<const std::vector<int>>>> rowMapByCode (const std::map<Instrument, std::vector<int>>& rows)
{
    std::vector<std::pair<std::string, std::reference_wrapper<const std::vector<int>>>> result;
    // As above, the map must outlive the result.
    for (const auto& [row, values] : rows)
        result.emplace_back (instrumentCode (row), std::cref (values));
    return result;
}
} // namespace Vexla
