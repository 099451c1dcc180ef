#pragma once

#include "engine/PatternData.h"
#include "engine/PreparedSong.h"
#include "engine/RowPattern.h"
#include "engine/SongModel.h"
#include "engine/SongTimeline.h"
#include "profiles/ProfileCatalog.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

/** Everything the sequencer plays and the editor shows: the output-profile catalog and the
    per-row sound selections, the pattern library, the loaded pattern as live rows (edited) and
    base rows (as loaded) with their edit marks, the Chaotic Fill state and the song.

    Every member except rowPreview is guarded by `lock`, a non-re-entrant spin lock. Operations
    either take the lock themselves or require the caller to hold it; each says which. Callers
    copy what they need under the lock and keep no references into the engine.

    The song is an immutable snapshot behind a shared pointer, so no thread holds the lock for
    work that grows with the song: writers build a new song and swap the pointer under the lock;
    readers take the pointer under the lock and copy or serialise outside it. Beside it the writer
    prepares every pattern in the form the audio thread plays (preparedSong), so that starting a
    pattern copies a few plain arrays. The audio thread reads both only while it holds the lock
    and never keeps a reference, so the last reference to either is always dropped, and freed,
    on another thread. */
class PatternEngine
{
public:
    using RowMap = std::map<Vexla::Instrument, Vexla::RowPattern>;
    /** Per row one bit per sound of the row in the selected profile; set = the sound plays. */
    using MaskMap = std::map<Vexla::Instrument, std::vector<bool>>;
    using ClockDivisionMap = std::map<Vexla::Instrument, int>;
    using StepMarks = std::map<Vexla::Instrument, std::set<int>>;
    using SongSnapshot = std::shared_ptr<const SongMode::SectionedProject>;

    struct SavedVariantMasks
    {
        MaskMap live;
        MaskMap base;
    };

    /** Loads the catalog and the pattern library, then the empty pattern "Init" as the only
        pattern of one section "Section 1". */
    PatternEngine();
    ~PatternEngine();

    PatternEngine (const PatternEngine&) = delete;
    PatternEngine& operator= (const PatternEngine&) = delete;

    // Loading and building patterns --------------------------------------------------------

    /** Takes the lock and loads the pattern (no base pattern, no library entry, fill refreshed). */
    void loadPattern (const Vexla::PatternData& pattern);

    /** Loads a pattern into the live rows, and the base pattern (or a copy of the live state)
        into the base rows. Caller holds the lock. */
    void applyPattern (const Vexla::PatternData& pattern, const std::optional<Vexla::PatternData>& basePattern, int libraryIndex, bool refreshFill);

    /** The pattern that the given rows, masks and clock divisions stand for. Caller holds the lock. */
    Vexla::PatternData buildPattern (const std::string& name, const std::string& section, const RowMap& rows, const MaskMap& masks, const ClockDivisionMap& clockDivisions) const;

    /** The selected profile's default sounds as masks, one entry per row. Caller holds the lock. */
    MaskMap defaultVariantMasks() const;

    /** Enables exactly the row's sounds whose notes are listed, when at least one matches.
        Caller holds the lock. */
    void enableVariantsForNotes (MaskMap& masks, int row, const std::vector<int>& notes) const;

    /** Parses a pattern's rows with their chances, resets the clock divisions and derives the
        masks from its note layers or mappings. Caller holds the lock. */
    void loadRows (const Vexla::PatternData& pattern, RowMap& rows, MaskMap& masks, ClockDivisionMap& clockDivisions) const;

    /** Marks every live hit that has no base hit. Caller holds the lock. */
    void recomputeEditedSteps();

    /** The notes of the row's sounds in the selected profile whose mask bit is set, in sound
        order. Caller holds the lock. */
    std::vector<int> enabledNotes (int row, const std::vector<bool>& mask) const;

    /** Saves live and base as the fill's patterns and installs their Chaotic Fill variations
        with fill marks on the steps the variation added or changed. False, with nothing
        changed, when live has no rows. Caller holds the lock. */
    bool generateFill (const Vexla::PatternData& live, const Vexla::PatternData& base);

    /** Takes the lock and selects the profile with that id, resetting the masks to its
        defaults; optionally remembers the old profile's masks and restores the new one's.
        False, with nothing changed, when no profile has the id. */
    bool selectProfile (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks);

    // Step editing and the fill switch (each takes the lock) -------------------------------

    /** A copy of the live row; the default row (16 steps, no hits) when it is absent. */
    Vexla::RowPattern getRow (int row);

    /** Puts the step back as the base row has it (off where the base has no such step) and
        drops its edit mark. False when the step already matches or lies outside the row. */
    bool revertStep (int row, int step);

    /** Sets a step's velocity (0 or less turns it off and drops its ratchet) and marks it
        unless the base row has a hit there. Creates an absent row. */
    void setStepVelocity (int row, int step, int velocity);

    /** Adds delta sub-hits to a step (at most 9; one is a plain hit, none turns it off),
        starting an off step at velocity 110. Creates an absent row. */
    void adjustSubHits (int row, int step, int delta);

    /** Switches Chaotic Fill on (saving the pattern and installing its variation) or off
        (bringing the saved pattern back). False only when there are no rows to vary. */
    bool setFillMode (bool on);

    /** Whether a fill could start: the saved pattern's rows while the fill is on, else the
        live rows. */
    bool hasActiveRows();

    // Output-profile store and sound choices (each takes the lock unless said otherwise) -----

    /** MIDI channel per row index. */
    using RowChannels = std::map<int, int>;
    /** Per row index the notes of its sounds, in sound order. */
    using VariantNotes = std::map<int, std::vector<int>>;

    /** A copy of the first catalog profile with exactly this id. */
    std::optional<DeviceProfiles::DeviceProfile> findProfile (const juce::String& id);

    /** Writes the user profile's file under the store lock, then reloads. With a non-empty
        expectedRevision the stored file must still have it (else *conflict becomes true);
        mustNotExist refuses to replace a file. True only when the reloaded catalog lists the
        profile as saved. Call without the lock. */
    bool saveUserProfile (const DeviceProfiles::DeviceProfile& profile, const juce::String& expectedRevision, bool* conflict = nullptr, bool mustNotExist = false);

    /** Deletes the user profile's file under the store lock, then reloads. True only when the
        reloaded catalog no longer lists the id. Call without the lock. */
    bool deleteUserProfile (const juce::String& id, const juce::String& expectedRevision, bool* conflict = nullptr);

    /** Reloads the catalog when the user folder changed, keeping the selection when it still
        exists, learned sounds and (when asked) the selected profile's row channels; resets the
        masks when the selected profile's notes changed. *outputChanged tells whether the notes
        or channels that play changed. False when nothing was reloaded. Call without the lock. */
    bool reloadProfilesIfChanged (bool* outputChanged = nullptr, bool keepRowChannels = true);

    /** The profile's JSON without row channels and labels: what decides which notes play. */
    static juce::String profileNotesFingerprint (const DeviceProfiles::DeviceProfile& profile);

    /** Adds the notes that the catalog's selected factory profile lacks to the row, labelled
        "Saved MIDI <note>"; user profiles never change. Caller holds the catalog's lock. */
    static void addLearnedNotes (DeviceProfiles::ProfileCatalog& catalog, int row, const std::vector<int>& notes);

    /** The row's first enabled sound's note, else its default note. */
    int getRowNote (int row);
    /** The effective channel (1..16) of every row in the selected profile. */
    RowChannels getRowChannels();
    /** Sets channels 1..16 of rows the selected profile has, in memory only. */
    void setRowChannels (const RowChannels& channels);
    /** getRowChannels and setRowChannels by row index, without allocating (for the audio thread). */
    using RowChannelArray = std::array<int, Vexla::instrumentCount>;
    RowChannelArray getRowChannelArray();
    void setRowChannelArray (const RowChannelArray& channels);
    MaskMap getEnabledVariants();
    /** The notes of every row that has sounds in the selected profile. */
    VariantNotes getVariantNotes();
    /** getRowChannels and getVariantNotes for a caller that holds the lock. */
    RowChannels rowChannelsLocked() const;
    VariantNotes variantNotesLocked() const;

    /** What buildPattern reads of the live pattern, with the notes of every row's sounds: copied
        under the lock, so that a reader can build the pattern outside it. */
    struct LivePatternParts
    {
        std::string name;
        std::string section;
        int repeatCount = 1;
        RowMap rows;
        MaskMap masks;
        ClockDivisionMap clockDivisions;
        VariantNotes notes;

        /** The pattern buildPattern returns for the live rows these parts were copied from. */
        Vexla::PatternData build() const;
    };

    /** The live pattern's parts. Caller holds the lock. */
    LivePatternParts livePatternParts() const;
    /** Learns the notes and resizes both mask sets to the rows' sounds; enables nothing. */
    void setVariantNotes (const VariantNotes& notes);
    void setEnabledVariants (const MaskMap& masks);
    /** Takes masks expressed over another engine's note lists and enables the sounds with the
        same notes here (learning missing ones); rows without notes are copied as given. */
    void applyVariantNotes (const MaskMap& masks, const VariantNotes& notesByRow);

    /** The factory patterns followed by the user patterns, and the indices of the user ones. */
    struct LibraryContents
    {
        std::vector<Vexla::PatternData> patterns;
        std::set<int> userIndices;
    };
    static LibraryContents readPatternLibrary();

    /** Rebuilds the library from readPatternLibrary. Takes no lock; message thread only, and only
        where no other thread reads the library (a processor's editor goes through its
        reloadPatternLibrary). */
    void loadPatternLibrary();

    // Sections and song position (each takes the lock) -------------------------------------

    /** Empties the live and base clock divisions. */
    void clearClockDivisions();

    /** A copy of the current section's chain with clamped repeat counts; empty without sections. */
    std::vector<Vexla::PatternData> getCurrentSectionPatterns();

    /** Installs the (normalised) project as the song. The previous song is freed outside the
        lock, here or by the last reader still holding it. Calls onSectionsChanged when the
        section count or a name changed. */
    void setProject (SongMode::SectionedProject project);

    /** Changes a copy of the current song and installs it (normalised) unless the song was
        replaced meanwhile, in which case it starts again from the new one, so concurrent
        writers lose no change. `change` returns false to leave the song as it is. */
    void updateSong (const std::function<bool (SongMode::SectionedProject&)>& change);

    /** The current song; never null. Not for the audio thread, which must not hold a reference. */
    SongSnapshot getSong();

    /** The number of sections of the song (0 only for a song that has none). Allocation-free. */
    int getSectionCount();

    /** Sets the current section's speed, humanize, drift and chaos. */
    void setCurrentSectionSettings (int speed, float humanize, float drift, float chaos);

    /** A normalised copy of the current section (the default section when there is none). */
    SongMode::Section getCurrentSection();

    /** The active section index clamped to the sections; 0 without sections. Allocation-free. */
    int getCurrentSectionIndex();

    /** The section and offset at a beat position. Allocation-free. */
    SongPosition locateSongPosition (double ppq);

    /** The name shown for a section: "Section 1" for a first "Init" (or no sections), empty
        for an index out of range. */
    juce::String getSectionDisplayName (int index);

    /** The section's clamped speed and amounts; false (outputs untouched) out of range.
        Allocation-free. */
    bool getSectionSettings (int index, int& speed, float& humanize, float& drift, float& chaos);

    /** The section's length in beats (chain repeats times section repeats times 4); 4 beats for
        an index outside the sections. Allocation-free. */
    double getSectionLength (int index);

    /** The chain pattern at an offset into a section. Allocation-free. */
    SectionPosition locateInSection (int index, double offset);

    /** Copies a chain pattern (repeat count clamped) into out, and the playback generation
        read under the same lock; false (out untouched) out of range. */
    bool getSectionPattern (int section, int pattern, Vexla::PatternData& out, std::uint64_t* generation = nullptr);

    /** Grows whenever the song or the selected kit changes: what the audio thread compares with
        the generation of the pattern it loaded, which it reads under the lock together with the
        prepared pattern. Lock-free. */
    std::uint64_t playbackGeneration() const noexcept;

    // State (guarded by lock unless said otherwise) -----------------------------------------

    DeviceProfiles::ProfileCatalog catalog;
    juce::SpinLock lock;
    std::function<void()> onSectionsChanged;
    std::map<juce::String, SavedVariantMasks> savedVariantMasks;
    /** Not guarded by lock: written on the message thread only, which reads them freely. */
    std::vector<Vexla::PatternData> library;
    std::set<int> userPatternIndices;
    int libraryIndex = -1;
    int repeatCount = 1;
    /** Octave shift -4..4 of every played note; read by the audio thread. */
    std::atomic<int> octaveOffset{0};
    std::string patternName{"Unknown"};
    std::string patternSection;
    MaskMap liveVariantMasks;
    MaskMap baseVariantMasks;
    /** Per row 0 or channel * 256 + note + 1: the kit editor's unsaved sound for the row.
        Written and read without the lock. */
    std::array<std::atomic<int>, Vexla::instrumentCount> rowPreview{};
    RowMap liveRows;
    RowMap baseRows;
    StepMarks editedSteps;
    bool fillActive = false;
    std::optional<Vexla::PatternData> fillSavedLive;
    std::optional<Vexla::PatternData> fillSavedBase;
    StepMarks fillSteps;
    ClockDivisionMap liveClockDivisions;
    ClockDivisionMap baseClockDivisions;
    /** The song; replaced, never changed in place. Never null. */
    SongSnapshot song;
    /** The song's patterns as the audio thread plays them; replaced together with song. Never
        null. */
    std::shared_ptr<const Vexla::PreparedSong> preparedSong;
    /** Counts song changes; only ever grows. */
    std::atomic<std::uint64_t> changeCounter{1};
    /** Counts changes of what the live rows play (their steps, the sound masks, the catalog, the
        selected profile and its row channels), so that a reader may keep a resolved copy until
        it moves; only ever grows. The octave and the row previews are read on their own. */
    std::atomic<std::uint64_t> liveRowsGeneration{1};
    /** Counts kit selections; only ever grows. */
    std::atomic<std::uint64_t> profileSelectionCounter{0};

private:
    /** Installs the normalised project as the song, when the song is still `expected` (or
        `expected` is null); false, with nothing changed, otherwise. */
    bool installSong (const SongSnapshot& expected, SongMode::SectionedProject project);
};

/** The distinct notes, ascending, that a pattern names for a row: its note layers, else its note
    mapping; none when it names neither. */
std::vector<int> namedRowNotes (const Vexla::PatternData& pattern, int row);

/** The distinct notes, ascending, that a pattern's row sounds: namedRowNotes, else the default
    sounds of the engine's selected profile (read under its lock). */
std::vector<int> patternRowNotes (const Vexla::PatternData& pattern, int row, PatternEngine& engine);

/** Per row, every note that some chip of the song names for it (namedRowNotes), ascending; rows
    that no chip names a note for are left out. */
PatternEngine::VariantNotes songNamedNotes (const SongMode::SectionedProject& song);

/** True when both patterns sound the same notes on every row. */
bool patternRowNotesEqual (const Vexla::PatternData& a, const Vexla::PatternData& b, PatternEngine& engine);

/** The name shown for a song's section: "Section 1" for a first "Init" (or no sections), empty
    for an index out of range. */
juce::String sectionDisplayName (const SongMode::SectionedProject& song, int index);

/** The engine's song in the portable JSON form. */
juce::var songToVar (PatternEngine& editEngine);
