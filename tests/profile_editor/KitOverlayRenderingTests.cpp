#include "editor/EditorTimerTestAccess.h"
#include "profile_editor/KitOverlayTestAccess.h"
#include "profile_editor/KitSoundsTestAccess.h"
#include "support/ReturningUser.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
void writeSnapshot (juce::Component& window, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out);
}
} // namespace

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
        { writeSnapshot (editor, juce::File (folder).getChildFile ("kit-" + name + "-" + mode + ".png")); };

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

/** The same, once: the editing kit window switched from the dark to the light theme while open,
    with a sound's name field open and emptied, so that its background and hint show. */
TEST (KitOverlayRendering, WritesTheEditingWindowAfterADarkToLightSwitch)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_KIT_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_KIT_PNG_DIR to render";

    namespace theme = trovik::theme;
    trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", "dark");
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    editor.setSize (960, 518);
    auto& overlay = EditorTimerTestAccess::kitOverlay (editor);
    overlay.showBrowser();
    editor.resized();
    KitOverlayTestAccess::loadOrEditSelectedKit (overlay, true);
    KitSoundsTestAccess::startSoundRename (overlay, 0);
    KitSoundsTestAccess::cards (overlay)[0]->soundNameEditor.setText ({}, false);

    theme::applySelection ({theme::getState().selection.family, 1}, true);
    writeSnapshot (editor, juce::File (folder).getChildFile ("kit-editing-renaming-dark-to-light.png"));
    theme::applySelection ({0, 0}, true);
}
