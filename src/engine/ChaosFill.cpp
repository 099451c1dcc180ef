/*
 * Makes a varied copy of a pattern by parsing each row's text, changing hits mainly in its last
 * quarter, and formatting it back. There is no random generator: each decision comes from
 * chaosHash over the pattern's section and name, the row, the step, a salt and the row text, so
 * equal input gives equal output. A row that has hits keeps at least one attempt at change,
 * through the fallbacks at the end of varyRow, while an empty row is returned as it came.
 */
#include "engine/ChaosFill.h"

#include <algorithm>
#include <limits>

namespace Vexla
{
namespace
{
constexpr std::uint32_t fnvOffsetBasis = 2166136261u;
constexpr std::uint32_t fnvPrime = 16777619u;

constexpr int softVelocity = 70;
constexpr int loudAccentVelocity = 127;
constexpr int plainAccentVelocity = 110;
constexpr int loudSourceVelocity = 120;
constexpr int softenableHatVelocity = 100;

// One salt per decision, so the rolls for the same step differ from each other. Changing a salt
// changes the variations that existing patterns produce.
constexpr unsigned removeSalt = 81;
constexpr unsigned ratchetSalt = 103;
constexpr unsigned addSalt = 115;
constexpr unsigned emptyRowSalt = 177;
constexpr unsigned fallbackSearchSalt = 145;
constexpr unsigned fallbackShapeSalt = 167;
constexpr unsigned fallbackSoftHitSalt = 195;

const std::string chaosSuffix = " - Chaos";

struct Fnv1a
{
    std::uint32_t value = fnvOffsetBasis;

    void add (const std::string& text)
    {
        for (auto c : text)
            addByte ((unsigned char)c);
    }

    void addByte (unsigned char byte)
    {
        value ^= byte;
        value *= fnvPrime;
    }

    // Decimal digits straight into the hash, as std::to_string would write them.
    void addDecimal (long long number)
    {
        // Negating after the conversion to unsigned avoids the overflow that the lowest long long
        // would cause.
        unsigned long long magnitude = number < 0 ? 0ull - (unsigned long long)number : (unsigned long long)number;
        if (number < 0)
            addByte ('-');

        // digits10 is one less than the longest value needs: 19 for 64 bits, where the maximum has
        // 20 digits.
        char digits[std::numeric_limits<unsigned long long>::digits10 + 1];
        int count = 0;
        do
        {
            digits[count++] = (char)('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);

        // Remainders come out lowest digit first, so 81 is stored as 1, 8 and read backwards.
        while (count > 0)
            addByte ((unsigned char)digits[--count]);
    }
};

/** Per-row chances (percent) of each decision. */
struct RowThresholds
{
    int remove;
    // Dense and sparse refer to the row's hit count; varyRow adds 10 or 20 to the chosen value.
    int addBaseDense;
    int addBaseSparse;
    int ratchetBase; // negative: the row never ratchets by chance
};

RowThresholds thresholdsFor (Instrument row)
{
    switch (row)
    {
        case BD:
            return {14, 6, 6, -1};
        case SN:
            return {16, 26, 34, 28};
        case D1:
        case D2:
            return {18, 30, 38, 34};
        case CH:
            return {52, 6, 10, 12};
        case OH:
            return {40, 8, 16, 14};
    }
    // Other rows are not thinned or ratcheted by chance, but can gain hits because of the amount
    // varyRow adds.
    return {0, 0, 0, -1};
}

bool isDrumRow (Instrument row) { return row == SN || row == D1 || row == D2; }

bool isHatRow (Instrument row) { return row == CH || row == OH; }

// Masking out bit 3 folds 8 onto 0 and 12 onto 4, so this covers BD steps 0 and 8 and SN steps 4
// and 12. Steps from 16 up do not match.
bool isProtectedPosition (Instrument row, int step)
{
    return (row == BD && (step & ~8) == 0) || (row == SN && (step & ~8) == 4);
}

// Steps outside the array count as silent, so neighbour checks need no test for step -1.
bool hasHit (const RowPattern& row, int step) { return step >= 0 && step < RowPattern::maxSteps && row.velocity[(size_t)step] > 0; }

// Velocity 0 makes a rest. Clearing the sub-hits removes any ratchet the step had.
void setPlainHit (RowPattern& row, int step, int velocity)
{
    row.velocity[(size_t)step] = velocity;
    row.subHits[(size_t)step].clear();
}

// Decisions in the main loop read source and write result, so a change to one step does not
// influence the next.
std::string varyRow (const PatternData& pattern, Instrument instrument, const std::string& text)
{
    const auto source = parseRow (text);
    auto result = source;

    const int stepCount = juce::jlimit (0, RowPattern::maxSteps, source.length);
    int hitCount = 0;
    for (int i = 0; i < stepCount; ++i)
        hitCount += hasHit (source, i) ? 1 : 0;

    if (hitCount == 0)
        return text;

    // With 16 steps the region is 12 to 15 and the lead-in step 11; with 32 it is 24 to 31 and 23.
    // At 4 steps or fewer the region starts at 0 and the lead-in is -1, which the loop never
    // meets.
    const int regionLength = std::max (4, stepCount / 4);
    const int regionStart = std::max (0, stepCount - regionLength);
    const int leadInStep = regionStart - 1;

    const auto loudest = *std::max_element (source.velocity.begin(), source.velocity.end());
    const int accent = loudest >= loudSourceVelocity ? loudAccentVelocity : plainAccentVelocity;

    const auto thresholds = thresholdsFor (instrument);
    // 8 hits in 16 steps still count as sparse, 9 as dense.
    const bool sparse = hitCount <= stepCount / 2;

    auto hash = [&] (int step, unsigned salt)
    { return chaosHash (pattern, (int)instrument, text, step, salt); };
    auto hasNeighbour = [&] (int step)
    { return hasHit (source, step - 1) || (step + 1 < stepCount && hasHit (source, step + 1)); };
    auto isProtected = [&] (int step)
    { return isProtectedPosition (instrument, step) && hasHit (source, step); };

    bool fired = false;

    for (int i = 0; i < stepCount; ++i)
    {
        const auto h1 = hash (i, removeSalt);
        const auto h2 = hash (i, ratchetSalt) % 100;
        const auto h3 = (int)(hash (i, addSalt) % 100);

        const bool lastTwo = i >= stepCount - 2 && isDrumRow (instrument);
        // For a sparse SN row the chance of an added hit is 44 percent, or 54 on the last two
        // steps.
        const int addThreshold = (sparse ? thresholds.addBaseSparse : thresholds.addBaseDense) + (lastTwo ? 20 : 10);
        // A negative base becomes 0, which no roll is below.
        const int ratchetThreshold = thresholds.ratchetBase < 0 ? 0 : thresholds.ratchetBase + (lastTwo ? 20 : 14);

        if (i == leadInStep)
        {
            if (!isDrumRow (instrument))
                continue;

            if (hasHit (source, i))
            {
                // The roll that passes is also the shape: 0 to 11 covers each of the six shapes
                // twice.
                if (source.subHits[(size_t)i].empty() && h2 < 12)
                {
                    applyRatchetShape (result, i, accent, h2);
                    fired = true;
                }
            }
            else if (h3 < 24 && (hasNeighbour (i) || h3 < 12))
            {
                setPlainHit (result, i, softVelocity);
                fired = true;
            }
        }
        else if (i >= regionStart && hasHit (source, i))
        {
            if (isProtected (i))
                continue;

            // Removal, ratchet and softening are tried in this order and exclude each other, so a
            // step gets at most one change. Steps that already have sub-hits are not ratcheted
            // again.
            if ((int)(h1 % 100) < thresholds.remove)
            {
                setPlainHit (result, i, 0);
                fired = true;
            }
            else if (source.subHits[(size_t)i].empty() && (int)h2 < ratchetThreshold)
            {
                applyRatchetShape (result, i, accent, h2);
                fired = true;
            }
            else if (isHatRow (instrument) && source.velocity[(size_t)i] >= softenableHatVelocity && h3 < 20)
            {
                setPlainHit (result, i, softVelocity);
                fired = true;
            }
        }
        else if (i >= regionStart)
        {
            // Steps divisible by 4 are never filled by this branch.
            if (i % 4 == 0 || h3 >= addThreshold)
                continue;
            // Rows other than drums need a roll in the lowest third: a sparse CH row has threshold
            // 20, so only 0 to 5 pass.
            if (!isDrumRow (instrument) && h3 >= addThreshold / 3)
                continue;
            // An isolated step halves the chance, for example from 44 to 22. Only drum rows are
            // affected, since the others have already passed the stricter third.
            if (!hasNeighbour (i) && h3 >= addThreshold / 2)
                continue;

            // The low byte of h3 * 57 is below 29 exactly for the multiples of 9 up to 99.
            setPlainHit (result, i, ((h3 * 57) & 0xff) < 29 ? accent : softVelocity);
            fired = true;
        }
    }

    bool resultHasHit = false;
    for (int i = 0; i < std::min (result.length, RowPattern::maxSteps); ++i)
        resultHasHit = resultHasHit || hasHit (result, i);

    // Removal can silence a row whose hits all lay in the region; one accent at a hashed step
    // there keeps it sounding.
    if (!resultHasHit)
    {
        setPlainHit (result, regionStart + (int)(hash (0, emptyRowSalt) % (unsigned)regionLength), accent);
    }
    else if (!fired)
    {
        // Searches from a hashed start and wraps within the region: offset 2 with 16 steps tries
        // 14, 15, 12, 13. At most eight steps are tried.
        const auto offset = hash (0, fallbackSearchSalt) % (unsigned)regionLength;
        bool ratcheted = false;

        for (int k = 0; k < std::min (8, regionLength) && !ratcheted; ++k)
        {
            const int step = regionStart + (int)((offset + (unsigned)k) % (unsigned)regionLength);
            if (hasHit (result, step) && !isProtectedPosition (instrument, step))
            {
                applyRatchetShape (result, step, accent, hash (step, fallbackShapeSalt));
                ratcheted = true;
            }
        }

        if (!ratcheted)
            setPlainHit (result, regionStart + (int)(hash (0, fallbackSoftHitSalt) % (unsigned)regionLength), softVelocity);
    }

    return formatRow (result);
}
} // namespace

// The separators keep neighbouring fields apart: without them row 1, step 12 and row 11, step 2
// would both feed 112 to the hash.
std::uint32_t chaosHash (const PatternData& pattern, int row, const std::string& rowText, int step, unsigned salt)
{
    Fnv1a hash;
    hash.add (pattern.section);
    hash.addByte ('|');
    hash.add (pattern.name);
    hash.addByte ('|');
    hash.addDecimal (row);
    hash.addByte ('|');
    hash.addDecimal (step);
    hash.addByte ('|');
    hash.addDecimal (salt);
    hash.addByte ('|');
    hash.add (rowText);
    return hash.value;
}

// Replaces the step's sub-hits with one of six soft and accented sequences of two to five hits;
// steps beyond the row's length are ignored.
void applyRatchetShape (RowPattern& row, int step, int accentVelocity, unsigned shape)
{
    if (step < 0 || step >= std::min (row.length, RowPattern::maxSteps))
        return;

    const int s = softVelocity;
    const int v = accentVelocity;
    auto& hits = row.subHits[(size_t)step];

    switch (shape % 6)
    {
        case 0:
            hits = {s, v};
            break;
        case 1:
            hits = {v, s};
            break;
        case 2:
            hits = {s, s, v};
            break;
        case 3:
            hits = {v, s, v};
            break;
        case 4:
            hits = {s, v, s, v};
            break;
        default:
            hits = {s, s, v, s, v};
            break;
    }

    // The step takes its first sub-hit's velocity, so shapes that begin softly leave 70 here. It
    // stays above zero, which hasHit relies on.
    row.velocity[(size_t)step] = hits.front();
}

PatternData generateChaosVariation (const PatternData& pattern)
{
    auto result = pattern;

    const auto& name = pattern.name;
    // The size test comes first because the subtraction would wrap on a shorter name. A name that
    // already ends in the suffix does not get a second one.
    const bool hasSuffix = name.size() >= chaosSuffix.size() && name.compare (name.size() - chaosSuffix.size(), chaosSuffix.size(), chaosSuffix) == 0;
    if (!hasSuffix)
        result.name += chaosSuffix;

    // Text and hash input come from the untouched argument, so neither the new name nor rows
    // already varied affect the result.
    for (auto& [row, text] : result.instruments)
        text = varyRow (pattern, row, pattern.instruments.at (row));

    return result;
}
} // namespace Vexla
