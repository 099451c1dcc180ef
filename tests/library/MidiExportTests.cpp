/*
 * Exports patterns through RowExportButton and checks the files by bytes, events, names and
 * folders. Each test first puts a song into the fixture's processor with setSong; build then makes
 * a button for one row and returns the file it wrote. bytesOf turns that file into hex text and
 * describeTrack into a list of events, so a failed comparison shows which event differs. The song
 * must be set before build, because the button exports what the processor holds at that moment.
 */
#include "library/ExportFixture.h"
#include "library/MidiExportNaming.h"
#include "library/RowExportButton.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Vexla;

namespace
{
juce::String hexBytes (const juce::MemoryBlock& bytes)
{
    juce::StringArray parts;
    // The cast through uint8 matters where char is signed: a byte of 0x99 would become a negative
    // int and print as FFFFFF99.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        parts.add (juce::String::toHexString ((int)(juce::uint8)bytes[i]).paddedLeft ('0', 2).toUpperCase());
    return parts.joinIntoString (" ");
}

/** The track as "tick on<note>v<velocity>", "tick off<note>" and "tick end" items. */
juce::String describeTrack (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // The false keeps readFrom from adding note-offs of its own, so one that the export left out
    // shows up in the text.
    if (!in.openedOk() || !midi.readFrom (in, false) || midi.getNumTracks() != 1)
        return "unreadable";

    juce::StringArray items;
    for (const auto* holder : *midi.getTrack (0))
    {
        const auto& m = holder->message;
        const auto tick = juce::String ((int)m.getTimeStamp()) + " ";
        if (m.isNoteOn())
            items.add (tick + "on" + juce::String (m.getNoteNumber()) + "v" + juce::String (m.getVelocity()));
        else if (m.isNoteOff())
            items.add (tick + "off" + juce::String (m.getNoteNumber()));
        else if (m.isEndOfTrackMetaEvent())
            items.add (tick + "end");
        else
            items.add (tick + "other");
    }
    return items.joinIntoString (" | ");
}

int modeOf (const juce::File& f)
{
    // The struct starts zeroed, so a failed lstat gives mode 0 and not a random value. lstat
    // describes a link itself rather than its target.
    struct stat info
    {
    };
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return (int)(info.st_mode & 0777);
}

const std::string kickOnOne = "x" + std::string (15, '.');

class MidiExport : public vexla::test::ExportFixture
{
protected:
    // The row is an Instrument value, or -2 for all rows in one file.
    juce::File build (int row, bool holdNotes = false)
    {
        RowExportButton button (*processor, row, {});
        return button.createMidiFile (holdNotes);
    }

    juce::String bytesOf (int row, bool holdNotes = false)
    {
        juce::MemoryBlock bytes;
        build (row, holdNotes).loadFileAsData (bytes);
        return hexBytes (bytes);
    }
};
} // namespace

TEST_F (MidiExport, WorkedExampleAndEmptyChainGiveTheExactBytes)
{
    setSong ({"Verse"}, {pattern ({{BD, kickOnOne}, {CH, kickOnOne}})});
    EXPECT_EQ (bytesOf (-2), "4D 54 68 64 00 00 00 06 00 01 00 01 03 C0 4D 54 72 6B 00 00 00 14 00 99 24 6E 00 2A 5E 81 6F 89 "
                             "24 00 00 2A 00 9C 11 FF 2F 00");

    // A chain with no patterns still gives a file, only a shorter one.
    setSong ({"Verse"}, {});
    EXPECT_EQ (bytesOf (-2), "4D 54 68 64 00 00 00 06 00 01 00 01 03 C0 4D 54 72 6B 00 00 00 04 00 FF 2F 00");
}

TEST_F (MidiExport, TicksFollowRepeatsRowLengthsAndHeldNotes)
{
    auto sharedTom = [] (const std::string& text)
    {
        // Pads the text with rests to 16 steps. A bracketed group counts as one step whatever its
        // length, so both "x" and "[a.]" get 15 dots.
        return text + std::string (16 - (text[0] == '[' ? 1 : text.size()), '.');
    };
    auto tomsOnOneSound = pattern ({{D1, sharedTom ("x")}, {D2, "[a.]" + std::string (15, '.')}});
    // Puts both rows on note 43, so their hits at tick 0 collide. The export must give a single
    // note-on at velocity 127 and a single note-off at 239.
    tomsOnOneSound.noteLayers = {{D1, {43}}, {D2, {43}}};

    struct Case
    {
        const char* what;
        std::vector<PatternData> chain;
        int sectionRepeats, row;
        // A held note lasts until the row's next hit or the end of the track: the kicks at 0 and
        // 960 end at 960 and 3840.
        bool hold;
        juce::String expected;
    };

    // A step is 240 ticks, so 16 steps last 3840 and a note that is not held ends 239 after its
    // start. Chain counts 2 and 1 in a section played three times give 9 x 3840 = 34560, and the
    // limited counts 1 + 8 give the same. Step 32 of the long row starts at 31 x 240 = 7440 and
    // ends at 7679, which pushes the end of the track beyond 3840.
    const std::vector<Case> cases = {
        {"held kick on steps 1 and 5", {pattern ({{BD, "x...x..........."}})}, 1, BD, true, "0 on36v110 | 960 off36 | 960 on36v110 | 3840 off36 | 3840 end"},
        {"section repeat 3, chain counts 2 and 1", {pattern ({}, 2), pattern ({})}, 3, -2, false, "34560 end"},
        {"counts 0 and 12 act as 1 and 8", {pattern ({}, 0), pattern ({}, 12)}, 1, -2, false, "34560 end"},
        {"two rows on one sound at one tick", {tomsOnOneSound}, 1, -2, false, "0 on43v127 | 239 off43 | 3840 end"},
        {"a 32-step row runs past the repetition", {pattern ({{BD, std::string (31, '.') + "x"}})}, 1, BD, false, "7440 on36v110 | 7679 off36 | 7679 end"},
        {"a row the pattern lacks", {pattern ({{BD, kickOnOne}})}, 1, SN, false, "3840 end"},
        {"rows are exported muted or not, every step a sixteenth", {pattern ({{SN, "..x............."}})}, 1, SN, false, "480 on38v110 | 719 off38 | 3840 end"},
    };

    for (const auto& c : cases)
    {
        setSong ({"Verse"}, c.chain, c.sectionRepeats);
        EXPECT_EQ (describeTrack (build (c.row, c.hold)), c.expected) << c.what;
    }
}

TEST_F (MidiExport, NamesLabelsAndDescriptions)
{
    setSong ({"Verse"}, {pattern ({{BD, kickOnOne}})});
    EXPECT_EQ (build (-2).getFileName(), "Verse.mid");
    EXPECT_EQ (build (CH).getFileName(), "Verse - Closed Hi-Hat.mid");

    // setSong makes the last section active. Its name has no character that can be used, so its
    // position supplies the file name.
    setSong ({"Intro", "???"}, {pattern ({{BD, kickOnOne}})});
    EXPECT_EQ (build (-2).getFileName(), "Section 2.mid");

    setSong ({"A/B: \"x\"?"}, {pattern ({{BD, kickOnOne}})});
    EXPECT_EQ (build (-2).getFileName(), "AB x.mid");

    setSong ({"~Intro"}, {pattern ({{BD, kickOnOne}})});
    const auto tilde = build (BD);
    EXPECT_EQ (tilde.getFileName(), "~Intro - Kick Drum.mid");
    EXPECT_TRUE (tilde.existsAsFile());
    // juce::File reads a path that starts with ~ as one in a home folder. The parent check shows
    // that the file still lands in its own folder under the exports folder.
    EXPECT_EQ (tilde.getParentDirectory().getParentDirectory().getParentDirectory(), exportsFolder());

    // Never a hidden file, and a long name is kept whole while it fits.
    setSong ({"../Intro"}, {pattern ({{BD, kickOnOne}})});
    EXPECT_EQ (build (BD).getFileName(), "Intro - Kick Drum.mid");
    const auto longName = juce::String::repeatedString ("a", 130) + " v1.2";
    setSong ({longName}, {pattern ({{BD, kickOnOne}})});
    EXPECT_EQ (build (-2).getFileName(), longName + ".mid");

    // A longer name in any script is cut on a character boundary so that every row's file fits.
    for (const auto* unit : {"a", "\xe6\x97\xa5", "\xf0\x9f\xa5\x81"})
    {
        // The units take 1, 3 and 4 bytes in UTF-8, so the names are 85, 255 and 340 bytes long.
        // The last two cannot fit in a 255-byte file name together with .mid.
        const auto name = juce::String::repeatedString (juce::CharPointer_UTF8 (unit), 85);
        setSong ({name}, {pattern ({{BD, kickOnOne}})});
        for (const auto row : {-2, (int)BD, (int)CH})
        {
            const auto file = build (row);
            EXPECT_TRUE (file.existsAsFile()) << unit << " row " << row;
            // With the row label and .mid removed, the rest must be a prefix of the section name,
            // which a character cut in half would not be.
            EXPECT_TRUE (name.startsWith (file.getFileName().upToFirstOccurrenceOf (" - ", false, false).upToLastOccurrenceOf (".mid", false, false)));
            // The limit is 233 bytes, 22 below the 255 that common file systems allow for a name.
            EXPECT_TRUE (file.getFileName().getNumBytesAsUTF8() <= 255 - 22) << file.getFileName();
        }
    }

    EXPECT_EQ (MidiExportNaming::saveLabel (-2, false), "All rows");
    EXPECT_EQ (MidiExportNaming::saveLabel (-2, true), "All rows / Held vexla");
    EXPECT_EQ (MidiExportNaming::saveLabel (CH, true), "Closed Hi-Hat row / Held vexla");
    EXPECT_EQ (MidiExportNaming::dragDescription (-2, true), "Vexla 1.3.8 row=-2 held=1");
    EXPECT_EQ (MidiExportNaming::dragDescription (SN, false), "Vexla 1.3.8 row=1 held=0");

    RowExportButton all (*processor, -2, {});
    RowExportButton kick (*processor, BD, {});
    EXPECT_EQ (all.getName(), "ExportAll");
    EXPECT_EQ (kick.getName(), "ExportRow");
    EXPECT_EQ (kick.getTooltip(), "Drag to export | Right-click: copy or save | Alt-drag: held vexla");
}

TEST_F (MidiExport, EveryExportGetsItsOwnPrivateFolder)
{
    setSong ({"Verse"}, {pattern ({{BD, kickOnOne}})});
    const auto first = build (-2);
    const auto second = build (-2);

    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (first.getParentDirectory(), second.getParentDirectory());

    const auto folder = first.getParentDirectory();
    EXPECT_EQ (folder.getFileName().length(), 32);
    EXPECT_TRUE (folder.getFileName().containsOnly ("0123456789abcdef"));
    // All three levels are checked, not just the innermost: none may give access to the group or
    // to others.
    for (const auto& level : {exportsFolder(), exportsFolder().getChildFile ("Vexla"), folder})
        EXPECT_EQ (modeOf (level), 0700) << level.getFullPathName();
}

TEST_F (MidiExport, AnExportFolderThatIsNotOursIsRefused)
{
    setSong ({"Verse"}, {pattern ({{BD, kickOnOne}})});
    const auto elsewhere = temporaryFolder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    auto statusOfMenuChoice = [this]
    {
        // Runs the menu's action directly, with no menu shown, and returns the last status the
        // button reported.
        RowExportButton button (*processor, -2, {});
        juce::String status;
        button.onStatus = [&status] (const juce::String& text)
        { status = text; };
        button.runExportOption (2, false);
        return status;
    };

    // The link leads to a folder that exists and could be written to, so only a check for the link
    // itself can stop the export. The child count proves that nothing was made behind it.
    ASSERT_TRUE (elsewhere.createSymbolicLink (exportsFolder(), true));
    EXPECT_EQ (statusOfMenuChoice(), "Status: Could not create MIDI file.");
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // Removes the link and not the folder behind it, which frees the path for the second half.
    ASSERT_TRUE (exportsFolder().deleteFile());

    // Without root the test is reported as skipped, although the link checks above have already
    // run.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a folder's owner needs root";

    ASSERT_TRUE (exportsFolder().createDirectory().wasOk());
    // Root is running here, so any id other than 0 makes the folder someone else's.
    ASSERT_EQ (::chown (exportsFolder().getFullPathName().toRawUTF8(), 12345, 12345), 0);
    EXPECT_EQ (statusOfMenuChoice(), "Status: Could not create MIDI file.");
    EXPECT_EQ (exportsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
