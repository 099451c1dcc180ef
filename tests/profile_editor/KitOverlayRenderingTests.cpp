#include "editor/EditorTimerTestAccess.h"
#include "profile_editor/KitOverlayTestAccess.h"
#include "support/ReturningUser.h"
#include "trovik/ui/SettingsStore.h"

#include <gtest/gtest.h>

/** Renders the kit overlay inside the window into PNGs for a person to look at, when
    VEXLA_KIT_PNG_DIR names a folder: the kit list, and editing with the audition keyboard,
    plain and with a status line under the sound list. */
TEST (KitOverlayRendering, WritesEachModeInTheDefaultAndALightTheme)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_KIT_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_KIT_PNG_DIR to render";

    using Access = KitOverlayTestAccess;
    for (const auto* mode : {"dark", "light"})
    {
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        VexlaAudioProcessor processor;
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        editor.setSize (960, 518);
        const auto render = [&] (const juce::String& name)
        {
            const auto file = juce::File (folder).getChildFile ("kit-" + name + "-" + mode + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), out);
        };

        auto& overlay = EditorTimerTestAccess::kitOverlay (editor);
        overlay.showBrowser();
        editor.resized(); // a visible overlay is laid out over the window
        render ("browsing");

        Access::loadOrEditSelectedKit (overlay, true);
        render ("editing");

        Access::selectRow (overlay, 2);
        Access::row (overlay, 2).noteEditor.setText ("40", juce::dontSendNotification);
        Access::refreshControls (overlay);
        Access::stepKitHistory (overlay, -1);
        render ("editing-status");
    }
}
