#pragma once

#include "engine/SongJson.h"
#include "processor/StateTestSupport.h"

#include <gtest/gtest.h>

namespace vexla::test
{
/** Installs the song as the assistant's "set_json" does. */
inline void installFromAssistant (VexlaAudioProcessor& processor, const SongMode::SectionedProject& song)
{
    EXPECT_TRUE (processor.applyProjectFromBridge (SongMode::projectToPortableVar (song)).wasOk());
}

/** A way a song is installed from outside the editor window. */
struct OutsideInstall
{
    const char* what;
    void (*install) (VexlaAudioProcessor&, const SongMode::SectionedProject&);
};

inline constexpr OutsideInstall outsideInstalls[] = {
    {"the assistant's set_json", installFromAssistant},
    {"a host restore", restoreSong},
};
} // namespace vexla::test
