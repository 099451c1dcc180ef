/*
 * Holds the editable state of the current drum pattern and converts it to and from stored
 * patterns. Loading parses the step texts into rows and turns note numbers into masks, one flag
 * per sound of the selected profile's row; building goes the other way. The live state is kept
 * beside a base state, and the difference between them gives the edited steps. Masks are
 * positional, so they belong to one profile and are replaced when another is selected. The lock
 * guards this state: the loading and building helpers take no lock themselves and expect the
 * caller to hold it.
 */
#include "engine/PatternEngine.h"

#include "engine/InitPattern.h"
#include "engine/PatternLibrary.h"
#include "trovik/core/JsonText.h"

#include "VexlaBinaryData.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

const std::string customPatternName{"Custom Pattern"};

std::vector<Vexla::PatternData> readFactoryPatterns()
{
    std::vector<Vexla::PatternData> patterns;
    const auto text = juce::String::fromUTF8 (VexlaBinaryData::patterns_json, VexlaBinaryData::patterns_jsonSize);

    juce::var parsed;
    // Text that does not parse, or is not an array, gives an empty list and no error. An element
    // that is not an object still adds a default pattern, so positions match the array.
    if (trovik::json::parse (text, parsed).wasOk())
        if (auto* elements = parsed.getArray())
            for (const auto& element : *elements)
                patterns.push_back (Vexla::patternFromVar (element));

    return patterns;
}

/** The notes of the sounds whose mask bit is set, in sound order; noteOf gives a sound's note. */
template <typename Sounds, typename NoteOf>
std::vector<int> notesWhereSet (const Sounds& sounds, const std::vector<bool>& mask, NoteOf noteOf)
{
    std::vector<int> notes;
    // Stops at the shorter of the two, so a mask made for a longer sound list cannot read past the
    // end. Mask {true, false, true} over notes 36 and 35 gives {36}.
    for (size_t i = 0; i < std::min (mask.size(), sounds.size()); ++i)
        if (mask[i])
            notes.push_back (noteOf (sounds[i]));
    return notes;
}

/** A pattern from the live or base state; notesOf (row, mask) gives the notes of the row's
    enabled sounds. */
template <typename NotesOf>
Vexla::PatternData assemblePattern (const std::string& name, const std::string& section, int repeatCount, const PatternEngine::RowMap& rows,
                                    const PatternEngine::MaskMap& masks, const PatternEngine::ClockDivisionMap& clockDivisions, NotesOf&& notesOf)
{
    Vexla::PatternData pattern;
    pattern.repeatCount = repeatCount;
    // An empty name and "Unknown" both count as having no name.
    pattern.name = name.empty() || name == "Unknown" ? customPatternName : name;
    pattern.section = section;

    for (const auto& [row, data] : rows)
    {
        pattern.instruments[row] = Vexla::formatRow (data);

        // Chances beyond the row's length are ignored: an 8-step row with a chance of 50 at index
        // 12 gets no list.
        const auto length = (size_t)juce::jlimit (0, Vexla::RowPattern::maxSteps, data.length);
        const auto chances = data.chance.begin();
        if (std::any_of (chances, chances + length, [] (int c)
                         { return c != 100; }))
            pattern.probabilities[row] = std::vector<int> (chances, chances + length);
    }

    for (const auto& [row, division] : clockDivisions)
        if (division != Vexla::neutralClockDivision)
            pattern.clockDivisions[row] = division;

    for (const auto& [row, mask] : masks)
    {
        auto notes = notesOf ((int)row, mask);
        // A row with no enabled sound gets no routing at all, so loading the result gives that row
        // the profile's default sounds.
        if (!notes.empty())
        {
            pattern.noteMappings[row] = notes.front();
            pattern.noteLayers[row] = std::move (notes);
        }
    }

    return pattern;
}

} // namespace

PatternEngine::PatternEngine()
    : catalog (DeviceProfiles::loadOutputProfiles())
{
    loadPatternLibrary();

    const auto init = makeInitPattern();
    {
        // applyPattern changes guarded state and takes no lock itself, so the lock is taken here
        // and released before the song is built.
        const Lock hold (lock);
        liveVariantMasks = defaultVariantMasks();
        applyPattern (init, std::nullopt, -1, true);
    }

    // The first song holds the same blank pattern that was just loaded, so the song and the live
    // state start out in agreement.
    SongMode::SectionedProject firstSong;
    SongMode::Section first;
    first.sequence = {init};
    firstSong.sections.push_back (std::move (first));
    firstSong.activeSectionIndex = 0;
    firstSong.sectionPlaybackMode = SongMode::loopSectionMode;
    song = std::make_shared<const SongMode::SectionedProject> (std::move (firstSong));
    // Prepared from the finished song, so it has to follow the assignment of `song`.
    preparedSong = std::make_shared<const Vexla::PreparedSong> (*song);
}

PatternEngine::~PatternEngine() = default;

void PatternEngine::loadPattern (const Vexla::PatternData& pattern)
{
    const Lock hold (lock);
    // Without a base the pattern becomes its own base, so no step counts as edited; -1 means that
    // it belongs to no library entry.
    applyPattern (pattern, std::nullopt, -1, true);
}

// The caller must hold the lock. The order matters: rows and masks come first, then the repeat
// count and names, because the edited steps compare both row sets and the fill builds patterns
// from all of these.
void PatternEngine::applyPattern (const Vexla::PatternData& pattern, const std::optional<Vexla::PatternData>& basePattern, int newLibraryIndex, bool refreshFill)
{
    // Raised on every load and profile switch, so a value noted before one no longer matches after
    // it.
    ++liveRowsGeneration;
    loadRows (pattern, liveRows, liveVariantMasks, liveClockDivisions);

    if (basePattern.has_value())
    {
        loadRows (*basePattern, baseRows, baseVariantMasks, baseClockDivisions);
    }
    else
    {
        // Copying the live state gives the same result as loading the pattern twice, without
        // parsing its texts again.
        baseRows = liveRows;
        baseVariantMasks = liveVariantMasks;
        baseClockDivisions = liveClockDivisions;
    }

    libraryIndex = newLibraryIndex;
    repeatCount = juce::jlimit (1, SongMode::maxRepeatCount, (int)pattern.repeatCount);

    // Both -1 and an index past the end give no entry. The name then comes from the pattern, from
    // the entry or from the fixed custom name, in that order; the section falls back to empty
    // instead.
    const auto* entry = newLibraryIndex >= 0 && (size_t)newLibraryIndex < library.size() ? &library[(size_t)newLibraryIndex] : nullptr;
    patternName = !pattern.name.empty() ? pattern.name : entry != nullptr ? entry->name
                                                                          : customPatternName;
    patternSection = !pattern.section.empty() ? pattern.section : entry != nullptr ? entry->section
                                                                                   : std::string();

    // Needs both the live and the base rows in place.
    recomputeEditedSteps();

    if (refreshFill && fillActive)
    {
        // The loaded pattern becomes the fill's saved pattern and is varied afresh.
        const auto live = buildPattern (patternName, patternSection, liveRows, liveVariantMasks, liveClockDivisions);
        const auto base = buildPattern (patternName, patternSection, baseRows, baseVariantMasks, baseClockDivisions);

        // If no fill can be generated, the flag and all the saved fill state go together, so
        // nothing is left that belongs to the pattern loaded before.
        if (!generateFill (live, base))
        {
            fillActive = false;
            fillSavedLive.reset();
            fillSavedBase.reset();
            fillSteps.clear();
        }
    }
}

// Writes only to the maps it is given, so the same code serves the live state, the base state and
// scratch copies.
void PatternEngine::loadRows (const Vexla::PatternData& pattern, RowMap& rows, MaskMap& masks, ClockDivisionMap& clockDivisions) const
{
    rows.clear();
    // A row without step text gets no entry here, even if the pattern names notes or chances for
    // it.
    for (const auto& [row, text] : pattern.instruments)
        rows[row] = Vexla::patternRowFor (pattern, row);

    // A pattern's own clock divisions are not loaded: every load plays its rows at "1/16".
    clockDivisions.clear();

    // Starting from the defaults means that a row whose notes the profile lacks, or which names
    // none, still has its usual sounds.
    masks = defaultVariantMasks();

    for (const auto& [row, notes] : pattern.noteLayers)
        enableVariantsForNotes (masks, row, notes);

    // A layer takes precedence: with layer {36, 35} and mapping 35 both sounds are enabled. The
    // mapping is skipped even when none of the layer's notes exist in the profile.
    for (const auto& [row, note] : pattern.noteMappings)
        if (pattern.noteLayers.count (row) == 0)
            enableVariantsForNotes (masks, row, {note});
}

PatternEngine::MaskMap PatternEngine::defaultVariantMasks() const
{
    MaskMap masks;

    for (auto row : Vexla::allInstruments)
    {
        const auto& choices = DeviceProfiles::selectedProfileRow (catalog, row);
        // Each row gets an entry as long as its sound list, even an empty one;
        // enableVariantsForNotes skips rows that have no entry.
        std::vector<bool> bits (choices.size());
        for (size_t i = 0; i < choices.size(); ++i)
            bits[i] = choices[i].isDefault;
        masks[row] = std::move (bits);
    }

    return masks;
}

void PatternEngine::enableVariantsForNotes (MaskMap& masks, int row, const std::vector<int>& notes) const
{
    auto entry = masks.find (static_cast<Vexla::Instrument> (row));
    if (entry == masks.end())
        return;

    const auto& choices = DeviceProfiles::selectedProfileRow (catalog, row);
    if (choices.empty())
        return;

    // The new mask is built apart and replaces the old one only if a note matched. With sounds 38,
    // 40 and 39, notes {39, 60} give {false, false, true}, which also turns off the default 38;
    // {60} alone changes nothing.
    std::vector<bool> bits (choices.size());
    bool anySet = false;

    for (size_t i = 0; i < choices.size(); ++i)
    {
        if (std::find (notes.begin(), notes.end(), choices[i].note) != notes.end())
        {
            bits[i] = true;
            anySet = true;
        }
    }

    if (anySet)
        entry->second = std::move (bits);
}

void PatternEngine::recomputeEditedSteps()
{
    editedSteps.clear();

    for (const auto& [row, live] : liveRows)
    {
        const auto base = baseRows.find (row);
        const auto length = juce::jlimit (0, Vexla::RowPattern::maxSteps, live.length);

        for (int i = 0; i < length; ++i)
        {
            // A step that the base row does not reach counts as silent there. Only added hits are
            // edits: a removed hit or a changed velocity is not recorded.
            const bool baseHit = base != baseRows.end() && i < base->second.length && base->second.velocity[(size_t)i] > 0;
            if (live.velocity[(size_t)i] > 0 && !baseHit)
                editedSteps[row].insert (i);
        }
    }
}

Vexla::PatternData PatternEngine::buildPattern (const std::string& name, const std::string& section, const RowMap& rows, const MaskMap& masks, const ClockDivisionMap& clockDivisions) const
{
    // Uses the engine's single repeat count whichever rows are passed, so patterns built from the
    // live and the base state share it. It also reads the selected profile, so the caller must
    // hold the lock.
    return assemblePattern (name, section, repeatCount, rows, masks, clockDivisions, [this] (int row, const std::vector<bool>& mask)
                            { return enabledNotes (row, mask); });
}

PatternEngine::LivePatternParts PatternEngine::livePatternParts() const
{
    // The notes of the sounds are taken along with the rows and masks, so build() can resolve the
    // masks without reading the profile catalogue.
    return {patternName, patternSection, repeatCount, liveRows, liveVariantMasks, liveClockDivisions, variantNotesLocked()};
}

Vexla::PatternData PatternEngine::LivePatternParts::build() const
{
    return assemblePattern (name, section, repeatCount, rows, masks, clockDivisions, [this] (int row, const std::vector<bool>& mask)
                            {
                                const auto found = notes.find (row);
                                // A row without notes yields an empty list, which assemblePattern
                                // treats as having no routing.
                                return found == notes.end() ? std::vector<int>() : notesWhereSet (found->second, mask, [] (int note)
                                                                                                  { return note; }); });
}

std::vector<int> PatternEngine::enabledNotes (int row, const std::vector<bool>& mask) const
{
    return notesWhereSet (DeviceProfiles::selectedProfileRow (catalog, row), mask, [] (const auto& sound)
                          { return sound.note; });
}

bool PatternEngine::selectProfile (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks)
{
    const Lock hold (lock);

    const auto& profiles = catalog.profiles;
    const auto found = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfiles::DeviceProfile& p)
                                     { return p.id == id; });
    // An unknown id returns before anything has changed, so the old profile and its masks stay in
    // force.
    if (found == profiles.end())
        return false;

    // Copied before the selection is overwritten, because the old id is the key under which the
    // masks are saved.
    const auto previousId = catalog.selectedId;
    catalog.selectedId = id;
    ++profileSelectionCounter;
    ++liveRowsGeneration;

    if (saveCurrentMasks)
        savedVariantMasks[previousId] = {liveVariantMasks, baseVariantMasks};

    // The flags refer to positions in the old profile's sound lists and would pick unrelated
    // sounds in the new one. They must be saved above before this resets them.
    liveVariantMasks = defaultVariantMasks();
    baseVariantMasks = liveVariantMasks;

    if (restoreSavedMasks)
    {
        if (auto saved = savedVariantMasks.find (id); saved != savedVariantMasks.end())
        {
            // The saved masks are used up: restoring the same profile again without saving in
            // between gives the defaults. With both options on, reselecting the current profile
            // saves its masks and gets the same ones back.
            liveVariantMasks = std::move (saved->second.live);
            baseVariantMasks = std::move (saved->second.base);
            savedVariantMasks.erase (saved);
        }
    }

    return true;
}

PatternEngine::LibraryContents PatternEngine::readPatternLibrary()
{
    LibraryContents contents;
    contents.patterns = readFactoryPatterns();
    // Taken before the user patterns are appended, so it is also the index of the first of them:
    // with 100 factory patterns and 3 user patterns, the user indices are 100 to 102.
    const auto factoryCount = contents.patterns.size();

    for (auto& pattern : Vexla::readUserPatterns())
        contents.patterns.push_back (std::move (pattern));

    for (auto i = factoryCount; i < contents.patterns.size(); ++i)
        contents.userIndices.insert ((int)i);
    return contents;
}

void PatternEngine::loadPatternLibrary()
{
    auto contents = readPatternLibrary();
    // The list and the index set come from one read and must be replaced together, since the
    // indices are positions in that list.
    library = std::move (contents.patterns);
    userPatternIndices = std::move (contents.userIndices);
}

namespace
{
void sortUnique (std::vector<int>& notes)
{
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
}
} // namespace

std::vector<int> namedRowNotes (const Vexla::PatternData& pattern, int row)
{
    const auto key = static_cast<Vexla::Instrument> (row);
    std::vector<int> notes;

    // An empty layer counts as none and falls through to the mapping. An empty result means that
    // the pattern names no note for the row.
    if (auto layers = pattern.noteLayers.find (key); layers != pattern.noteLayers.end() && !layers->second.empty())
        notes = layers->second;
    else if (auto mapping = pattern.noteMappings.find (key); mapping != pattern.noteMappings.end())
        notes = {mapping->second};

    // Sorting lets callers compare the results without regard to the order in which the notes were
    // written.
    sortUnique (notes);
    return notes;
}

std::vector<int> patternRowNotes (const Vexla::PatternData& pattern, int row, PatternEngine& engine)
{
    auto notes = namedRowNotes (pattern, row);
    if (!notes.empty())
        return notes;

    {
        // Taken only when the profile's defaults are needed. The caller must not hold this lock
        // already, because a JUCE spin lock is not re-entrant and would wait for itself forever.
        const Lock hold (engine.lock);
        for (const auto& choice : DeviceProfiles::selectedProfileRow (engine.catalog, row))
            if (choice.isDefault)
                notes.push_back (choice.note);
    }
    sortUnique (notes);
    return notes;
}

PatternEngine::VariantNotes songNamedNotes (const SongMode::SectionedProject& song)
{
    PatternEngine::VariantNotes named;
    for (const auto& section : song.sections)
        for (const auto& pattern : section.sequence)
            for (const auto row : Vexla::allInstruments)
                if (const auto notes = namedRowNotes (pattern, (int)row); !notes.empty())
                    named[(int)row].insert (named[(int)row].end(), notes.begin(), notes.end());

    for (auto& [row, notes] : named)
        sortUnique (notes);
    return named;
}

bool patternRowNotesEqual (const Vexla::PatternData& a, const Vexla::PatternData& b, PatternEngine& engine)
{
    // Compares the resulting notes, not how they are stored: {36, 35} equals {35, 36}, and a row
    // naming no note equals one that names exactly the profile's defaults. As patternRowNotes may
    // take the engine's lock, the caller must not hold it.
    for (auto row : Vexla::allInstruments)
        if (patternRowNotes (a, row, engine) != patternRowNotes (b, row, engine))
            return false;
    return true;
}
