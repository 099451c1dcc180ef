#pragma once

#include <JuceHeader.h>

#include <array>
#include <vector>

/** Where the kit overlay's controls sit: pure functions of the overlay's size, mode and counts,
    in the overlay's logical pixels. */
namespace KitOverlayLayout
{
constexpr int cardWidth = 800;
constexpr int browsingCardHeight = 420;
constexpr int editingCardHeight = 506;
constexpr int rowCount = 6;
constexpr int soundCardHeight = 36;
constexpr int soundCardPitch = 40;
constexpr int addSoundRowHeight = 48;
constexpr int keyboardWhiteKeys = 21;

/** The centred card; mode 1 browsing, 0 editing. */
juce::Rectangle<int> cardBounds (int width, int height, int mode);

/** What the layout depends on besides the size. */
struct Inputs
{
    int width = 0;
    int height = 0;
    int mode = 0;
    bool statusVisible = false;
    bool addPromptVisible = false;
};

/** Every control's place. Browsing fills the header's browsing buttons, the browser and the
    status line; editing fills the rest (the controls of the other mode keep their bounds). */
struct Layout
{
    juce::Rectangle<int> card, closeButton, titleLabel, saveButton, statusLabel;
    // Browsing
    juce::Rectangle<int> deleteButton, loadButton, editButton, newKitButton, browser;
    // Editing
    juce::Rectangle<int> undoButton, redoButton, namePanel, nameEditor, octaveUpButton, octaveDownButton, auditionKeyboard;
    juce::Rectangle<int> rowPanel, soundPanel, addPromptLabel, recordProgressLabel, channelBox, channelLabel, variantsLabel, soundViewport;
    juce::Rectangle<int> instrumentsLabel;
    std::array<juce::Rectangle<int>, rowCount> rows, rowSelectButtons, rowAuditionButtons;
};

Layout compute (const Inputs& inputs);

/** The row panel's caption and rows inside the panel. */
void layOutRowPanel (juce::Rectangle<int> panel, Layout& layout);

/** The parts of a sound card, relative to the card. */
struct SoundCardParts
{
    juce::Rectangle<int> removeButton, recordButton, playButton, defaultButton, noteChip, name;
};

SoundCardParts soundCardParts (int cardWidth);

/** The sound list's width inside a viewport of this width. */
int soundListWidth (int viewportWidth);

/** The notes of an instrument row inside its select button. */
struct RowChips
{
    juce::Rectangle<int> countLabel;
    std::vector<std::pair<int, juce::Rectangle<int>>> shown; ///< note and its chip's bounds
    std::vector<int> hidden;                                 ///< the notes left out, in order
    juce::Rectangle<int> overflowChip;                       ///< meaningful when notes are hidden
};

/** Fits the row's notes into a select button of this width; the current note always shows when
    it is one of the notes. */
RowChips fitRowChips (int buttonWidth, const std::vector<int>& notes, int currentNote);
} // namespace KitOverlayLayout
