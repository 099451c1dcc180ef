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

char letterOfVelocity (int velocity)
{
    if (velocity <= 0)
        return '.';
    if (velocity < 100)
        return 'g';
    return velocity < 120 ? 'x' : 'a';
}

bool isRatchetOfMediumHits (const std::vector<int>& subHits)
{
    if (subHits.size() < 2 || subHits.size() > 9)
        return false;
    for (auto v : subHits)
        if (v != mediumVelocity)
            return false;
    return true;
}
} // namespace

RowPattern parseRow (const std::string& text)
{
    RowPattern row;
    int steps = 0;
    size_t i = 0;

    while (i < text.size() && steps < RowPattern::maxSteps)
    {
        const char c = text[i];
        auto step = steps++;

        if (c == '[')
        {
            if (i + 1 >= text.size())
                break;

            auto close = text.find (']', i + 1);
            auto end = close == std::string::npos ? text.size() : close;

            std::vector<int> hits;
            for (auto k = i + 1; k < end; ++k)
                hits.push_back (velocityOfLetter (text[k]));

            if (!hits.empty())
            {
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

        if (row == instrumentCodeMap.end() || instrumentCode (row->second) != code || instruments == nullptr || !instruments->hasProperty (property.name))
            return "probabilities must name an existing canonical instrument row.";

        const auto stepText = instruments->getProperty (property.name).toString().removeCharacters (" ");
        const auto* chances = property.value.getArray();

        if (chances == nullptr || chances->size() != parseRow (stepText.toStdString()).length)
            return "probabilities must contain one percentage per step.";

        for (const auto& chance : *chances)
        {
            const bool isInteger = chance.isInt() || chance.isInt64();
            const auto value = isInteger ? (juce::int64)chance : -1;

            if (!isInteger || value < 0 || value > 100 || value % 5 != 0)
                return "Chance must be an integer from 0 to 100 in steps of 5.";
        }
    }

    return {};
}
} // namespace Vexla
