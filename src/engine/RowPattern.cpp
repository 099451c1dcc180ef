/*
 * Converts step text to RowPattern and back, compares single steps, and checks the step texts and
 * chances of pattern JSON. parseRow is lenient and turns what it can't read into off steps, while
 * the two validate functions return a message for the user, so they belong before parsing wherever
 * bad input should be refused. groupEnd gives the parser and the oversize check the same idea of
 * where a group stops.
 */
#include "engine/RowPattern.h"

#include "engine/Instrument.h"

namespace Vexla
{
namespace
{
constexpr int softVelocity = 70;
constexpr int mediumVelocity = 110;
constexpr int accentVelocity = 127;

int velocityOfLetter (char c)
{
    switch (c)
    {
        case 'G':
        case 'g':
            return softVelocity;
        case 'X':
        case 'x':
            return mediumVelocity;
        case 'A':
        case 'a':
            return accentVelocity;
        default:
            return 0;
    }
}

// The limits lie between the three letter velocities, so 70, 110 and 127 go back to g, x and a.
// Other values lose their exact level: 100 is written as x and reads back as 110.
char letterOfVelocity (int velocity)
{
    if (velocity <= 0)
        return '.';
    if (velocity < 100)
        return 'g';
    return velocity < 120 ? 'x' : 'a';
}

// parseRow reads a digit as that many medium hits, so only two to nine medium hits can be
// shortened to one digit without changing the step.
bool isRatchetOfMediumHits (const std::vector<int>& subHits)
{
    if (subHits.size() < 2 || subHits.size() > 9)
        return false;
    for (auto v : subHits)
        if (v != mediumVelocity)
            return false;
    return true;
}

/** Where the group opened at `open` ends: its "]", or the end of an unclosed group's text. */
size_t groupEnd (const std::string& text, size_t open)
{
    const auto close = text.find (']', open + 1);
    return close == std::string::npos ? text.size() : close;
}
} // namespace

bool sameStep (const RowPattern& a, const RowPattern& b, int step)
{
    const auto s = (size_t)step;
    const auto velocityAt = [s, step] (const RowPattern& row)
    { return step < row.length ? row.velocity[s] : 0; };
    const auto plainHit = [] (const std::vector<int>& hits)
    { return hits.size() <= 1; };

    const auto velocity = velocityAt (a);
    // Chances are compared before the off-step shortcut, so two silent steps with different
    // chances still differ.
    if (velocity != velocityAt (b) || a.chance[s] != b.chance[s])
        return false;
    return velocity <= 0 || (plainHit (a.subHits[s]) && plainHit (b.subHits[s])) || a.subHits[s] == b.subHits[s];
}

RowPattern parseRow (const std::string& text)
{
    RowPattern row;
    int steps = 0;
    size_t i = 0;

    while (i < text.size() && steps < RowPattern::maxSteps)
    {
        const char c = text[i];
        // The step is counted before its token is read, so a lone "[" ending the text still takes
        // up an off step.
        auto step = steps++;

        if (c == '[')
        {
            if (i + 1 >= text.size())
                break;

            const auto end = groupEnd (text, i);
            const auto hitCount = end - i - 1;

            // A malformed group is an off step; the cap also bounds the audio thread's work
            // per step.
            std::vector<int> hits;
            if (hitCount <= (size_t)RowPattern::maxGroupHits)
                for (auto k = i + 1; k < end; ++k)
                    hits.push_back (velocityOfLetter (text[k]));

            if (!hits.empty())
            {
                // The first hit sets the step's velocity. "[.x]" stores sub-hits 0 and 110 but
                // velocity 0, which sameStep and formatRow treat as off.
                row.velocity[(size_t)step] = hits.front();
                row.subHits[(size_t)step] = std::move (hits);
            }

            i = end + 1;
        }
        else if (c >= '2' && c <= '9')
        {
            row.velocity[(size_t)step] = mediumVelocity;
            row.subHits[(size_t)step].assign ((size_t)(c - '0'), mediumVelocity);
            ++i;
        }
        else
        {
            row.velocity[(size_t)step] = velocityOfLetter (c);
            ++i;
        }
    }

    // Short texts are padded with off steps: "x..." gives length 16 and 20 tokens give 20. The
    // loop's bound keeps the result at 32 or less.
    row.length = juce::jmax (RowPattern::defaultLength, steps);
    return row;
}

std::string formatRow (const RowPattern& row)
{
    std::string text;
    const auto length = juce::jlimit (0, RowPattern::maxSteps, row.length);

    for (int step = 0; step < length; ++step)
    {
        const auto velocity = row.velocity[(size_t)step];
        const auto& hits = row.subHits[(size_t)step];

        if (velocity <= 0)
        {
            text += '.';
        }
        else if (hits.size() < 2)
        {
            // A one-hit group counts as a plain hit here, so "[g]" is written back as "g".
            text += letterOfVelocity (velocity);
        }
        else if (isRatchetOfMediumHits (hits))
        {
            text += (char)('0' + (int)hits.size());
        }
        else
        {
            text += '[';
            for (auto v : hits)
                text += letterOfVelocity (v);
            text += ']';
        }
    }

    return text;
}

// Scans the whole text, including groups past step 32 that parseRow drops. A "[" inside a group
// counts as one of its hits, as in parseRow, so the search resumes after the group's end.
bool hasOversizedGroup (const std::string& text)
{
    for (auto open = text.find ('['); open != std::string::npos; open = text.find ('[', open + 1))
    {
        const auto end = groupEnd (text, open);
        if (end - open - 1 > (size_t)RowPattern::maxGroupHits)
            return true;
        open = end;
        if (open == text.size())
            break;
    }
    return false;
}

juce::String validateRowGroups (const juce::var& pattern)
{
    auto* instruments = pattern.getProperty ("instruments", {}).getDynamicObject();
    if (instruments == nullptr)
        return {};

    // Spaces are removed first so that they don't count as hits. Properties whose names aren't in
    // instrumentCodeMap are passed over.
    for (const auto& property : instruments->getProperties())
        if (instrumentCodeMap.count (property.name.toString().toStdString()) != 0 && hasOversizedGroup (property.value.toString().removeCharacters (" ").toStdString()))
            return "A sub-hit group holds at most " + juce::String (RowPattern::maxGroupHits) + " hits.";

    return {};
}

juce::String validateProbabilities (const juce::var& pattern)
{
    auto* object = pattern.getDynamicObject();
    if (object == nullptr || !object->hasProperty ("probabilities"))
        return {};

    auto* probabilities = object->getProperty ("probabilities").getDynamicObject();
    if (probabilities == nullptr)
        return "probabilities must be an instrument object.";

    auto* instruments = object->getProperty ("instruments").getDynamicObject();

    for (const auto& property : probabilities->getProperties())
    {
        const auto code = property.name.toString().toStdString();
        const auto row = instrumentCodeMap.find (code);

        // Being in the map isn't enough: the name must equal the code that instrumentCode gives
        // for the row, so a second spelling of the same row is refused.
        if (row == instrumentCodeMap.end() || instrumentCode (row->second) != code || instruments == nullptr || !instruments->hasProperty (property.name))
            return "probabilities must name an existing canonical instrument row.";

        const auto stepText = instruments->getProperty (property.name).toString().removeCharacters (" ");
        const auto* chances = property.value.getArray();

        // The parsed length is at least 16, so a text of four steps still needs 16 percentages.
        if (chances == nullptr || chances->size() != parseRow (stepText.toStdString()).length)
            return "probabilities must contain one percentage per step.";

        for (const auto& chance : *chances)
        {
            const bool isInteger = chance.isInt() || chance.isInt64();
            // A value held as a double, even a whole one, is refused; -1 only fills in for it.
            // Among integers, 45 passes and 47 fails the test for steps of 5.
            const auto value = isInteger ? (juce::int64)chance : -1;

            if (!isInteger || value < 0 || value > 100 || value % 5 != 0)
                return "Chance must be an integer from 0 to 100 in steps of 5.";
        }
    }

    return {};
}
} // namespace Vexla
