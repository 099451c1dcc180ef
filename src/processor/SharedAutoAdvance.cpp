/*
 * Shares the auto-advance switch, and optionally a chosen section, between objects through one
 * small JSON file. publish writes a state with a time stamp, the writer's id and its section
 * names; a timer in each object polls the file and passes accepted states to the callbacks.
 * lastText and lastChangedAtMs record what has been seen or written, so each change is handled
 * once. Parsing is tolerant of types and saturates numbers, because the file's content can come
 * from elsewhere.
 */
#include "processor/SharedAutoAdvance.h"

#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/ui/UserDataFolder.h"

#include <cmath>
#include <limits>

namespace trovik
{
namespace
{
constexpr const char* sharedFolderPath = "TROVIK/Shared";
constexpr const char* sharedFileName = "auto-advance.json";
constexpr int readPeriodMs = 250;

// The file holds a switch, a time and a list of section names: anything larger is not ours.
constexpr juce::int64 maximumFileBytes = 1024 * 1024;

const juce::Identifier autoAdvanceKey ("autoAdvance");
const juce::Identifier changedAtKey ("changedAtMs");
const juce::Identifier sourceKey ("source");
const juce::Identifier sectionsKey ("sections");
const juce::Identifier sectionKey ("section");

constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

// The leading integer of a text as juce::String reads it (blanks, an optional minus, digits),
// but saturating where JUCE would wrap.
juce::int64 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint64 magnitude = 0;
    // A negative number may reach 2^63, one more than the largest positive value.
    const juce::uint64 limit = negative ? juce::uint64 (int64Max) + 1 : juce::uint64 (int64Max);
    for (juce::juce_wchar c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = juce::uint64 (c - '0');
        // Tests before multiplying, so the product cannot wrap. At the positive limit
        // 9223372036854775807 a last digit of 7 still fits exactly, while 8 gives the limit, and
        // further digits keep it there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    if (!negative)
        return (juce::int64)magnitude;
    // 2^63 has no positive 64-bit counterpart to negate, so the minimum is returned directly.
    return magnitude > juce::uint64 (int64Max) ? int64Min : -(juce::int64)magnitude;
}

juce::int64 toInt64 (const juce::var& value)
{
    if (value.isDouble())
    {
        const double d = value;
        if (std::isnan (d))
            return 0;
        // Converting an out-of-range double to an integer is undefined, hence the checks first.
        // The bound is 2^63, which a double holds exactly, unlike the largest 64-bit integer.
        if (d >= 9223372036854775808.0)
            return int64Max;
        if (d < -9223372036854775808.0)
            return int64Min;
        return (juce::int64)d;
    }
    if (value.isString())
        return leadingInteger (value.toString());
    return (juce::int64)value;
}

int toInt (const juce::var& value)
{
    // Clamps in 64 bits before narrowing: 5000000000 becomes 2147483647 instead of losing its
    // upper bits.
    return (int)juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), toInt64 (value));
}

bool toBool (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString();
        // The texts "1", "true" and " Yes " count as on; "0", "off" and an empty text count as
        // off.
        return leadingInteger (text) != 0 || text.trim().equalsIgnoreCase ("true") || text.trim().equalsIgnoreCase ("yes");
    }
    return (bool)value;
}

// Adding 1 to the largest value would be signed overflow, which is undefined.
juce::int64 saturatingIncrement (juce::int64 value) { return value == int64Max ? value : value + 1; }
} // namespace

juce::String readSharedText (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

    // A bounded read of a regular file only: a FIFO or device put at the shared path must not
    // hang the message thread, and a huge file must not be loaded.
    juce::MemoryBlock contents;
    if (files::readRegularFile (file, maximumFileBytes, contents) != files::ReadStatus::ok)
        return {};
    return files::textFromBytes (contents);
}

SharedAutoAdvanceState parseSharedAutoAdvanceState (const juce::String& text)
{
    SharedAutoAdvanceState state;

    juce::var parsed;
    if (json::parse (text, parsed).failed())
        return state;

    auto* object = parsed.getDynamicObject();
    // The switch and the time are both required; without either, the state is returned before
    // valid is set. The other keys are optional.
    if (object == nullptr || parsed.isArray() || !object->hasProperty (autoAdvanceKey) || !object->hasProperty (changedAtKey))
        return state;

    state.valid = true;
    state.autoAdvance = toBool (object->getProperty (autoAdvanceKey));
    state.changedAtMs = toInt64 (object->getProperty (changedAtKey));
    if (object->hasProperty (sourceKey))
        state.source = object->getProperty (sourceKey).toString();
    if (object->hasProperty (sectionKey))
        state.section = toInt (object->getProperty (sectionKey));

    if (auto* names = object->getProperty (sectionsKey).getArray())
    {
        // Set even for an empty list, so a present list can be told from a missing one.
        state.hasSections = true;
        for (const auto& name : *names)
            state.sectionNames.add (name.toString());
    }
    return state;
}

juce::StringArray normaliseSectionNames (juce::StringArray names)
{
    // Changes only case and outer blanks, not the order, so two lists match only with the same
    // names in the same sequence.
    for (auto& name : names)
        name = name.trim().toLowerCase();
    return names;
}

juce::File SharedAutoAdvance::sharedFile()
{
    return resolveUserDataFolder (sharedFolderPath).getChildFile (sharedFileName);
}

SharedAutoAdvance::SharedAutoAdvance (juce::File fileToShare)
    : sourceId (juce::Uuid().toString())
{
    stopTimer();
    file = std::move (fileToShare);
    // What the file already holds counts as seen: a new object does not apply it and reacts only
    // to later changes.
    lastText = readSharedText (file);
    const auto state = parseSharedAutoAdvanceState (lastText);
    lastChangedAtMs = state.valid ? state.changedAtMs : 0;

    // Without a path there is nothing to poll, and publish returns early too.
    if (file.getFullPathName().isNotEmpty())
        startTimer (readPeriodMs);
}

SharedAutoAdvance::~SharedAutoAdvance() { stopTimer(); }

void SharedAutoAdvance::timerCallback()
{
    auto text = readSharedText (file);
    if (text == lastText)
        return;
    // Stored before parsing, so an unreadable or invalid text is examined once and not at every
    // tick.
    lastText = text;

    const auto state = parseSharedAutoAdvanceState (text);
    if (!state.valid)
        return;

    // Remembered as seen before the source and names are checked, so a refused state is never
    // examined again.
    if (state.changedAtMs <= lastChangedAtMs)
        return;
    lastChangedAtMs = state.changedAtMs;

    if (state.source == sourceId)
        return;

    // Without this callback, states are accepted whatever sections they list. With it, the section
    // lists must match, since a section index means the same thing only in songs with the same
    // sections.
    if (getSectionNames)
    {
        const auto local = normaliseSectionNames (getSectionNames());
        if (local.isEmpty() || !state.hasSections || normaliseSectionNames (state.sectionNames) != local)
            return;
    }

    // A negative section means that only the switch changed; otherwise section and switch are
    // handed over in one call. An unset callback drops the state.
    if (state.section < 0)
    {
        if (setAutoAdvance)
            setAutoAdvance (state.autoAdvance);
    }
    else if (selectSection)
    {
        selectSection (state.section, state.autoAdvance);
    }
}

void SharedAutoAdvance::publish (bool autoAdvance, int section)
{
    if (file.getFullPathName().isEmpty())
        return;

    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory() && files::createPrivateFolder (folder).failed())
        return;

    juce::StringArray names;
    if (getSectionNames)
    {
        names = getSectionNames();
        // An empty list is not published, because a receiver that compares names would refuse it.
        if (names.isEmpty())
            return;
    }

    // The file is read again here because another object may have written since the last tick.
    const auto inFile = parseSharedAutoAdvanceState (readSharedText (file));
    const juce::int64 current = inFile.valid ? inFile.changedAtMs : 0;
    const juce::int64 now = juce::Time::currentTimeMillis();
    // Saturates: a file claiming the largest time keeps that time rather than wrapping around.
    const juce::int64 changedAtMs = juce::jmax (now, saturatingIncrement (juce::jmax (current, lastChangedAtMs)));

    auto* object = new juce::DynamicObject();
    // The var owns the object from here on; the raw pointer is only used while it lives.
    juce::var state (object);
    object->setProperty (autoAdvanceKey, autoAdvance);
    object->setProperty (changedAtKey, changedAtMs);
    object->setProperty (sourceKey, sourceId);
    if (getSectionNames)
    {
        juce::Array<juce::var> list;
        for (const auto& name : names)
            list.add (name);
        object->setProperty (sectionsKey, list);
    }
    // A negative section is left out of the file instead of being written.
    if (section >= 0)
        object->setProperty (sectionKey, section);

    const auto text = json::toText (state, json::Layout::oneLine);
    if (files::writeTextAtomically (file, text).failed())
        return;

    // Updated only after a successful write, so a failed one leaves the record of what was seen
    // untouched. The next tick then finds its own text unchanged and stops there.
    lastText = text;
    lastChangedAtMs = changedAtMs;
}
} // namespace trovik
