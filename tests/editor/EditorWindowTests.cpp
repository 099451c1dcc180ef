/*
 * Opens the plug-in window for real and checks how it starts and how it closes. The session tests
 * run it in a child process with a screen of its own, which prints size and OpenGL state as a line
 * of text, and compare that text before and after a setting is stored. The closing tests open the
 * window in this process, bring up a picker or a menu, and destroy the editor while that is still
 * open. They then check that no modal component or callback outlives the window.
 */
#include "editor/EditorCallbacksTestAccess.h"
#include "editor/EditorTimerTestAccess.h"
#include "editor/ProcessorSelection.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "profile_editor/KitOverlayTestAccess.h"
#include "support/ChildProcessEntry.h"
#include "support/ComponentSearch.h"
#include "support/GuiSession.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/files/StandardErrorCapture.h"
#include "trovik/ui/ThemePicker.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using vexla::test::findChildOfType;

// Asks JUCE which context is attached at this moment, so the answer reflects how the component is
// being painted and not what the settings say.
bool openGLIsAttached (juce::Component& editor)
{
    return juce::OpenGLContext::getContextAttachedTo (editor) != nullptr;
}

// The plug-in's own editor as a host opens it, shown in a session of its own; it reports its size
// and whether OpenGL paints it.
VEXLA_CHILD_ENTRY (openPluginWindow, [] (const juce::StringArray&)
                   {
    VexlaAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // A result of 2 sets a window that could not be shown apart from the 0 of a normal run, and no
    // "window" line is printed then.
    if (! vexla::test::showOnDesktop (*editor))
        return 2;
    std::cout << "window " << editor->getWidth() << " x " << editor->getHeight()
              << " opengl " << (openGLIsAttached (*editor) ? "on" : "off") << std::endl;
    return 0; });

// Returns all that the child printed, followed by its exit code, for example a line "window 960 x
// 518 opengl on" and then "exit 0". Reading the output blocks until the child has ended, so the
// exit code is asked for after that. A child that did not start gives a text that fails the checks
// and explains itself in their messages.
juce::String openInSession (const vexla::test::GuiSessionOptions& options)
{
    auto child = vexla::test::startChildInGuiSession ("openPluginWindow", {}, options);
    if (child == nullptr)
        return "(not started)";
    const auto output = child->readAllProcessOutput();
    return output + "exit " + juce::String (child->getExitCode());
}

vexla::test::GuiSessionOptions laptopScreen()
{
    vexla::test::GuiSessionOptions options;
    options.screenWidth = 1280;
    options.screenHeight = 800;
    return options;
}

// Names the store that the child's editor reads too, which is how a value set by the test reaches
// the next window.
trovik::SettingsStore settings()
{
    return trovik::SettingsStore ("TROVIK/Vexla");
}

TEST (EditorSession, TheFirstWindowFitsTheScreenAndAStoredZoomIsKept)
{
    const auto first = openInSession (laptopScreen());
    // This run has to come before the scale is stored, since it shows the size chosen with no
    // setting at all.
    EXPECT_TRUE (first.contains ("window 960 x 518")) << "nothing stored: " << first;

    settings().setProperty ("ui", "scale", 1.5);
    const auto output = openInSession (laptopScreen());
    // 960 x 518 times 1.5 is 1440 x 777. That is wider than the 1280 of this screen, so the stored
    // zoom is kept and not reduced to fit.
    EXPECT_TRUE (output.contains ("window 1440 x 777")) << output;
    EXPECT_TRUE (output.endsWith ("exit 0")) << output;
}

TEST (EditorSession, TheVariableSwitchesOpenGLOffUnlessAChoiceIsStored)
{
    auto options = laptopScreen();
    // The spaces belong to the test: the value must switch OpenGL off even with blanks around it.
    options.openGL = " 0 ";
    const auto off = openInSession (options);
    EXPECT_TRUE (off.contains ("opengl off")) << off;
    EXPECT_TRUE (settings().getProperty ("ui", "openGL").isVoid()) << "the default is not written";

    settings().setProperty ("ui", "openGL", true);
    // The options still carry the variable that switches OpenGL off, so "on" shows that the stored
    // choice wins.
    const auto stored = openInSession (options);
    EXPECT_TRUE (stored.contains ("opengl on")) << stored;
}

// The plug-in window on the desktop, closed while something of its own is still open.
struct EditorClosingWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        editor.reset (processor.createEditor());
        ASSERT_TRUE (show (*editor));
        displayMenu = findChildOfType<trovik::DisplayMenu> (*editor);
        ASSERT_NE (displayMenu, nullptr);
    }

    // Declared before the editor so that it outlives it, as it would in a host.
    VexlaAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // Points into the editor, so it may be used only until the editor is reset.
    trovik::DisplayMenu* displayMenu = nullptr;
};

TEST_F (EditorClosingWindow, WithOpenGLOnAndTheThemePickerOpen)
{
    auto* openGL = findChildOfType<trovik::OpenGLRendering> (*editor);
    ASSERT_NE (openGL, nullptr);
    // Switched on explicitly, so the test does not depend on the default or on a stored choice.
    openGL->setEnabled (true, false);
    displayMenu->getThemeButton().showPicker();
    // Neither the picker nor the OpenGL context need be there when the calls above return, so the
    // loop runs until both are, for up to 5 seconds.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return displayMenu->getThemeButton().getPicker() != nullptr && openGLIsAttached (*editor); },
                                                   5000));
    vexla::test::runMessageLoopFor (300);

    editor.reset();
    vexla::test::runMessageLoopFor (300);
    // The processor lives on after its window. A callback left in it would call into an editor
    // that has been deleted.
    EXPECT_TRUE (processor.sectionSelectCallback == nullptr);
}

TEST_F (EditorClosingWindow, WithTheDisplayMenuOpen)
{
    displayMenu->showMenu();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return displayMenu->isMenuOpen(); },
                                                   5000));
    vexla::test::runMessageLoopFor (200);

    editor.reset();
    vexla::test::runMessageLoopFor (300);
    // Counts modal components for the whole process, so a menu left open by the window would show
    // up here.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// Every menu the window opens draws with a look the window owns; JUCE asserts "LookAndFeel deleted
// while still in use" unless the menu is dismissed before the window's parts go.
TEST_F (EditorClosingWindow, WithAnyOfItsMenusOpen)
{
    using Editor = VexlaAudioProcessorEditor;
    struct Case
    {
        const char* menu;
        std::function<void (Editor&)> open;
    };
    // Some menus need preparing: the recent patterns get one entry first so that there is
    // something to list, and the kit browser is opened before the menu inside it.
    const Case cases[] = {
        {"section tab", [] (Editor& e)
         { findChildOfType<SectionStripComponent> (e)->showSectionMenu (0); }},
        {"chip", [] (Editor& e)
         { findChildOfType<SongRowComponent> (e)->showChipMenu (0); }},
        {"chain", [] (Editor& e)
         { findChildOfType<SongRowComponent> (e)->showChainMenu ({4, 4}); }},
        {"repeat count", [] (Editor& e)
         { findChildOfType<RepeatCountButton> (e)->showRepeatMenu(); }},
        {"recent patterns", [this] (Editor& e)
         {
             ProcessorSelection::rememberRecentPreset (processor, 0);
             EditorCallbacksTestAccess::showPresetHistory (e);
         }},
        {"pattern browser category", [] (Editor& e)
         { findChildOfType<PresetSelectOverlay> (e)->showCategoryMenu(); }},
        {"row export", [] (Editor& e)
         { EditorTimerTestAccess::rowExportButton (e, 0).showExportOptionsMenu (false); }},
        {"kit list", [] (Editor& e)
         {
             EditorCallbacksTestAccess::openKitBrowser (e);
             KitOverlayTestAccess::showKitMenu (EditorTimerTestAccess::kitOverlay (e));
         }},
        {"row sound", [] (Editor& e)
         { findChildOfType<InstrumentRowComponent> (e)->getSelector().showPopup(); }},
    };

    auto& modal = *juce::ModalComponentManager::getInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        // Each case destroys the editor. The first one uses the window from SetUp, and the later
        // ones open a new window on the same processor.
        if (editor == nullptr)
        {
            editor.reset (processor.createEditor());
            ASSERT_TRUE (show (*editor));
        }
        c.open (dynamic_cast<Editor&> (*editor));
        ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                       { return modal.getNumModalComponents() > 0; },
                                                       5000));

        // Closed at once: a menu the window closes by itself a moment later would hide the fault.
        juce::StringArray messages;
        {
            // Capturing starts just before the editor goes, so the lines hold only what its
            // destruction prints. They are read before the capture itself ends.
            vexla::test::StandardErrorCapture standardError;
            editor.reset();
            messages = standardError.lines();
        }
        EXPECT_EQ (modal.getNumModalComponents(), 0) << "the menu is dismissed with the window";
        // A JUCE assertion prints the source file it comes from, so the file name is enough to
        // recognise this one.
        EXPECT_FALSE (messages.joinIntoString ("\n").contains ("juce_LookAndFeel.cpp")) << messages.joinIntoString ("\n");
        vexla::test::runMessageLoopFor (200);
        // Stops the test if a menu is left, because the next case waits for the count to rise
        // above zero and would take the old menu for its own.
        ASSERT_EQ (modal.getNumModalComponents(), 0);
    }
}
} // namespace
