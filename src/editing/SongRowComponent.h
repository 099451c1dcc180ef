#pragma once

#include "editing/RepeatCountButton.h"
#include "engine/PatternData.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/RoundedShapes.h"

#include <JuceHeader.h>

#include <vector>

/** The chips of the current section's chain, shown in the song-row viewport: click to select,
    drag to reorder or onto the section strip, "+" to add, right click for the chip and chain
    menus. The row edits its own copy of the chain (reorder, Copy, Delete, repeat count) and
    announces every such edit; the editor writes the chain into the song. */
class SongRowComponent : public juce::Component,
                         public juce::TooltipClient,
                         public juce::Timer
{
public:
    SongRowComponent();
    ~SongRowComponent() override;

    std::function<void (int chip)> onChipChosen;
    std::function<void()> onBeforeChainEdit;
    std::function<void()> onChainEdited;
    std::function<void()> onAddPattern;
    std::function<void (int chip, juce::Point<int> screenPosition)> onChipDragMove;
    std::function<bool (int chip, juce::Point<int> screenPosition)> onChipDropOutside;
    std::function<void()> onChipDragEnd;
    std::function<void (int chip)> onRenameChip;
    std::function<void (int chip)> onSaveChipAsUserPattern;
    std::function<void (int chip)> onReplaceChip;
    std::function<void()> onDeleteAll;
    /** Asked as a chip menu opens: a check, run when it is answered, that the chip is still the
        one the menu was opened for (false: the answer does nothing). */
    std::function<std::function<bool()> (int chip)> onChipQuestion;

    /** Shows a new chain: drops any press or drag and a selection or playing chip it no longer has. */
    void setChain (std::vector<Vexla::PatternData> newChain);
    const std::vector<Vexla::PatternData>& getChain() const noexcept { return chain; }
    /** Number of patterns in the shown chain, which decides the row's width. */
    int getChainLength() const noexcept { return (int)chain.size(); }

    /** Marks the chips that differ from the pending-edit baseline (ascending indices). */
    void setEditedChips (std::vector<int> chips);
    const std::vector<int>& getEditedChips() const noexcept { return editedChips; }

    /** Playback progress 0..1 on a chip; chip -1 clears it. Repaints only what changed. */
    void setPlaybackProgress (int chip, float progress);
    int getPlayingChip() const noexcept { return playingChip; }
    float getPlayingProgress() const noexcept { return playingProgress; }

    /** Selects a chip (-1 none) and scrolls it into view. */
    void setSelectedChip (int chip);
    int getSelectedChip() const noexcept { return selectedChip; }

    /** A chip index, the chip count for the add slot, -1 nothing, -99 outside; setting it repaints
        when it changes. */
    int getHoverIndex() const noexcept { return hoverIndex; }
    void setHoverIndex (int index);

    /** Set by the chip drag while the dragged chip is over the section strip: the row then stops
        drawing its floating copy. */
    void setDragOverSectionStrip (bool over);
    bool isDragging() const noexcept { return dragging; }

    int getLastScrollX() const noexcept { return lastScrollX; }

    /** One repeat button per chain entry, up to date; sizes the row to its viewport. */
    void syncRepeatButtons();
    RepeatCountButton* getRepeatButton (int chip) const { return repeatButtons[chip]; }

    void showChipMenu (int chip);
    void showChainMenu (juce::Point<int> position);
    juce::PopupMenu buildChipMenu() const;
    /** What the chip menu's result does; holds the row weakly. */
    static std::function<void (int)> makeChipMenuHandler (SongRowComponent& row, int chip);
    /** What the chain menu's result does; holds the row weakly. */
    static std::function<void (int)> makeChainMenuHandler (SongRowComponent& row);

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void timerCallback() override;

private:
    struct ChipLook
    {
        float opacity = 1.0f;
        bool playing = false;
        bool selected = false;
        bool edited = false;
        bool hovered = false;
    };

    bool isChip (int index) const noexcept { return index >= 0 && index < getChainLength(); }
    int chipIndexAt (juce::Point<int> point) const;
    juce::Viewport* enclosingViewport() const;
    void resetDrag();
    void scrollViewTo (juce::Viewport& viewport, int x);
    void repaintColumns (juce::Range<int> columns);
    void moveChip (int from, int to);
    void copyChip (int chip);
    void deleteChip (int chip);
    void setRepeatCount (int chip, int count);
    void paintChip (juce::Graphics&, int chip, juce::Rectangle<float> area, const ChipLook& look) const;
    void paintAddSlot (juce::Graphics&) const;

    int lastScrollX = 0;
    std::vector<Vexla::PatternData> chain;
    int playingChip = -1;
    float playingProgress = 0.0f;
    int selectedChip = -1;
    std::vector<int> editedChips;
    int hoverIndex = -99;
    int dragSourceChip = -1;
    int dropSlot = -1;
    bool dragging = false;
    bool dragOverSectionStrip = false;
    juce::Point<float> dragPosition;
    trovik::theme::RoundedShapes<juce::LookAndFeel_V4> menuLookAndFeel;
    trovik::PopupMenuGuard menus;
    juce::OwnedArray<RepeatCountButton> repeatButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongRowComponent)
};
