#pragma once

#include "trovik/ui/EditorScaling.h"
#include "trovik/ui/FocusRingButton.h"
#include "trovik/ui/OpenGLRendering.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/ThemeButton.h"
#include "trovik/ui/ThemeListener.h"
#include "trovik/ui/ThemeMenuLookAndFeel.h"

#include <JuceHeader.h>

namespace trovik
{
class ThemeMenu;

/** The header's "Display" button: a popup of the zoom steps under "UI size" and the "OpenGL
    rendering" switch. It owns the header's "Theme" button and, once attached to the header, stands
    in for the zoom button, the OpenGL button and the theme menu, which stay hidden. Message thread
    only. */
class DisplayMenu : public FocusRingButton,
                    public theme::Listener
{
public:
    /** The OpenGL item's id; the zoom items keep their own ids (1075 to 1200). */
    static constexpr int openGLItemId = 2001;

    /** Without an OpenGL switch (null) the menu has no OpenGL item. */
    DisplayMenu (EditorScaling& scaling, ThemeMenu& themeMenu, OpenGLRendering* openGL);
    ~DisplayMenu() override;

    void showMenu();

    /** The menu showMenu opens: "UI size", the zoom steps, and the OpenGL item when there is a switch. */
    juce::PopupMenu buildMenu() const;

    /** What picking an item does: 2001 toggles OpenGL and stores the choice, a zoom id zooms. */
    void applyMenuResult (int itemId);

    /** Takes the flat header style, hides the controls this menu stands in for and puts the theme
        button beside this one (once). Called by each layout of the header. */
    void attachToHeader();

    ThemeButton& getThemeButton() { return themeButton; }
    bool isMenuOpen() const { return menus.isOpen(); }
    bool isInHeader() const { return headerMode; }

    void themeChanged() override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    EditorScaling& scaling;
    ThemeMenu& themeMenu;
    OpenGLRendering* openGL = nullptr;
    ThemeMenuLookAndFeel menuLookAndFeel;
    PopupMenuGuard menus;
    ThemeButton themeButton;
    bool headerMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayMenu)
};
} // namespace trovik
