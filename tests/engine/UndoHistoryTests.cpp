/*
 * Pins how undo steps are recorded and when two snapshots count as the same state. A push compares
 * the new snapshot with the current one: if they are equal nothing changes, otherwise the current
 * one moves to the undo stack, the redo stack is emptied and the new one becomes current. The
 * first push has no earlier state to store and just sets the current one. Equality therefore
 * decides what becomes an undo step, which is why the later tests go through it field by field,
 * with song values compared after clamping and rounding.
 */
#include "engine/UndoHistory.h"

#include <gtest/gtest.h>

using namespace SongMode;

namespace
{
// The slot index serves as a tag: it takes part in the comparison, so snapshots with different
// slots are distinct steps and can be told apart on the stacks.
PatternUndoSnapshot snapshotWithSlot (int slot)
{
    PatternUndoSnapshot s;
    s.selectedSongSlotIndex = slot;
    return s;
}

// The edit runs last, on a finished baseline of two sections with two equal patterns in the first.
// Edits index into these directly, so shrinking the baseline would break them.
PatternUndoSnapshot songSnapshot (std::function<void (SectionedProject&)> edit)
{
    PatternUndoSnapshot s;
    s.project.sections.resize (2);
    s.project.sections[1].name = "Chorus";
    Vexla::PatternData p;
    p.name = "Beat";
    p.instruments = {{Vexla::BD, "a"}};
    s.project.sections[0].sequence = {p, p};
    edit (s.project);
    return s;
}
} // namespace

TEST (UndoHistory, FirstPushOnlyArms)
{
    UndoHistory history;
    // Planted by hand so that the test can see the first push leave the redo stack alone and the
    // second one empty it.
    history.redoStack.push_back (snapshotWithSlot (9));

    history.push (snapshotWithSlot (1));
    EXPECT_TRUE (history.armed);
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_EQ (history.redoStack.size(), 1u);
    EXPECT_EQ (history.current.selectedSongSlotIndex, 1);

    history.push (snapshotWithSlot (2));
    ASSERT_EQ (history.undoStack.size(), 1u);
    EXPECT_EQ (history.undoStack[0].selectedSongSlotIndex, 1);
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (history.current.selectedSongSlotIndex, 2);
}

TEST (UndoHistory, EqualPushChangesNothing)
{
    UndoHistory history;
    history.push (snapshotWithSlot (1));
    history.push (snapshotWithSlot (2));
    history.redoStack.push_back (snapshotWithSlot (3));

    auto equal = snapshotWithSlot (2);
    equal.project.sectionPlaybackMode = advanceSectionsMode; // not part of the comparison
    history.push (equal);

    EXPECT_EQ (history.undoStack.size(), 1u);
    EXPECT_EQ (history.redoStack.size(), 1u);
    // An equal push is dropped whole: the stored snapshot keeps its own playback mode instead of
    // taking the new one.
    EXPECT_EQ (history.current.project.sectionPlaybackMode, loopSectionMode);
}

TEST (UndoHistory, KeepsTheNewest64Steps)
{
    UndoHistory history;
    history.push (snapshotWithSlot (0));
    // Push 0 only arms, so pushes 1 to 70 store the states 0 to 69. That is 70 steps for 64
    // places, so the oldest six, 0 to 5, drop out and 6 is at the front.
    for (int i = 1; i <= 70; ++i)
        history.push (snapshotWithSlot (i));

    ASSERT_EQ (history.undoStack.size(), 64u);
    EXPECT_EQ (history.undoStack.front().selectedSongSlotIndex, 6);
    EXPECT_EQ (history.undoStack.back().selectedSongSlotIndex, 69);
    EXPECT_EQ (history.current.selectedSongSlotIndex, 70);
}

TEST (UndoHistory, MovedFromSnapshotIsEmpty)
{
    auto s = songSnapshot ([] (auto&) {});
    s.savedFillLivePattern = Vexla::PatternData();
    s.libraryIndex = 4;
    s.fillActive = true;

    std::vector<PatternUndoSnapshot> stack;
    appendUndoSnapshot (stack, std::move (s));

    ASSERT_EQ (stack.size(), 1u);
    EXPECT_EQ (stack[0].libraryIndex, 4);
    EXPECT_TRUE (stack[0].savedFillLivePattern.has_value());
    // Reading the source after the move is intended, as it must be back at its default values. A
    // defaulted move would not do that: it copies plain integers and flags, and leaves a
    // moved-from optional still holding a value.
    EXPECT_TRUE (s.project.sections.empty());
    EXPECT_FALSE (s.savedFillLivePattern.has_value());
    EXPECT_EQ (s.libraryIndex, -1);
    EXPECT_EQ (s.selectedSongSlotIndex, 0);
    EXPECT_FALSE (s.fillActive);
}

TEST (UndoHistory, SnapshotsCompareAsTheUserSeesThem)
{
    using Edit = std::function<void (SectionedProject&)>;
    // Both edits start from the same baseline, and the flag says whether the two results must
    // compare equal.
    struct Case
    {
        const char* what;
        Edit a;
        Edit b;
        bool equal;
    };

    const Edit none = [] (auto&) {};
    // Values are compared as they would be after normalising. Speed 7 equals 4, a repeat of 0
    // equals 1, and active index 5 equals 1 because there are two sections. Amounts compare as
    // whole percents, so 0.333 and 0.334 are both 33, while 0.33 and 0.34 differ. A song with no
    // sections equals one holding a single default section.
    const Case cases[] = {
        {"playback mode", none, [] (auto& p)
         { p.sectionPlaybackMode = advanceSectionsMode; },
         true},
        {"first Init", [] (auto& p)
         { p.sections[0].name = " Init "; },
         none, true},
        {"second Init", [] (auto& p)
         { p.sections[1].name = "Init"; },
         [] (auto& p)
         { p.sections[1].name = "Section 1"; },
         false},
        {"name case", [] (auto& p)
         { p.sections[1].name = "chorus"; },
         none, false},
        {"untrimmed name", [] (auto& p)
         { p.sections[1].name = "Chorus "; },
         none, false},
        {"same percent", [] (auto& p)
         { p.sections[0].humanize = 0.333f; },
         [] (auto& p)
         { p.sections[0].humanize = 0.334f; },
         true},
        {"other percent", [] (auto& p)
         { p.sections[0].humanize = 0.33f; },
         [] (auto& p)
         { p.sections[0].humanize = 0.34f; },
         false},
        {"drift over one", [] (auto& p)
         { p.sections[0].drift = 1.4f; },
         [] (auto& p)
         { p.sections[0].drift = 1.0f; },
         true},
        {"chaos", [] (auto& p)
         { p.sections[0].chaos = 0.5f; },
         none, false},
        {"speed clamped", [] (auto& p)
         { p.sections[0].speed = 7; },
         [] (auto& p)
         { p.sections[0].speed = 4; },
         true},
        {"speed", [] (auto& p)
         { p.sections[0].speed = 1; },
         none, false},
        {"section repeat clamped", [] (auto& p)
         { p.sections[0].repeatCount = 0; },
         none, true},
        {"section repeat", [] (auto& p)
         { p.sections[0].repeatCount = 2; },
         none, false},
        {"pattern repeat 0 is 1", [] (auto& p)
         { p.sections[0].sequence[0].repeatCount = 0; },
         none, true},
        {"pattern repeat 9 is 8", [] (auto& p)
         { p.sections[0].sequence[1].repeatCount = 9; },
         [] (auto& p)
         { p.sections[0].sequence[1].repeatCount = 8; },
         true},
        {"pattern repeat clamped, other change", [] (auto& p)
         {
             // This repeat count alone would equal the baseline; the new name must still be
             // noticed, so clamping one field may not hide a change in another.
             p.sections[0].sequence[0].repeatCount = 0;
             p.sections[0].sequence[0].name = "Other";
         },
         none, false},
        {"pattern repeat", [] (auto& p)
         { p.sections[0].sequence[0].repeatCount = 3; },
         none, false},
        {"pattern step", [] (auto& p)
         { p.sections[0].sequence[1].instruments[Vexla::SN] = "x"; },
         none, false},
        {"chain length", [] (auto& p)
         { p.sections[0].sequence.pop_back(); },
         none, false},
        {"section count", [] (auto& p)
         { p.sections.pop_back(); },
         none, false},
        {"active clamped", [] (auto& p)
         { p.activeSectionIndex = 5; },
         [] (auto& p)
         { p.activeSectionIndex = 1; },
         true},
        {"active negative", [] (auto& p)
         { p.activeSectionIndex = -2; },
         none, true},
        {"active", [] (auto& p)
         { p.activeSectionIndex = 1; },
         none, false},
        {"no sections vs default section", [] (auto& p)
         { p.sections.clear(); },
         [] (auto& p)
         { p.sections = {Section()}; },
         true},
        {"no sections vs Init", [] (auto& p)
         { p.sections.clear(); },
         [] (auto& p)
         {
             p.sections = {Section()};
             p.sections[0].name = "Init";
         },
         true},
        {"no sections vs other section", [] (auto& p)
         { p.sections.clear(); },
         [] (auto& p)
         {
             p.sections = {Section()};
             p.sections[0].speed = 1;
         },
         false},
        {"no sections vs active 1", [] (auto& p)
         { p.sections.clear(); },
         [] (auto& p)
         {
             p.sections = {Section(), Section()};
             // Index 1 is valid with two sections and is not clamped away, while the empty song
             // counts as one section at index 0.
             p.activeSectionIndex = 1;
         },
         false},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (snapshotsEqual (songSnapshot (c.a), songSnapshot (c.b)), c.equal) << c.what;
        // Swapping the sides catches a clamp or an empty-song rule applied to just one argument.
        EXPECT_EQ (snapshotsEqual (songSnapshot (c.b), songSnapshot (c.a)), c.equal) << c.what << " (swapped)";
    }
}

TEST (UndoHistory, SnapshotsCompareTheirPatternsAndIndices)
{
    using Edit = std::function<void (PatternUndoSnapshot&)>;
    // Each edit touches one field outside the song. For the saved fill patterns, presence alone
    // counts: an optional holding a default pattern differs from an empty one.
    const std::pair<const char*, Edit> differences[] = {
        {"library index", [] (auto& s)
         { s.libraryIndex = 3; }},
        {"slot", [] (auto& s)
         { s.selectedSongSlotIndex = 1; }},
        {"fill flag", [] (auto& s)
         { s.fillActive = true; }},
        {"live pattern", [] (auto& s)
         { s.livePattern.name = "Live"; }},
        {"base pattern", [] (auto& s)
         { s.basePattern.instruments[Vexla::OH] = "a"; }},
        {"saved fill live present", [] (auto& s)
         { s.savedFillLivePattern = Vexla::PatternData(); }},
        {"saved fill base present", [] (auto& s)
         { s.savedFillBasePattern = Vexla::PatternData(); }},
    };

    const auto base = songSnapshot ([] (auto&) {});
    for (const auto& [what, edit] : differences)
    {
        auto changed = base;
        edit (changed);
        EXPECT_FALSE (snapshotsEqual (base, changed)) << what;
        // Guards against a comparison that reports a difference whenever such a field is set.
        EXPECT_TRUE (snapshotsEqual (changed, changed)) << what;
    }

    auto a = base;
    auto b = base;
    a.savedFillLivePattern = Vexla::PatternData();
    b.savedFillLivePattern = Vexla::PatternData();
    EXPECT_TRUE (snapshotsEqual (a, b));
    // With both optionals filled, their contents decide, so renaming one side is enough to make
    // the snapshots differ.
    b.savedFillLivePattern->name = "Fill";
    EXPECT_FALSE (snapshotsEqual (a, b));
}
