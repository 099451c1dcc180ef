#pragma once

#include "processor/VexlaAudioProcessor.h"

namespace vexla::test
{
// Marks the first-run welcome as seen, so an editor built for a test that is not about the first
// run opens without the card that takes every key and click.
inline VexlaAudioProcessor& returningUser (VexlaAudioProcessor& processor)
{
    processor.telemetryClient.acknowledgeWelcome();
    return processor;
}
} // namespace vexla::test
