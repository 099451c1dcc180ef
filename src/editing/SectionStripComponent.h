#pragma once

#include "editing/SectionStripGeometry.h"
#include "engine/SongModel.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/RoundedShapes.h"

#include <JuceHeader.h>

/** The section tabs above the song row: one tab per section, a "+" button that adds one and, when
    not every tab fits, an overflow button listing the hidden sections. Every gesture is handed to
    the editor through a callback; the strip changes nothing itself and shows the copy of the song
    the editor last gave it. */
class SectionStripComponent : public juce::Component,
                              public juce::TooltipClient
{
public:
    using TabLayout = SectionStripGeometry::TabLayout;
    using DropTarget = SectionStripGeometry::DropTarget;

    SectionStripComponent();
    ~SectionStripComponent() override;

    std::function<void (int section, int repeats)> onRepeatCountChosen;
    std::function<void (int section)> onSectionChosen;
    std::function<void (int from, int insertIndex)> onSectionMoved;
    std::function<void()> onAddSection;
    std::function<void (int section)> onRenameSection;
    std::function<void (int section)> onDuplicateSection;
    std::function<void (int section)> onClearSection;
    std::function<void (int section)> onDeleteSection;
    /** Asked as a section menu opens: a check, run when it is answered, that the section is still
        the one the menu was opened for (false: the answer does nothing). */
    std::function<std::function<bool()> (int section)> onSectionQuestion;

    /** Replaces the strip's copy of the song and drops any press, drag and hover. */
    void setProject (const SongMode::SectionedProject& project);
    const SongMode::SectionedProject& getProject() const noexcept { return project; }
    int getSectionCount() const noexcept { return (int)project.sections.size(); }
    /** The active section clamped to the sections; -1 without sections. */
    int currentSection() const noexcept;

    /** The playing section (-1 none) and its position as a fraction 0..1; repaints only the part
        of a tab the change touches. */
    void setPlaybackProgress (int section, float progress);
    int getPlayingSection() const noexcept { return playingSection; }
    float getPlayingProgress() const noexcept { return playingProgress; }
    /** Repaints the band of the section's tab between two progress fractions. */
    void repaintProgress (int section, float from, float to);

    TabLayout computeLayout() const;
    int hitCodeAt (juce::Point<int> point) const;
    DropTarget dropTargetAt (juce::Point<int> point) const;
    std::vector<int> hiddenSectionIndices (const TabLayout& layout) const;

    /** Where a pattern chip dragged from the song row would land; repaints when it changes. */
    void setExternalDrop (DropTarget target);
    DropTarget getExternalDrop() const noexcept { return externalDrop; }

    /** The hit code under the mouse; setting it repaints when it changes. */
    int getHoverCode() const noexcept { return hoverCode; }
    void setHoverCode (int code);

    void showOverflowMenu();
    void showSectionMenu (int section);

    /** The section menu's items for a section. */
    juce::PopupMenu buildSectionMenu (int section) const;
    /** What the overflow menu's result does; holds the strip weakly. */
    static std::function<void (int)> makeOverflowMenuHandler (SectionStripComponent& strip, std::vector<int> hidden);
    /** What the section menu's result does; holds the strip weakly. */
    static std::function<void (int)> makeSectionMenuHandler (SectionStripComponent& strip, int section, int repeatCount);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    struct TabLook
    {
        bool current = false;
        bool playing = false;
        bool highlighted = false;
        float opacity = 1.0f;
    };

    bool isSection (int index) const noexcept { return index >= 0 && index < getSectionCount(); }
    juce::Rectangle<int> tabScreenArea (const TabLayout& layout, int section) const;
    void resetPressAndDrag();
    void paintTab (juce::Graphics&, int section, juce::Rectangle<float> area, const TabLook& look) const;
    void paintButton (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, bool highlighted) const;
    void paintInsertionMarker (juce::Graphics&, const TabLayout& layout) const;

    SongMode::SectionedProject project;
    int hoverCode = SectionStripGeometry::noHit;
    int playingSection = -1;
    float playingProgress = 0.0f;
    int pressedSection = -1;
    int dropIndex = -1;
    bool dragging = false;
    juce::Point<float> dragPosition;
    DropTarget externalDrop;
    trovik::theme::RoundedShapes<juce::LookAndFeel_V4> menuLookAndFeel;
    trovik::PopupMenuGuard menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionStripComponent)
};
