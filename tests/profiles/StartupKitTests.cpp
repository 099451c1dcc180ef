/*
 * Checks which contents of startup-kit.txt readStartupKitId accepts as a profile id, and that it
 * yields an empty string when the path holds a link, a folder or a FIFO. Both tests put their
 * input at the one path that startupKitFile returns, and pass in the loaded output profiles as the
 * known ids.
 */
#include "profiles/ProfileCatalog.h"
#include "profiles/StartupKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace DeviceProfiles;

namespace
{
juce::File startupKitFile()
{
    const auto folder = userProfilesFolder();
    folder.createDirectory();
    return folder.getChildFile ("startup-kit.txt");
}
} // namespace

TEST (StartupKit, ReadsAnExactKnownIdTrimmedAndNothingElse)
{
    const auto profiles = loadOutputProfiles().profiles;
    // The id has 13 characters, so 1011 spaces bring the text to exactly 1024 bytes; one more
    // space makes the first length that must be refused.
    const auto padded = juce::String ("multi_channel") + juce::String::repeatedString (" ", 1024 - 13);

    const struct
    {
        const char* what;
        juce::String content;
        juce::String expected;
    } cases[] = {
        {"id with a line end", "multi_channel\r\n", "multi_channel"},
        {"white space around", " \t multi_channel \n", "multi_channel"},
        {"exactly 1024 bytes", padded, "multi_channel"},
        {"1025 bytes", padded + " ", ""},
        {"other letter case", "Multi_Channel", ""},
        {"unknown id", "no_such_kit", ""},
        {"empty", "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (startupKitFile().replaceWithText (c.content, false, false, nullptr));
        EXPECT_EQ (readStartupKitId (profiles), c.expected);
    }
}

TEST (StartupKit, NeverReadsLinksFoldersOrSpecialFiles)
{
    const auto profiles = loadOutputProfiles().profiles;
    const auto file = startupKitFile();

    EXPECT_EQ (readStartupKitId (profiles), "") << "missing";

    const auto elsewhere = userProfilesFolder().getSiblingFile ("kit.txt");
    // The target holds a valid id, so an empty result shows that the link itself was refused.
    ASSERT_TRUE (elsewhere.replaceWithText ("multi_channel"));
    ASSERT_TRUE (elsewhere.createSymbolicLink (file, true));
    EXPECT_EQ (readStartupKitId (profiles), "") << "link";
    // Removes the link and not its target, freeing the path for the folder.
    ASSERT_TRUE (file.deleteFile());

    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (readStartupKitId (profiles), "") << "folder";
    ASSERT_TRUE (file.deleteRecursively());

    // Opening a FIFO for reading would block until a writer comes.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readStartupKitId (profiles), "") << "FIFO";
}
