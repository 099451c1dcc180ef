/*
 * Checks that a relative path is split at slashes and backslashes, loses its empty parts and is
 * joined below .config in the home directory, without creating folders on disk.
 */
#include "trovik/ui/UserDataFolder.h"

#include <gtest/gtest.h>

TEST (UserDataFolder, AppendsNonEmptyComponentsUnderTheConfigFolder)
{
    auto config = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    EXPECT_EQ (trovik::resolveUserDataFolder ("TROVIK/Shared"), config.getChildFile ("TROVIK").getChildFile ("Shared"));
    EXPECT_EQ (trovik::resolveUserDataFolder ("\\TROVIK//MCP\\bridge/"), config.getChildFile ("TROVIK/MCP/bridge"));
    EXPECT_EQ (trovik::resolveUserDataFolder (""), config);
    EXPECT_FALSE (trovik::resolveUserDataFolder ("NotCreated/ByResolving").getParentDirectory().exists());
}
