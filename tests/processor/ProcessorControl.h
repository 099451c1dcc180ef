#pragma once

#include "bridge/ApplyPortableProject.h"
#include "processor/VexlaAudioProcessor.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

namespace vexla::test
{
/** Sets a host parameter to a raw (unnormalised) value, as a host's automation would. */
inline void setParameter (VexlaAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

/** Installs a portable project as the assistant bridge does; the test fails when it is refused. */
inline void applyProject (VexlaAudioProcessor& processor, const juce::var& project)
{
    const auto applied = applyPortableProject (processor, project);
    ASSERT_TRUE (applied.wasOk()) << applied.getErrorMessage();
}
} // namespace vexla::test
