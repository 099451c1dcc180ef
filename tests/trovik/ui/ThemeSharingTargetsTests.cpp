/*
 * Checks the table of sibling plugins and the search that turns it into the list of those whose
 * folder is present under a base directory. Each search case rebuilds a scratch folder in the home
 * directory from nothing and compares the settings folders returned, order included. The last test
 * passes an empty base, so the search has to fall back to the folder that resolveUserDataFolder
 * gives.
 */
#include "trovik/ui/ThemeSharingTargets.h"
#include "trovik/ui/UserDataFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray foldersOf (const std::vector<trovik::ThemeSharingTarget>& targets)
{
    juce::StringArray folders;
    for (const auto& target : targets)
        folders.add (target.settingsFolder);
    return folders;
}
} // namespace

TEST (ThemeSharingTable, HoldsEightOfTheMakersPluginsWithThisProductSecond)
{
    ASSERT_EQ (trovik::themeSharingTable.size(), 8u);
    EXPECT_STREQ (trovik::themeSharingTable[1].settingsFolder, "TROVIK/Vexla");
    EXPECT_STREQ (trovik::themeSharingTable[1].displayName, "Vexla");

    juce::StringArray folders;
    for (const auto& row : trovik::themeSharingTable)
    {
        const juce::String folder (row.settingsFolder);
        EXPECT_TRUE (folder.startsWith ("TROVIK/")) << folder;
        EXPECT_EQ (folder.fromFirstOccurrenceOf ("/", false, false), juce::String (row.displayName));
        folders.addIfNotAlreadyThere (folder);
    }
    // Duplicates are not added, so eight entries here mean eight different folders.
    EXPECT_EQ (folders.size(), 8);
}

TEST (ThemeSharingTargets, AreTheSiblingFoldersThatExistInTableOrder)
{
    struct Case
    {
        const char* name;
        const char* own;
        juce::StringArray existingFolders;
        juce::StringArray expected;
    };
    // What follows the matched row's folder carries over to the siblings: "TROVIK/Vexla/x" leaves
    // "/x", so Orvane without an x folder drops out and "TROVIK/Kessik/x" stays.
    const Case cases[] = {
        {"only this product", "TROVIK/Vexla", {"TROVIK/Vexla"}, {}},
        {"siblings without settings files", "TROVIK/Vexla", {"TROVIK/Vexla", "TROVIK/Drevan", "TROVIK/Orvane"}, {"TROVIK/Orvane", "TROVIK/Drevan"}},
        {"a sibling that never ran has no folder", "TROVIK/Vexla", {"TROVIK/Kessik"}, {"TROVIK/Kessik"}},
        {"a sub-folder must exist in the sibling too", "TROVIK/Vexla/x", {"TROVIK/Vexla/x", "TROVIK/Orvane", "TROVIK/Kessik/x", "TROVIK/Pelvo/y"}, {"TROVIK/Kessik/x"}},
        {"own folder matches no row", "TROVIK/Other", {"TROVIK/Orvane", "TROVIK/Vexla"}, {}},
        {"matching is case-sensitive", "trovik/vexla", {"TROVIK/Orvane"}, {}},
        {"a longer name is not a sub-folder", "TROVIK/Vexlax", {"TROVIK/Orvanex", "TROVIK/Orvane"}, {}},
        {"a file where the folder would be does not count", "TROVIK/Vexla", {}, {}},
    };

    auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("base");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Also succeeds when the folder does not exist yet. Without it, folders of one case would
        // turn up in the next.
        ASSERT_TRUE (base.deleteRecursively());
        for (const auto& folder : c.existingFolders)
            ASSERT_TRUE (base.getChildFile (folder).createDirectory().wasOk());
        // Creates a plain file, not a folder, and no case expects it among the targets.
        base.getChildFile ("TROVIK/Tamlo").create();

        const auto targets = trovik::findThemeSharingTargets (c.own, base);
        EXPECT_EQ (foldersOf (targets), c.expected);
    }
}

TEST (ThemeSharingTargets, DefaultBaseIsTheUserDataFolderAndTargetsKeepTheirNames)
{
    ASSERT_TRUE (trovik::resolveUserDataFolder ("TROVIK/Syrrel").createDirectory().wasOk());
    const auto targets = trovik::findThemeSharingTargets ("TROVIK/Vexla", {});
    // Holds only if no other sibling from the table has a folder in the user data folder.
    ASSERT_EQ (targets.size(), 1u);
    EXPECT_EQ (targets[0].settingsFolder, "TROVIK/Syrrel");
    EXPECT_EQ (targets[0].displayName, "Syrrel");
}
