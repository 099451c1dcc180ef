/*
 * Reads songs and single pattern chains from JSON text and writes songs in a full or a portable
 * form. Reading goes from the root object through readSection to readChain, and the first problem
 * sets the error message and ends the parse. Results gather in local vectors and reach the
 * caller's object only after everything has been accepted. Both written forms share songToObject
 * and differ in the function that writes a pattern. The reader refuses repeat counts outside 1 to
 * 8 but rounds or limits speeds, so a new field needs a decision on which of the two applies.
 */
#include "engine/SongJson.h"

#include "engine/JsonNumbers.h"
#include "trovik/core/JsonText.h"

#include <cmath>

namespace SongMode
{
namespace
{
const juce::String patternRepeatCountMessage{"Pattern repeatCount must be an integer from 1 to 8."};

// A missing property comes back as a void value, so optional fields use this test to tell "not
// given, keep the default" from "given but wrong".
bool isPresent (const juce::var& value) { return !value.isVoid() && !value.isUndefined(); }

// juce::var counts arrays as objects too.
bool isJsonObject (const juce::var& value) { return value.isObject() && !value.isArray(); }

// Always returns false, so a caller can set the message and leave in one statement.
bool fail (juce::String& errorMessage, const juce::String& message)
{
    errorMessage = message;
    return false;
}

/** The parsed root object of a song or chain text, or null with the message set. */
juce::DynamicObject::Ptr parseRootObject (const juce::String& jsonText, juce::String& errorMessage)
{
    juce::var root;
    if (trovik::json::parse (jsonText, root).failed() || root.isVoid())
    {
        fail (errorMessage, "Invalid JSON syntax.");
        return nullptr;
    }

    if (!isJsonObject (root))
    {
        fail (errorMessage, "Root JSON must be an object.");
        return nullptr;
    }

    // The counted pointer keeps the object alive after the local root is destroyed on return.
    juce::DynamicObject::Ptr object (root.getDynamicObject());
    if (object == nullptr)
        fail (errorMessage, "Failed to parse object.");
    return object;
}

/** Reads the first 16 elements of a chain array into `patterns`, validating each. */
bool readChain (const juce::Array<juce::var>& elements, const juce::String& notObjectMessage,
                std::vector<Vexla::PatternData>& patterns, juce::String& errorMessage)
{
    // Elements past the limit are neither validated nor read: of 20 patterns the first 16 are
    // kept, and a fault in the 17th doesn't fail the parse.
    const auto count = juce::jmin (elements.size(), maxChainLength);

    for (int i = 0; i < count; ++i)
    {
        const auto& element = elements.getReference (i);
        if (element.getDynamicObject() == nullptr)
            return fail (errorMessage, notObjectMessage);

        const auto repeatCount = element.getProperty ("repeatCount", {});
        // The checks come before patternFromVar so that a bad count, chance or group is reported
        // to the user. An absent count passes.
        if (isPresent (repeatCount) && !Vexla::wholeNumberWithin (repeatCount, 1, maxRepeatCount))
            return fail (errorMessage, patternRepeatCountMessage);

        if (auto message = Vexla::validateProbabilities (element); message.isNotEmpty())
            return fail (errorMessage, message);
        if (auto message = Vexla::validateRowGroups (element); message.isNotEmpty())
            return fail (errorMessage, message);

        patterns.push_back (Vexla::patternFromVar (element));
    }

    return true;
}

// Turns a stored percent into a fraction, the reverse of amountToPercent: 25 gives 0.25. An absent
// value means 0.
float readAmount (const juce::var& value)
{
    return isPresent (value) ? Vexla::clampUnit ((float)Vexla::toDoubleOrZero (value) / 100.0f) : 0.0f;
}

int readSpeed (const juce::var& value)
{
    // Index 2 is the "1/16" entry with factor 1.0, the same default as in Section.
    if (!isPresent (value))
        return 2;

    // Rounded and clamped as a double, so a huge value never reaches the int conversion.
    auto speed = std::round (Vexla::toDoubleOrZero (value));
    // 2.6 rounds to 3, and 99 is limited to the last index, 4.
    return (int)juce::jlimit (0.0, (double)(speedIndexCount - 1), speed);
}

// Fills the section field by field, so after a failure it may be half filled and must be thrown
// away, as parseSongJson does. The position counts from 1 and serves only to name a section whose
// own name is empty or blank. An empty sequence array is accepted.
bool readSection (const juce::var& element, int position, Section& section, juce::String& errorMessage)
{
    if (!isJsonObject (element))
        return fail (errorMessage, "Sections array must contain objects.");

    auto* object = element.getDynamicObject();
    if (object == nullptr)
        return fail (errorMessage, "Failed to parse section object.");

    const auto repeatCount = object->getProperty ("repeatCount");
    if (isPresent (repeatCount))
    {
        auto count = Vexla::wholeNumberWithin (repeatCount, 1, maxRepeatCount);
        if (!count)
            return fail (errorMessage, "Section repeatCount must be an integer from 1 to 8.");
        section.repeatCount = *count;
    }

    section.name = object->getProperty ("name").toString().trim();
    if (section.name.isEmpty())
        section.name = "Section " + juce::String (position);

    section.speed = readSpeed (object->getProperty ("speed"));
    section.humanize = readAmount (object->getProperty ("humanize"));
    section.drift = readAmount (object->getProperty ("drift"));
    section.chaos = readAmount (object->getProperty ("chaos"));

    auto* sequence = object->getProperty ("sequence").getArray();
    if (sequence == nullptr)
        return fail (errorMessage, "Section sequence must be an array.");

    return readChain (*sequence, "Section sequence must contain pattern objects.", section.sequence, errorMessage);
}

juce::var portablePatternToVar (const Vexla::PatternData& pattern)
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the new object at once, so it is released on every way
    // out.
    juce::var result (object);

    object->setProperty ("name", juce::String::fromUTF8 (pattern.name.data(), (int)pattern.name.size()));
    if (pattern.repeatCount != 1)
        object->setProperty ("repeatCount", (int)pattern.repeatCount);

    // The full writer's objects share this layout; only its "instruments" and "probabilities"
    // belong in the portable form.
    auto full = Vexla::patternToVar (pattern, false);
    auto instruments = full["instruments"];
    // A pattern without rows still gets one silent BD row of 16 steps, so "instruments" is never
    // empty in the portable form.
    if (pattern.instruments.empty())
    {
        instruments = new juce::DynamicObject();
        instruments.getDynamicObject()->setProperty ("BD", juce::String::repeatedString (".", 16));
    }
    object->setProperty ("instruments", instruments);

    if (!pattern.probabilities.empty())
        object->setProperty ("probabilities", full["probabilities"]);

    return result;
}

// Builds the tree shared by both forms; writePattern turns one pattern into its var. Repeat count,
// speed and amounts are brought into range while writing, so a stored speed of 9 comes out as 4,
// but the project itself isn't changed and the active index is written as it stands.
template <typename WritePattern>
juce::var songToObject (const SectionedProject& project, WritePattern&& writePattern)
{
    auto* root = new juce::DynamicObject();
    juce::var result (root);

    root->setProperty ("activeSectionIndex", project.activeSectionIndex);
    // Any mode other than advance is written as the loop text, so the reader never meets an
    // unknown mode from here.
    root->setProperty ("sectionPlaybackMode", project.sectionPlaybackMode == advanceSectionsMode ? advanceSectionsText : loopSectionText);

    juce::Array<juce::var> sections;
    for (const auto& section : project.sections)
    {
        auto* object = new juce::DynamicObject();
        // The array holds a reference to the object, so properties set below still show up in it.
        sections.add (juce::var (object));

        object->setProperty ("name", section.name);
        // Clamped like a pattern's count: the reader refuses anything outside 1..8.
        if (section.repeatCount != 1)
            object->setProperty ("repeatCount", juce::jlimit (1, maxRepeatCount, section.repeatCount));
        object->setProperty ("speed", juce::jlimit (0, speedIndexCount - 1, section.speed));
        object->setProperty ("humanize", amountToPercent (section.humanize));
        object->setProperty ("drift", amountToPercent (section.drift));
        object->setProperty ("chaos", amountToPercent (section.chaos));

        juce::Array<juce::var> sequence;
        for (const auto& pattern : section.sequence)
            sequence.add (writePattern (pattern));
        object->setProperty ("sequence", sequence);
    }
    // The property receives a copy of the array, so it has to be set after the loop has filled it;
    // the same goes for each "sequence".
    root->setProperty ("sections", sections);

    return result;
}
} // namespace

bool parseSongJson (SectionedProject& project, const juce::String& jsonText, juce::String& errorMessage)
{
    auto root = parseRootObject (jsonText, errorMessage);
    if (root == nullptr)
        return false;

    // Songs without a mode loop the active section; a mode that is given must match one of the two
    // texts exactly.
    int mode = loopSectionMode;
    const auto modeValue = root->getProperty ("sectionPlaybackMode");
    if (isPresent (modeValue))
    {
        const auto text = modeValue.toString();
        if (text == loopSectionText)
            mode = loopSectionMode;
        else if (text == advanceSectionsText)
            mode = advanceSectionsMode;
        else
            return fail (errorMessage, "Unknown sectionPlaybackMode.");
    }

    auto* elements = root->getProperty ("sections").getArray();
    if (elements == nullptr)
        return fail (errorMessage, "Missing or invalid 'sections' array.");

    // Sections gather here rather than in the project, so a failure in a later section leaves the
    // caller's song untouched.
    std::vector<Section> sections;
    for (int i = 0; i < elements->size(); ++i)
    {
        Section section;
        if (!readSection (elements->getReference (i), i + 1, section, errorMessage))
            return false;
        sections.push_back (std::move (section));
    }

    project.sections = std::move (sections);
    project.sectionPlaybackMode = mode;
    // The index can't be checked until the sections are in place. normaliseSong then limits it, so
    // 9 with three sections becomes 2, and it adds a default section if the array was empty.
    project.activeSectionIndex = Vexla::toClampedInt (root->getProperty ("activeSectionIndex"));
    normaliseSong (project);
    return true;
}

bool parseSequenceJson (SongChain& chain, const juce::String& jsonText, juce::String& errorMessage)
{
    auto root = parseRootObject (jsonText, errorMessage);
    if (root == nullptr)
        return false;

    auto* elements = root->getProperty ("sequence").getArray();
    if (elements == nullptr)
        return fail (errorMessage, "Missing or invalid 'sequence' array.");

    // A separate vector keeps the chain unchanged when a pattern is refused. Unlike a song, the
    // chain isn't normalised afterwards.
    std::vector<Vexla::PatternData> patterns;
    if (!readChain (*elements, "Sequence array must contain full pattern objects.", patterns, errorMessage))
        return false;

    chain.sequence = std::move (patterns);
    return true;
}

juce::String projectToVar (const SectionedProject& project, bool includeRouting)
{
    auto object = songToObject (project, [includeRouting] (const Vexla::PatternData& pattern)
                                { return Vexla::patternToVar (pattern, includeRouting); });
    return trovik::json::toText (object, trovik::json::Layout::multiLine, 15);
}

juce::var projectToPortableVar (SectionedProject project)
{
    // The project was passed by value, so this changes only the copy. A song without sections is
    // therefore written with one default section.
    normaliseSong (project);
    return songToObject (project, portablePatternToVar);
}
} // namespace SongMode
