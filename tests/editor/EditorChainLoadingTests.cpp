/*
 * Drives chip loading and section selection through the test access class and checks what they
 * leave in the engine, the parameters, the song row and the processor's atomics. The tests that
 * use an editor build a fresh one over a two-section song, put some state in place, call load,
 * selectSection or refreshSongRow, and read the same state back. Values are first moved away from
 * the expected result, so that a write, or the lack of one, shows. The library lookup test needs
 * no editor, and the last test renders blocks on a second thread while this one selects sections.
 */
#include "editor/EditorPendingEditsTestAccess.h"

#include "editing/LibraryPatternLookup.h"
#include "engine/InitPattern.h"
#include "processor/ParameterLayout.h"
#include "processor/SectionParameter.h"
#include "support/BlockDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using Access = EditorPendingEditsTestAccess;
using vexla::test::kickPattern;
using vexla::test::SongEditor;

// Reads the normalised value, 0 to 1, not the one in the parameter's own units. The id must name
// an existing parameter, since the result of the lookup is dereferenced directly.
float parameterValue (VexlaAudioProcessor& processor, const char* id)
{
    return processor.parameters.getParameter (id)->getValue();
}

// Goes through the notifying setter, so listeners and the host hear of the change as they would
// for a moved control.
void setParameter (VexlaAudioProcessor& processor, const char* id, float normalised)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

/** The song's chorus chips carry what a case needs; the chorus is section 1. */
SongMode::SectionedProject songWith (const std::function<void (SongMode::SectionedProject&)>& change)
{
    // The change works on a local copy before an editor exists, so the editor starts out with the
    // changed song instead of seeing an update later.
    auto song = vexla::test::twoSectionSong();
    change (song);
    return song;
}

// Each case prepares an editor, loads chip 1 of the current section and checks one consequence.
// The last two cases share their setup and differ in keepFill alone, so the difference in their
// results belongs to that flag.
TEST (EditorChainLoading, LoadingAChipFollowsItsFlags)
{
    struct Case
    {
        const char* what;
        std::function<void (SongMode::SectionedProject&)> song;
        std::function<void (SongEditor&)> before;
        // Handed to load as its third and its last argument; the two between them stay false in
        // every case here.
        bool setSection, keepFill;
        std::function<void (SongEditor&)> check;
    };
    // The kit's kick sounds: the chosen one is the last, a pattern's layer names the first.
    const auto kickNotes = [] (SongEditor& s)
    { return s.engine().getVariantNotes().at (0); };
    // Leaves the last kick sound as the single enabled one. At least two sounds are needed, or
    // first and last would be the same note and the layer case could not tell them apart. An
    // ASSERT in a lambda returns from the lambda alone, so the case's load and check still run
    // after a failure here.
    const auto chooseLastKickSound = [&] (SongEditor& s)
    {
        auto masks = s.engine().getEnabledVariants();
        auto& kick = masks.at (Vexla::BD);
        ASSERT_GE (kick.size(), 2u);
        std::fill (kick.begin(), kick.end(), false);
        kick.back() = true;
        s.engine().setEnabledVariants (masks);
        ASSERT_EQ (s.engine().getRowNote (Vexla::BD), kickNotes (s).back());
    };

    // Moves each value away from what the section brings: humanize to 0.7 against the section's
    // 0.4, and the loaded index to 1 against the -1 of a reset.
    const auto fillOnAndSettingsMoved = [] (SongEditor& s)
    {
        // Fill is held twice, as engine state and as a parameter. Both are switched on, because
        // the checks read both.
        ASSERT_TRUE (s.engine().setFillMode (true));
        setParameter (*s.processor, ParameterIds::fillMode, 1.0f);
        setParameter (*s.processor, ParameterIds::humanize, 0.7f);
        s.processor->loadedPatternIndex.store (1);
    };

    const Case cases[] = {
        {"a pattern without layers keeps the chosen sounds", [] (auto&) {}, chooseLastKickSound, true, false, [&] (SongEditor& s)
         { EXPECT_EQ (s.engine().getRowNote (Vexla::BD), kickNotes (s).back()); }},
        {"a pattern with layers brings its own", [&] (auto& song)
         {
             // The song is changed before the editor exists, so a separate engine supplies the
             // kit's notes. The layer takes the first kick note while the setup chooses the last,
             // which makes the origin of the sound visible.
             PatternEngine kit;
             song.sections[0].sequence[1].noteLayers[Vexla::BD] = {kit.getVariantNotes().at (0).front()}; },
         chooseLastKickSound, true, false, [&] (SongEditor& s)
         { EXPECT_EQ (s.engine().getRowNote (Vexla::BD), kickNotes (s).front()); }},
        {"clock maps are cleared", [] (auto&) {}, [] (SongEditor& s)
         {
             // The maps are read and written under the engine's lock. It is released when this
             // lambda ends, before load runs; a SpinLock is not re-entrant, so holding it longer
             // could hang the thread.
             const juce::SpinLock::ScopedLockType hold (s.engine().lock);
             s.engine().liveClockDivisions[Vexla::SN] = 3;
             s.engine().baseClockDivisions[Vexla::SN] = 3; },
         true, false, [] (SongEditor& s)
         {
             const juce::SpinLock::ScopedLockType hold (s.engine().lock);
             EXPECT_TRUE (s.engine().liveClockDivisions.empty());
             EXPECT_TRUE (s.engine().baseClockDivisions.empty()); }},
        {"advancing sections leave the Section parameter alone", [] (auto& song)
         {
             // Section 1 is active while the setup puts the parameter at 0, so a load that
             // followed the section would visibly move it. The looping case below uses the same
             // start and expects that move.
             song.sectionPlaybackMode = SongMode::advanceSectionsMode;
             song.activeSectionIndex = 1; },
         [] (SongEditor& s)
         { s.processor->sectionParameter->setValueNotifyingHost (0.0f); },
         true, false, [] (SongEditor& s)
         { EXPECT_EQ (s.processor->sectionParameter->getValue(), 0.0f); }},
        {"looping moves the Section parameter to the section", [] (auto& song)
         { song.activeSectionIndex = 1; },
         [] (SongEditor& s)
         { s.processor->sectionParameter->setValueNotifyingHost (0.0f); },
         true, false, [] (SongEditor& s)
         { EXPECT_FLOAT_EQ (s.processor->sectionParameter->getValue(), 0.5f); }},
        {"kept fill and settings", [] (auto& song)
         { song.activeSectionIndex = 1; },
         fillOnAndSettingsMoved,
         false, true, [] (SongEditor& s)
         {
             // These are exactly the values the setup wrote, so equality means that load left them
             // alone.
             EXPECT_TRUE (s.engine().fillActive);
             EXPECT_EQ (parameterValue (*s.processor, ParameterIds::fillMode), 1.0f);
             EXPECT_FLOAT_EQ (parameterValue (*s.processor, ParameterIds::humanize), 0.7f);
             EXPECT_EQ (s.processor->loadedPatternIndex.load(), 1); }},
        {"fill off and settings from the section", [] (auto& song)
         { song.activeSectionIndex = 1; },
         fillOnAndSettingsMoved,
         false, false, [] (SongEditor& s)
         {
             EXPECT_FALSE (s.engine().fillActive);
             EXPECT_EQ (parameterValue (*s.processor, ParameterIds::fillMode), 0.0f);
             EXPECT_FLOAT_EQ (parameterValue (*s.processor, ParameterIds::humanize), 0.4f);
             // Read through the raw atomic, in the parameter's own units, which is why it can be 3
             // while the normalised values stay within 0 to 1.
             EXPECT_FLOAT_EQ (s.processor->speedValue->load(), 3.0f);
             EXPECT_EQ (s.processor->loadedPatternIndex.load(), -1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new editor for each case keeps fill, clock maps and chosen sounds from leaking into
        // the next one.
        SongEditor s (songWith (c.song));
        c.before (s);
        // A new editor has chip 0 selected, so a selection of 1 in both the editor and the row has
        // to come from this call.
        Access::load (*s.editor, 1, c.setSection, false, false, c.keepFill);
        EXPECT_EQ (s.selectedChip(), 1);
        EXPECT_EQ (Access::row (*s.editor).getSelectedChip(), 1);
        c.check (s);
    }
}

TEST (EditorChainLoading, AChipOutsideTheChainChangesNothing)
{
    SongEditor s;
    const auto name = s.engine().patternName;
    // The nearest positions on either side of the chain's two chips, 0 and 1.
    for (int chip : {-1, 2})
    {
        Access::load (*s.editor, chip, false, false, false, false);
        EXPECT_EQ (s.selectedChip(), 0) << chip;
        EXPECT_EQ (s.engine().patternName, name) << chip;
    }
}

TEST (EditorChainLoading, AnEmptyChainIsRefilledWithInitAndItsFirstChipSelected)
{
    SongEditor s;
    // Selecting chip 1 first makes the return to chip 0 observable.
    Access::load (*s.editor, 1, false, false, false, false);
    // Empties the chain in the engine directly, so the editor still has chip 1 selected until the
    // refresh below finds nothing there and puts Init in.
    s.engine().updateSong ([] (SongMode::SectionedProject& song)
                           {
                               song.sections[0].sequence.clear();
                               return true; });

    Access::refreshSongRow (*s.editor);

    const auto chain = s.song().sections[0].sequence;
    ASSERT_EQ (chain.size(), 1u);
    EXPECT_EQ (chain[0], makeInitPattern());
    EXPECT_EQ (s.selectedChip(), 0);
    EXPECT_EQ (Access::row (*s.editor).getChainLength(), 1);
    EXPECT_EQ (Access::row (*s.editor).getSelectedChip(), 0);
    EXPECT_EQ (s.engine().patternName, "Init");
    EXPECT_FALSE (s.pending()) << "not an edit";
}

// A match needs both name and category, compared without outer spaces but with letter case. The
// result is the library index, -1 for no match, or -2 for a blank Init.
TEST (EditorChainLoading, LibraryIndicesFollowTrimmedNamesInTheirOwnCase)
{
    PatternEngine engine;
    ASSERT_GT (engine.library.size(), 3u);
    const auto& listed = engine.library[3];
    const auto upper = juce::String (listed.name).toUpperCase();
    // Upper case is used unless the name is already in upper case, when lower case is: "Funk"
    // gives "FUNK", and "FUNK" gives "funk". Either way a name with letters differs from the
    // listed one.
    const auto otherCase = (upper != juce::String (listed.name) ? upper : upper.toLowerCase()).toStdString();

    struct Case
    {
        const char* what;
        std::string name, category;
        int expected;
    };
    // The category "  " trims to nothing, so a correct name alone is not enough and the result is
    // -1.
    const Case cases[] = {
        {"as listed", listed.name, listed.section, 3},
        {"outer spaces", "  " + listed.name + " ", " " + listed.section, 3},
        {"other letter case", otherCase, listed.section, -1},
        {"no category", listed.name, "  ", -1},
        {"blank Init", "Init", "Basic Patterns", -2},
    };
    for (const auto& c : cases)
    {
        // Name and category are the sole fields filled in, so a match cannot rest on the rows. The
        // empty rows are also what lets the Init case count as blank.
        Vexla::PatternData pattern;
        pattern.name = c.name;
        pattern.section = c.category;
        EXPECT_EQ (findLibraryPatternIndex (engine.library, pattern), c.expected) << c.what;
    }

    auto init = makeInitPattern();
    EXPECT_TRUE (isBlankInitPattern (init));
    init.instruments[Vexla::BD] = "...x";
    EXPECT_FALSE (isBlankInitPattern (init)) << "Init with a hit";
}

TEST (EditorChainLoading, ASectionsLibraryPatternIsItsFirstChips)
{
    // The second section starts without chips and is expected to give -2, the same result as a
    // blank Init.
    SongEditor s (songWith ([] (auto& song)
                            { song.sections[1].sequence.clear(); }));
    const auto& listed = s.engine().library[5];
    s.engine().updateSong ([&listed] (SongMode::SectionedProject& song)
                           {
                               song.sections[0].sequence[0] = listed;
                               return true; });
    EXPECT_EQ (sectionLibraryPatternIndex (*s.processor, 0), 5);
    EXPECT_EQ (sectionLibraryPatternIndex (*s.processor, 1), -2);
    // The song has sections 0 and 1, so 2 is one past the end and gives -1 instead of reading
    // beyond the vector.
    EXPECT_EQ (sectionLibraryPatternIndex (*s.processor, 2), -1);
}

TEST (EditorChainLoading, SelectingTheCurrentSectionOnlyRefreshesTheStrip)
{
    SongEditor s;
    // Chip 1, an undo step and a pending edit are what a real change of section would disturb: the
    // next test shows it going to chip 0 and emptying the undo stack.
    Access::load (*s.editor, 1, true, false, true, false);
    s.setStep (Vexla::SN, 0, 110);
    ASSERT_FALSE (Access::history (*s.editor).undoStack.empty());

    Access::selectSection (*s.editor, 0);
    EXPECT_EQ (s.selectedChip(), 1);
    EXPECT_FALSE (Access::history (*s.editor).undoStack.empty());
    EXPECT_TRUE (s.pending());
}

TEST (EditorChainLoading, SelectingASectionQueuesItOutsideAutoAdvanceAndKeepsTheEdit)
{
    SongEditor s;
    s.setStep (Vexla::SN, 0, 110);
    // Cleared to -1 so that the 1 found afterwards must come from the selection.
    s.processor->pendingSectionIndex.store (-1);

    Access::selectSection (*s.editor, 1);

    EXPECT_EQ (s.processor->pendingSectionIndex.load(), 1);
    EXPECT_EQ (s.engine().getCurrentSectionIndex(), 1);
    // Section 1 of two sits halfway between 0 and the 1.0 that stands for Auto-Advance.
    EXPECT_FLOAT_EQ (s.processor->sectionParameter->getValue(), 0.5f);
    EXPECT_EQ (s.selectedChip(), 0);
    EXPECT_EQ (s.engine().patternName, "C");
    EXPECT_TRUE (s.pending()) << "the baseline covers the whole song";
    EXPECT_TRUE (Access::history (*s.editor).undoStack.empty());
    EXPECT_EQ (s.song().sections[0].sequence[0].instruments.count (Vexla::SN), 1u) << "the edit was stored first";
    EXPECT_FLOAT_EQ (parameterValue (*s.processor, ParameterIds::humanize), 0.4f);
    // selectedSection is shared text, so it is read under the processor's selection lock.
    const juce::ScopedLock selection (s.processor->selectionLock);
    EXPECT_EQ (s.processor->selectedSection, "Chorus");
}

TEST (EditorChainLoading, SelectingASectionAtAutoAdvanceLeavesPlaybackAndSettingsAlone)
{
    SongEditor s;
    setSectionPlaybackMode (*s.processor, SongMode::advanceSectionsMode);
    ASSERT_TRUE (s.processor->isAutoAdvanceSelected());
    ASSERT_TRUE (s.engine().setFillMode (true));
    setParameter (*s.processor, ParameterIds::fillMode, 1.0f);
    setParameter (*s.processor, ParameterIds::humanize, 0.7f);
    // Written after the mode and parameter changes, so nothing those set off can pass for an
    // effect of the selection.
    s.processor->pendingSectionIndex.store (-1);
    s.processor->loadedPatternIndex.store (2);

    Access::selectSection (*s.editor, 1);

    EXPECT_EQ (s.engine().getCurrentSectionIndex(), 1);
    EXPECT_EQ (s.processor->pendingSectionIndex.load(), -1);
    EXPECT_TRUE (s.processor->isAutoAdvanceSelected());
    EXPECT_TRUE (s.engine().fillActive);
    EXPECT_FLOAT_EQ (parameterValue (*s.processor, ParameterIds::humanize), 0.7f);
    EXPECT_EQ (s.processor->loadedPatternIndex.load(), 2);
}

TEST (EditorChainLoading, SectionsChosenWhilePlayingSwitchOnlyWhereThePlayingSectionEnds)
{
    // One chip a section, so both sections last as long.
    SongEditor s (songWith ([] (auto& song)
                            {
                                song.sections[0].sequence.resize (1);
                                song.sections[1].sequence.resize (1); }));
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    vexla::test::BlockDriver driver (*s.processor, rate, blockSize);
    // Length of a block in beats: samples times beats per minute, over samples per minute. At 120
    // bpm that is 256 * 120 / (60 * 44100), about 0.0116 beats.
    const double beatsPerBlock = blockSize * driver.bpm() / (60.0 * rate);
    const double sectionBeats = s.engine().getSectionLength (0);
    // With equal lengths the boundaries lie at multiples of sectionBeats whichever section plays,
    // which the check in the thread relies on. It also has to come before the thread starts: an
    // early return past a joinable std::thread would terminate the program.
    ASSERT_EQ (sectionBeats, s.engine().getSectionLength (1));

    std::atomic<bool> done{false};
    std::atomic<int> earlySwitches{0}, switches{0};
    std::thread audio ([&]
                       {
                           double ppq = 0.0;
                           // -1 means nothing has been seen yet, so the first reading sets the
                           // starting section and does not count as a switch.
                           int playing = -1;
                           while (! done.load())
                           {
                               driver.runBlock (true, ppq, blockSize);
                               const int now = s.processor->playingSectionIndex.load();
                               if (playing >= 0 && now != playing)
                               {
                                   ++switches;
                                   // Picked a little ahead of the block; a switch belongs to the
                                   // boundary within a block's reach.
                                   const auto boundary = std::round (ppq / sectionBeats) * sectionBeats;
                                   // Measures from the block's start to the nearest boundary. With
                                   // sections of 4 beats, a switch at 7.99 is 0.01 from 8 and
                                   // passes at 120 bpm, where the limit is about 0.023; one at 5
                                   // is a whole beat from 4 and counts as early.
                                   if (std::abs (boundary - ppq) > 2.0 * beatsPerBlock)
                                       ++earlySwitches;
                               }
                               playing = now;
                               ppq += beatsPerBlock;
                           } });

    const auto start = juce::Time::getMillisecondCounter();
    // Even rounds pick section 1 and odd ones section 0, so the requests keep alternating. The
    // loop ends after six switches or ten seconds, whichever comes first.
    for (int i = 0; switches.load() < 6 && juce::Time::getMillisecondCounter() - start < 10000; ++i)
        Access::selectSection (*s.editor, i % 2 == 0 ? 1 : 0);
    // Has to be set before the join, or the thread would keep rendering and the join would not
    // return.
    done = true;
    audio.join();

    // Without a single switch, the zero below would prove nothing.
    EXPECT_GT (switches.load(), 0);
    EXPECT_EQ (earlySwitches.load(), 0);
}
} // namespace
