/*
 * Checks that the version in the version file reaches a host twice: in the description found by
 * scanning the bundle, and in the one a loaded instance reports.
 */
#include "Vst3PluginHost.h"
#include "support/VersionFile.h"

#include <gtest/gtest.h>

using namespace vexla::test;

TEST (HostedVexlaDescription, HostReadsTheVersionFromTheVersionFile)
{
    const auto expected = versionFileText();
    ASSERT_TRUE (expected.isNotEmpty()) << VEXLA_VERSION_FILE;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, builtVexlaVst3().getFullPathName());
    // Stops here on any other count, since found[0] is read next.
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Vexla");
    EXPECT_EQ (found[0]->version, expected);

    juce::String error;
    auto plugin = loadVst3Plugin (builtVexlaVst3(), error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (plugin->getPluginDescription().version, expected);
}
