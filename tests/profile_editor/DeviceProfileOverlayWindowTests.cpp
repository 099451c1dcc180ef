#include "profile_editor/KitOverlayTestAccess.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

using Access = KitOverlayTestAccess;

class DeviceProfileOverlayWindow : public vexla::test::WindowTest
{
};

TEST_F (DeviceProfileOverlayWindow, TipsOnlyForUndoRedoAndSaveWhileEditing)
{
    DeviceProfileOverlay::Callbacks callbacks;
    callbacks.listProfiles = []
    { return std::vector<DeviceProfiles::DeviceProfile>(); };
    callbacks.activeProfileId = []
    { return juce::String ("gm_standard"); };
    DeviceProfileOverlay overlay (std::move (callbacks));
    juce::Component window; // the editor's stand-in
    window.setBounds (100, 100, 960, 518);
    window.addChildComponent (overlay);
    overlay.setBounds (0, 0, 960, 518);
    overlay.setVisible (true);
    // The window manager may report the mapping late under load; the tips need only a showing overlay.
    show (window);
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&overlay]
                                                   { return overlay.isShowing(); },
                                                   10000));
    // JUCE gives tips only to the foreground process.
    window.toFront (true);
    vexla::test::runMessageLoopUntil ([]
                                      { return juce::Process::isForegroundProcess(); },
                                      3000);

    auto& tips = Access::tooltipWindow (overlay);
    auto& undo = Access::undoButton (overlay);
    auto& redo = Access::redoButton (overlay);
    auto& save = Access::saveButton (overlay);
    for (auto* allowed : std::initializer_list<juce::Component*>{&undo, &redo, &save})
    {
        EXPECT_TRUE (overlay.showsTooltipFor (*allowed));
        EXPECT_EQ (tips.getTipFor (*allowed), tips.juce::TooltipWindow::getTipFor (*allowed));
    }
    if (juce::Process::isForegroundProcess())
    {
        // The control refresh replaces the tips given at construction.
        EXPECT_EQ (tips.getTipFor (undo), "Nothing to undo");
        EXPECT_EQ (tips.getTipFor (redo), "Nothing to redo");
        // Nothing was loaded: the fields differ from the empty baseline of a default (included) kit.
        EXPECT_EQ (tips.getTipFor (save), "Save as new kit");
    }
    EXPECT_EQ (tips.getTipFor (Access::octaveUpButton (overlay)), "");
    EXPECT_EQ (tips.getTipFor (Access::nameEditor (overlay)), "");

    overlay.setMode (1);
    EXPECT_EQ (tips.getTipFor (undo), "");
    EXPECT_EQ (tips.getTipFor (save), "");
    EXPECT_FALSE (overlay.showsTooltipFor (save));
    EXPECT_EQ (tips.getTipFor (Access::newKitButton (overlay)), "");

    overlay.setMode (0);
    overlay.setVisible (false);
    EXPECT_FALSE (overlay.showsTooltipFor (undo)) << "not while the overlay does not show";
    EXPECT_EQ (tips.getTipFor (undo), "");
}
