/*
 * Turns what the pointer is over into a hint text. textFor() covers the fixed controls, with most
 * texts constant and a few chosen from the state in the Context, while the two other functions
 * cover the section strip and the song row, where the hint depends on an item index. Nothing is
 * stored between calls, and an index or control with no hint gives an empty string.
 */
#include "editor/EditorHoverHints.h"

#include "editing/GridHintText.h"
#include "engine/SongTimeline.h"

namespace EditorHoverHints
{
namespace
{
// Indexed by muteRow, so the order must match the row numbers the caller uses. The range check
// takes its limit from this array.
const char* const muteRowNames[] = {"Kick", "Snare", "Drum 1", "Drum 2", "Closed Hat", "Open Hat"};

juce::String muteText (const Context& context)
{
    if (context.muteRow < 0 || context.muteRow >= (int)std::size (muteRowNames))
        return {};

    // A missing value counts as not muted, and so does exactly 0.5.
    const auto muted = context.muteValue.has_value() && *context.muteValue > 0.5f;
    return juce::String (muteRowNames[context.muteRow]) + (muted ? " [MUTED]" : " - click to mute");
}

juce::String fillText (const Context& context)
{
    // An active fill is tested first, so the way back is offered even when no row is active.
    if (context.fillActive)
        return "Fill active - click to return to the base groove";
    if (context.hasActiveRows)
        return "Create a fill variation from the current pattern";
    return "Fill needs an active pattern row";
}

juce::String gridText (const Context& context)
{
    // A tooltip supplied by the grid takes precedence over the general summary of gestures.
    if (context.gridTooltip.isNotEmpty())
        return context.gridTooltip;

    return GridHintText::gestureSummary();
}

juce::String plural (int count, const char* word)
{
    // Only adds an "s", so it suits words with a regular plural: 1 gives "1 bar", while 0 and 3
    // give "0 bars" and "3 bars".
    return juce::String (count) + " " + word + (count == 1 ? "" : "s");
}
} // namespace

juce::String textFor (Control control, const Context& context)
{
    // There is no default case; a control added without a case of its own ends at the empty text
    // below.
    switch (control)
    {
        case Control::help:
            return context.updateAvailable ? "Update available - open Help & Privacy" : "Open Help & Privacy dialog";
        case Control::projects:
            return "Save, load, or delete local projects";
        case Control::json:
            return "Import or export project and pattern JSON";
        case Control::patternsLabel:
            return "Patterns form this section's chain: played left to right, including each pattern's repeats";
        case Control::write:
            return "Write the edited section";
        case Control::revert:
            return "Revert the section changes";
        case Control::autoAdvance:
            return "Auto-Advance: Follow the DAW playhead through Sections; the last returns to the first";
        case Control::exportToggle:
            return context.showIndividualExports ? "Hide individual voice exports" : "Show individual voice exports";
        case Control::octaveUp:
            return "Shift all MIDI notes up one octave";
        case Control::octaveDown:
            return "Shift all MIDI notes down one octave";
        case Control::kit:
            return "Browse MIDI kits, then choose Load kit or Edit kit";
        case Control::presetHistory:
            return "Show last 10 recently used presets";
        case Control::reset:
            return "Reset pattern to original preset (undo all step edits)";
        case Control::fill:
            return fillText (context);
        case Control::drumGrid:
            return gridText (context);
        case Control::humanize:
            return "Humanize: Push/pull notes off grid to create static mechanical swing";
        case Control::drift:
            return "Analogue Drift: Brownian modulation of timing and velocity across loop iterations";
        case Control::chaos:
            return "Realtime Chaos: probability of dropping hits and rolling calm notes across loop iterations";
        case Control::speed:
            return "Section Speed: step divisions from 1/8 (slow) to 1/32 (fast)";
        case Control::mute:
            return muteText (context);
    }
    return {};
}

juce::String sectionStripHoverText (int hoveredItem, const std::vector<SongMode::Section>& sections)
{
    // The two special items are tested before the value is treated as an index into the sections.
    if (hoveredItem == overflowItem)
        return "More sections";
    if (hoveredItem == addItem)
        return "Add section";
    if (hoveredItem < 0 || hoveredItem >= (int)sections.size())
        return {};

    const auto& section = sections[(size_t)hoveredItem];
    const auto bars = SongTiming::barCount (section);
    // A section named Intro with 4 bars and one pattern reads "Section: Intro | 4 bars | 1
    // pattern".
    return "Section: " + section.name + " | " + plural (bars, "bar") + " | " + plural ((int)section.sequence.size(), "pattern");
}

juce::String songRowHoverText (int hoveredItem, const std::vector<Vexla::PatternData>& chips)
{
    const auto chipCount = (int)chips.size();
    // The item just past the last chip is the add slot: with 3 chips, 0 to 2 are chips, 3 adds a
    // pattern and 4 has no hint.
    if (hoveredItem == chipCount)
        return "Add a pattern to this section's chain";
    if (hoveredItem < 0 || hoveredItem > chipCount)
        return {};

    const auto& pattern = chips[(size_t)hoveredItem];
    // The name is held as UTF-8 bytes; juce::String's plain constructor expects ASCII, so accented
    // names need this conversion.
    const auto name = juce::String::fromUTF8 (pattern.name.c_str());
    // Without a section the name stands alone, with no leading dash.
    if (pattern.section.empty())
        return name;
    return juce::String::fromUTF8 (pattern.section.c_str()) + " - " + name;
}
} // namespace EditorHoverHints
