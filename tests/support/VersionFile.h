#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** The product's version as the source tree's VERSION file holds it (the build passes the
    file's path); empty when the file cannot be read. */
inline juce::String versionFileText()
{
    return juce::File (VEXLA_VERSION_FILE).loadFileAsString().trim();
}
} // namespace vexla::test
