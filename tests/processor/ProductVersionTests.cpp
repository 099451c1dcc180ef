/*
 * Compares the version file's text with each version the plug-in reports, so a copy that drifts
 * from the file fails here.
 */
#include "processor/ProcessorFixture.h"
#include "processor/ProductVersion.h"
#include "support/VersionFile.h"

#include <gtest/gtest.h>

TEST (ProductVersion, EveryPlaceThatShowsTheVersionReadsTheVersionFile)
{
    const auto expected = vexla::test::versionFileText();
    // Stops the test on empty text, which equally empty versions would otherwise match below.
    ASSERT_TRUE (expected.isNotEmpty()) << VEXLA_VERSION_FILE;

    auto processor = vexla::test::makeProcessor();
    EXPECT_EQ (getProductVersion(), expected);
    EXPECT_EQ (juce::String (JucePlugin_VersionString), expected);
    EXPECT_EQ (processor->describeForBridge().pluginVersion, expected);
    EXPECT_EQ (processor->telemetryClient.getConfig().version, expected);
    EXPECT_EQ (processor->updateChecker.getConfig().currentVersion, expected);
}
