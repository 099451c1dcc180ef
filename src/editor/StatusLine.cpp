/*
 * Chooses the status line's message and tone from a snapshot of inputs; it keeps no state, so the
 * caller supplies the clock.
 */
#include "editor/StatusLine.h"

#include "trovik/ui/ThemeColours.h"

namespace StatusLine
{
juce::uint32 expiryFor (juce::uint32 nowMs, juce::uint32 durationMs)
{
    const auto expiry = nowMs + durationMs;
    // The sum can wrap to exactly 0, which is reserved for no message, so that case ends one
    // millisecond later.
    return expiry == 0 ? 1u : expiry;
}

bool timedMessageRunning (juce::uint32 expiryMs, juce::uint32 nowMs)
{
    // With now at 4294967000 and a wrapped expiry of 500, the difference is 796, so the message
    // still runs.
    return expiryMs != 0 && (juce::int32) (expiryMs - nowMs) > 0;
}

juce::Colour colourFor (Tone tone)
{
    switch (tone)
    {
        case Tone::success:
            return trovik::theme::readableGreen();
        case Tone::warning:
            return trovik::theme::readablePeach();
        case Tone::none:
        case Tone::hint:
            break;
    }
    return trovik::theme::readableSubtext1();
}

Choice choose (const Inputs& inputs)
{
    if (timedMessageRunning (inputs.statusExpiryMs, inputs.nowMs))
        return {Rule::timedMessage, {}, Tone::none};
    // Unsigned subtraction gives the elapsed time even across a wrap; at exactly 2500 ms this rule
    // no longer applies.
    if (inputs.lastOutsideChangeMs != 0 && inputs.nowMs - inputs.lastOutsideChangeMs < outsideChangeMs)
        return {Rule::outsideChange, outsideChangeText, Tone::success};
    if (inputs.hoverText.isNotEmpty())
        return {Rule::hover, inputs.hoverText, Tone::hint};
    if (inputs.stripText.isNotEmpty())
        return {Rule::sectionStripHover, inputs.stripText, Tone::hint};
    if (inputs.rowText.isNotEmpty())
        return {Rule::songRowHover, inputs.rowText, Tone::hint};
    if (inputs.editPending)
        return {Rule::pendingEdit, pendingEditText, Tone::warning};
    return {};
}
} // namespace StatusLine
