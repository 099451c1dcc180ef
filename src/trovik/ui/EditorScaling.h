#pragma once

#include "trovik/ui/EditorScalingConfig.h"
#include "trovik/ui/FocusRingButton.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/SettingsStore.h"

#include <JuceHeader.h>

namespace trovik
{
/** The editor's UI zoom: sets the editor's size and its resize corner's limits from a zoom factor,
    offers the zoom steps in a menu, fits a first zoom to the screen when none is stored, and
    writes the zoom to the settings file ("ui"/"scale") a quarter of a second after the last change
    and once more when it is destroyed. Message thread only. */
class EditorScaling : public FocusRingButton,
                      private juce::Timer
{
public:
    /** Look and feel of the zoom menu: the popup colours and font of the button's own look and
        feel, copied in before each menu opens. */
    class MenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getPopupMenuFont() override { return menuFont; }

        juce::Font menuFont{14.0f};
    };

    EditorScaling (juce::Component& editor, juce::ComponentBoundsConstrainer& constrainer,
                   const juce::String& settingsFolder, EditorScalingConfig config);
    ~EditorScaling() override;

    /** The start-up step, once the editor's children and resize corner exist: fixes the aspect
        ratio, applies the stored zoom or a fitted first one (which is not written), starts the
        save timer. */
    void initialise();

    /** Sanitises and applies a zoom; the editor's resulting pixel width decides the final zoom. */
    void setScale (double requestedScale);

    /** Room for the editor on the display that holds it (or the mouse): user area less 32 x 72;
        (0, 0) without display information. */
    juce::Point<int> getAvailableDisplaySize() const;

    /** Called first in the editor's resized(): follows a drag of the resize corner. */
    void editorResized();

    void showMenu();
    void addZoomItems (juce::PopupMenu& menu) const;
    void applyMenuResult (int itemId);
    void savePendingChange();

    double getScale() const { return scale; }
    int getLogicalWidth() const { return logicalWidth; }
    int getLogicalHeight() const { return logicalHeight; }
    bool isScaleStored() const { return scaleStored; }
    bool hasPendingChange() const { return dirty; }
    bool isMenuOpen() const { return menus.isOpen(); }

private:
    void timerCallback() override;
    void applyConstrainerLimits();

    MenuLookAndFeel menuLookAndFeel;
    PopupMenuGuard menus;
    juce::Component& editor;
    juce::ComponentBoundsConstrainer& constrainer;
    SettingsStore settings;
    EditorScalingConfig config;
    int logicalWidth = 0;
    int logicalHeight = 0;
    double scale = 1.0;
    bool initialised = false;
    bool updating = false;
    bool dirty = false;
    bool scaleStored = false;
    juce::uint32 lastChangeMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorScaling)
};
} // namespace trovik
