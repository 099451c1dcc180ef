#pragma once

#include "engine/SongModel.h"
#include "support/JsonTestText.h"

#include <gtest/gtest.h>

namespace vexla::test
{
/** Parses JSON text (UTF-8) that a test wrote; a parse failure fails the test. */
inline juce::var parseJson (const std::string& text)
{
    juce::var value;
    EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (text.c_str()), value).wasOk()) << text;
    return value;
}

/** Field-by-field comparison of two songs, reporting the first difference. */
inline void expectSongsEqual (const SongMode::SectionedProject& a, const SongMode::SectionedProject& b)
{
    EXPECT_EQ (a.activeSectionIndex, b.activeSectionIndex);
    EXPECT_EQ (a.sectionPlaybackMode, b.sectionPlaybackMode);
    ASSERT_EQ (a.sections.size(), b.sections.size());

    for (size_t i = 0; i < a.sections.size(); ++i)
    {
        SCOPED_TRACE ("section " + std::to_string (i));
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        EXPECT_EQ (x.name, y.name);
        EXPECT_EQ (x.speed, y.speed);
        EXPECT_EQ (x.humanize, y.humanize);
        EXPECT_EQ (x.drift, y.drift);
        EXPECT_EQ (x.chaos, y.chaos);
        EXPECT_EQ (x.repeatCount, y.repeatCount);
        EXPECT_TRUE (x.sequence == y.sequence);
    }
}
} // namespace vexla::test
