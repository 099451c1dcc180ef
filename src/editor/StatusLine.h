#pragma once

#include <JuceHeader.h>

/** What the editor's status line shows, chosen by fixed priorities from the state of one tick.
    Times are values of the wrapping 32-bit millisecond counter. */
namespace StatusLine
{
/** How long an action's outcome owns the status line. */
constexpr juce::uint32 timedMessageMs = 2000;
/** How long the line reports a change made from outside the editor. */
constexpr juce::uint32 outsideChangeMs = 2500;

inline const char* const outsideChangeText = "Status: Updated by Trovik MCP";
inline const char* const pendingEditText = "Status: Project edited - Write or Revert";

/** The expiry of a timed message started now; never 0, which means "no message". */
juce::uint32 expiryFor (juce::uint32 nowMs, juce::uint32 durationMs = timedMessageMs);

/** True while the message with this expiry owns the line: the signed difference to now is
    positive, so the answer survives the counter wrapping. */
bool timedMessageRunning (juce::uint32 expiryMs, juce::uint32 nowMs);

enum class Rule
{
    timedMessage,
    outsideChange,
    hover,
    sectionStripHover,
    songRowHover,
    pendingEdit,
    hidden
};

struct Inputs
{
    juce::uint32 nowMs = 0;
    juce::uint32 statusExpiryMs = 0;
    juce::uint32 lastOutsideChangeMs = 0; ///< 0 = never
    juce::String hoverText, stripText, rowText;
    bool editPending = false;
};

enum class Tone
{
    none,
    success,
    hint,
    warning
};

struct Choice
{
    Rule rule = Rule::hidden;
    juce::String text; ///< empty for the timed message (its text stays) and the hidden line
    Tone tone = Tone::none;
};

/** The theme's readable colour for a tone: green, subtext1 (also for none) or peach. */
juce::Colour colourFor (Tone tone);

/** The first rule that applies. */
Choice choose (const Inputs& inputs);
} // namespace StatusLine
