#pragma once

#include <JuceHeader.h>

#include <array>
#include <optional>

/** What the editor's layout depends on besides its fixed logical size. */
struct EditorLayoutInputs
{
    /** The zoom control's current factor; none when there is no zoom control. */
    std::optional<float> zoomFactor;

    /** The brand title's preferred width at a height of 30. */
    int titleWidth = 0;

    bool hasHelpButton = true;
    bool hasJsonButton = true;
    bool hasIndividualExportToggle = true;

    /** Number of patterns in the song row's chain. */
    int chainLength = 0;

    /** Text widths, in the theme button's font, of the display menu and the theme button when
        the display menu sits in the status bar; none when there is no display menu. */
    std::optional<float> displayMenuTextWidth;
    float themeButtonTextWidth = 0.0f;
};

/** Name, value label and knob of one of the footer's four knobs. */
struct KnobCells
{
    juce::Rectangle<int> name, value, knob;
};

/** Every rectangle of the editor in logical units (960 x 518), computed from its inputs alone. The
    editor applies it to the children that exist and paints its panels from the areas. */
struct EditorLayout
{
    static constexpr int logicalWidth = 960;
    static constexpr int logicalHeight = 518;
    static constexpr int resizeCornerSize = 18;
    /** The header's height, which the brand title's preferred width is measured for. */
    static constexpr int titleHeight = 30;
    /** Height of the display menu and theme button in the status bar; their font is the one
        their look-and-feel gives a button of this height. */
    static constexpr int statusControlHeight = 24;
    static constexpr int rowCount = 6;
    static constexpr int songChipWidth = 128;
    enum KnobColumn
    {
        speedKnob,
        humanizeKnob,
        driftKnob,
        chaosKnob,
        knobCount
    };

    explicit EditorLayout (const EditorLayoutInputs& inputs);

    /** Offset of row boundary k (0 to 6) below the grid's top for a grid of this height, rounded
        half away from zero; the row lines use the same boundaries. */
    static int rowBoundary (int gridHeight, int k);

    /** Width of the song row for a chain of this many patterns: the viewport's width, grown in
        whole chips once the chips and the add button no longer fit. */
    static int songRowWidth (int chainLength);

    int contentTop = 0, contentBottom = 0;

    juce::Rectangle<int> brandTitle, helpButton, jsonButton, projectsButton;
    juce::Rectangle<int> headerSeparatorArea;

    juce::Rectangle<int> controlPanelArea;
    juce::Rectangle<int> sectionsLabel, autoAdvanceButton, writeButton, sectionStrip;
    juce::Rectangle<int> patternsLabel, revertButton, songRowViewport;
    int songRowWidthInViewport = 0;
    static constexpr int songRowHeight = 30;

    juce::Rectangle<int> leftFooterArea, rightFooterArea, statusBarArea, statusTextArea;
    juce::Rectangle<int> displayMenu, themeButton;
    juce::Rectangle<int> individualExportToggle, allRowsExportButton, kitButton;
    std::array<KnobCells, knobCount> knobs;

    juce::Rectangle<int> rowsPanelArea, drumGrid;
    std::array<juce::Rectangle<int>, rowCount> instrumentRows, rowExportButtons, muteButtons;

    /** What each visible overlay covers: the whole logical area. */
    juce::Rectangle<int> overlayArea{0, 0, logicalWidth, logicalHeight};

private:
    void layOutHeader (const EditorLayoutInputs&, int headerHeight);
    void layOutControlPanel (int y, int panelHeight, int chainLength);
    void layOutStatusBar (const EditorLayoutInputs&);
    void layOutRightFooter (bool hasExportToggle);
    void layOutLeftFooter();
    void layOutRows (int rowsTop, int gridAreaHeight);
};
