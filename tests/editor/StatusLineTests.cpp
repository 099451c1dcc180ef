/*
 * Checks which text the status line shows and in which colour. Times are 32-bit millisecond
 * counters that wrap to 0, so the first test places a message's start and end on both sides of the
 * wrap. The second gives StatusLine::choose inputs to which several rules apply and expects the
 * first in order to win. The third follows the chosen tone to its theme colour.
 */
#include "editor/StatusLine.h"

#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 wrap = 0; // the counter value after 0xFFFFFFFF
// Unsigned subtraction from 0 wraps by definition: beforeWrap (1000) is 0xFFFFFC18, one second
// before the counter returns to 0.
constexpr juce::uint32 beforeWrap (juce::uint32 ms) { return wrap - ms; }
} // namespace

TEST (StatusLine, TimedMessageOwnsTheLineAcrossTheCounterWrap)
{
    struct Case
    {
        const char* name;
        juce::uint32 startedAt;
        juce::uint32 now;
        bool running;
    };
    // A message runs for 2000 ms, the end excluded. Set 1000 ms before the wrap, it expires at
    // counter value 1000, so 500 is still within it and 1500 is past it. Comparing now < expiry
    // directly would fail here, because the times just before the wrap are far larger than 1000.
    const Case cases[] = {
        {"just started", 1000, 1000, true},
        {"1 ms before it ends", 1000, 2999, true},
        {"when it ends", 1000, 3000, false},
        {"long after", 1000, 100000, false},
        {"set 1 s before the wrap, 0.5 s later", beforeWrap (1000), beforeWrap (500), true},
        {"set 1 s before the wrap, 1.5 s later", beforeWrap (1000), wrap + 500, true},
        {"set 1 s before the wrap, 2.5 s later", beforeWrap (1000), wrap + 1500, false},
        {"ran out 1 s before the wrap, 1 s after it", beforeWrap (3000), wrap + 1000, false},
        {"ran out 1 s before the wrap, 20 days after it", beforeWrap (3000), wrap + 20u * 86400000u, false},
    };
    // Twenty days are 1,728,000,000 ms, below the 2^31 ms (about 24.8 days) up to which a signed
    // difference of two counter values keeps its order.
    for (const auto& c : cases)
        EXPECT_EQ (StatusLine::timedMessageRunning (StatusLine::expiryFor (c.startedAt), c.now), c.running) << c.name;

    EXPECT_FALSE (StatusLine::timedMessageRunning (0, beforeWrap (5))) << "0 means no message";
    // Set exactly 2000 ms before the wrap, the message would expire at 0, the value that means no
    // message, so expiryFor has to give another one.
    EXPECT_NE (StatusLine::expiryFor (beforeWrap (2000)), 0u);
    EXPECT_TRUE (StatusLine::timedMessageRunning (StatusLine::expiryFor (beforeWrap (2000)), beforeWrap (1)));
}

TEST (StatusLine, FirstRuleThatAppliesWins)
{
    using StatusLine::Rule;
    constexpr juce::uint32 now = 50000;

    struct Case
    {
        const char* name;
        StatusLine::Inputs inputs;
        Rule rule;
        const char* text;
    };
    // Starts from default inputs at a fixed time, so a case names just the fields that matter to
    // it.
    auto with = [] (auto change)
    {
        StatusLine::Inputs inputs;
        inputs.nowMs = now;
        change (inputs);
        return inputs;
    };
    // Makes every rule that has something to show apply at once; a case then clears the earlier
    // ones to reach a later one.
    auto everything = [] (StatusLine::Inputs& in)
    {
        in.statusExpiryMs = now + 1;
        in.lastOutsideChangeMs = now - 10;
        in.hoverText = "hover";
        in.stripText = "strip";
        in.rowText = "row";
        in.editPending = true;
    };

    // An outside change counts for 2500 ms, the end excluded. The "never" case sets the clock to
    // 100: if a default of 0 were read as a time, the change would look 100 ms old and win over
    // the row text.
    const Case cases[] = {
        {"nothing", with ([] (auto&) {}), Rule::hidden, ""},
        {"timed message over everything", with (everything), Rule::timedMessage, ""},
        {"outside change 2499 ms ago", with ([&] (auto& in)
                                             { everything (in); in.statusExpiryMs = 0; in.lastOutsideChangeMs = now - 2499; }),
         Rule::outsideChange, "Status: Updated by Trovik MCP"},
        {"outside change 2500 ms ago", with ([&] (auto& in)
                                             { everything (in); in.statusExpiryMs = 0; in.lastOutsideChangeMs = now - 2500; }),
         Rule::hover, "hover"},
        {"outside change never", with ([] (auto& in)
                                       { in.nowMs = 100; in.rowText = "row"; }),
         Rule::songRowHover, "row"},
        {"expired message", with ([] (auto& in)
                                  { in.statusExpiryMs = now; in.stripText = "strip"; in.rowText = "row"; }),
         Rule::sectionStripHover, "strip"},
        {"pending edit", with ([] (auto& in)
                               { in.editPending = true; }),
         Rule::pendingEdit, "Status: Project edited - Write or Revert"},
    };
    for (const auto& c : cases)
    {
        // The rule is compared as well as the text, since hidden and timedMessage both give an
        // empty text.
        const auto choice = StatusLine::choose (c.inputs);
        EXPECT_EQ (choice.rule, c.rule) << c.name;
        EXPECT_EQ (choice.text, juce::String (c.text)) << c.name;
    }
}

TEST (StatusLine, TonesUseTheReadableThemeColours)
{
    // Filled by position, so this line depends on the field order of Inputs; only the last one,
    // the pending edit, is set.
    EXPECT_EQ (StatusLine::colourFor (StatusLine::choose ({0, 0, 0, {}, {}, {}, true}).tone), trovik::theme::readablePeach());
    StatusLine::Inputs outside;
    outside.nowMs = 1000;
    outside.lastOutsideChangeMs = 900;
    EXPECT_EQ (StatusLine::colourFor (StatusLine::choose (outside).tone), trovik::theme::readableGreen());
    EXPECT_EQ (StatusLine::colourFor (StatusLine::Tone::hint), trovik::theme::readableSubtext1());
}
