#pragma once

#include "engine/PatternData.h"
#include "engine/SongModel.h"

#include <JuceHeader.h>

#include <optional>
#include <vector>

/** The status-line hints for the editor's controls and for the items of the section strip and
    the song row. Pure functions of what is hovered and the state they describe. */
namespace EditorHoverHints
{
/** The controls that explain themselves on the status line. */
enum class Control
{
    help,
    projects,
    json,
    patternsLabel,
    write,
    revert,
    autoAdvance,
    exportToggle,
    octaveUp,
    octaveDown,
    kit,
    presetHistory,
    reset,
    fill,
    drumGrid,
    humanize,
    drift,
    chaos,
    speed,
    mute
};

/** The state some hints depend on. */
struct Context
{
    bool updateAvailable = false;
    bool showIndividualExports = false;
    bool fillActive = false;
    bool hasActiveRows = false;
    juce::String gridTooltip;
    int muteRow = -1;
    /** The row's mute parameter value; none when the parameter is missing. */
    std::optional<float> muteValue;
};

juce::String textFor (Control control, const Context& context);

/** Hovered item of the section strip: a section index, overflowItem or addItem. */
constexpr int overflowItem = -3;
constexpr int addItem = -2;

juce::String sectionStripHoverText (int hoveredItem, const std::vector<SongMode::Section>& sections);

/** Hovered item of the song row: a chip index, or the chip count for the "+" slot. */
juce::String songRowHoverText (int hoveredItem, const std::vector<Vexla::PatternData>& chips);
} // namespace EditorHoverHints
