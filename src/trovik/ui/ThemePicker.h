#pragma once

#include "trovik/ui/ThemePickerLayout.h"
#include "trovik/ui/ThemeSharingTargets.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>

#include <functional>
#include <vector>

namespace trovik
{
class ThemeMenu;

/** The "Theme" button's popup: the ten families and three modes side by side. A
   click or an arrow key previews a selection in the running process without
   saving it; Apply saves it, Cancel (or Escape) puts back the one from before.
   With the share toggle on, each preview is also written into the maker's other
   plug-ins' settings, and Cancel restores theirs.

    While a picker exists the process's picker preview count is above 0, so no
   window re-reads the saved selection. A picker destroyed before it finished
   reverts its preview. */
class ThemePicker : public juce::Component, public theme::Listener
{
public:
    ThemePicker (ThemeMenu& menu, std::vector<ThemeSharingTarget> targets);
    ~ThemePicker() override;

    /** Called once, with true when applied and false when cancelled. */
    std::function<void (bool applied)> onFinished;

    void showPreview();
    void applyAndClose();
    void cancelAndClose();
    void pushPreviewToTargets();
    void restoreTargets();
    void applyColours();

    ThemePickerCell cellAt (juce::Point<int> point) const;
    ThemePickerLayout getLayout() const;

    static int familyColumnWidth (int rowHeight);
    static int modeColumnWidth (int rowHeight);
    static juce::Font rowFont (int rowHeight);

    void paintRow (juce::Graphics& g, juce::Rectangle<int> area,
                   const juce::String& text, bool selected, bool hovered,
                   const theme::Palette* swatch) const;

    void setRowHeight (int newRowHeight);
    int getRowHeight() const noexcept { return rowHeight; }
    bool isFinished() const noexcept { return finished; }
    bool hasShareToggle() const noexcept { return !targets.empty(); }
    theme::Selection getPreviewSelection() const noexcept
    {
        return previewSelection;
    }
    ThemePickerCell getHoveredCell() const noexcept
    {
        return {hoverInModeColumn, hoverIndex};
    }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void themeChanged() override;

private:
    SettingsStore storeOf (const ThemeSharingTarget& target) const;
    void saveToTargets (const std::vector<theme::Selection>& selections) const;
    bool previewsDark() const;
    void finish (bool applied);
    void previewCell (ThemePickerCell cell);

    ThemeMenu& themeMenu;
    std::vector<ThemeSharingTarget> targets;
    std::vector<theme::Selection> savedTargetSelections;
    theme::Selection pushedSelection;
    bool pushed = false;
    theme::Selection initialSelection;
    theme::Selection previewSelection;
    juce::TextButton cancelButton{"Cancel"};
    juce::TextButton applyButton{"Apply"};
    juce::ToggleButton shareToggle;
    bool hoverInModeColumn = true;
    int hoverIndex = -1;
    int rowHeight = 24;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemePicker)
};
} // namespace trovik
