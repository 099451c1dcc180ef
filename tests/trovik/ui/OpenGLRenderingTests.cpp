/*
 * Checks OpenGLRendering, a button that attaches or removes an OpenGL context for a component and
 * keeps the choice as "openGL" under "ui" in the settings. applyStoredPreference() only reads: a
 * stored boolean comes first, then the TROVIK_OPENGL variable, and otherwise rendering is on. A
 * click, or setEnabled() with true as its second argument, switches and then saves. A failed save
 * leaves the switch in effect and shows only in the tooltip.
 */
#include "support/GuiSession.h"
#include "support/MessageLoop.h"
#include "trovik/ui/OpenGLRendering.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct OpenGLRenderingTest : ::testing::Test
{
    juce::Component editor;
    trovik::SettingsStore store{"TROVIK/Vexla"};
    juce::File file = store.getSettingsFile();

    // Without this, a choice saved by an earlier test would win over the variable and the default.
    void SetUp() override { file.getParentDirectory().deleteRecursively(); }

    void writeSettings (const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
};
} // namespace

// Only a real boolean in the file counts, so "true" as text, the number 0 and unreadable JSON all
// pass the decision on. The variable switches rendering off only if it is exactly "0" once
// surrounding white space is removed: " 0 " does, "00" and an empty value do not.
TEST_F (OpenGLRenderingTest, StoredBooleanWinsOverTheEnvironmentVariable)
{
    struct Case
    {
        const char* settings; // nullptr: no file
        std::optional<juce::String> variable;
        bool expectedOn;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, true},
        {nullptr, " 0 ", false},
        {nullptr, "0\t", false},
        {nullptr, "00", true},
        {nullptr, "", true},
        {"{\"ui\": {\"openGL\": false}}", "1", false},
        {"{\"ui\": {\"openGL\": false}}", std::nullopt, false},
        {"{\"ui\": {\"openGL\": true}}", "0", true},
        {"{\"ui\": {\"openGL\": \"true\"}}", "0", false}, // a string is not a boolean: the variable decides
        {"{\"ui\": {\"openGL\": \"true\"}}", std::nullopt, true},
        {"{\"ui\": {\"openGL\": 0}}", std::nullopt, true},
        {"not json", " 0", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.settings != nullptr ? c.settings : "(no file)") + " / " + c.variable.value_or ("(unset)"));
        file.getParentDirectory().deleteRecursively();
        if (c.settings != nullptr)
            writeSettings (c.settings);
        // Kept so that the file can be compared after the preference is applied, which must not
        // rewrite it.
        const auto before = file.exists() ? file.loadFileAsString() : juce::String();

        // Declared before the button, so the variable is in place when the button is built and
        // stays until after it is destroyed.
        vexla::test::ScopedEnvironmentVariable variable ("TROVIK_OPENGL", c.variable);
        trovik::OpenGLRendering openGL (editor, "TROVIK/Vexla");
        // Building the button alone switches nothing on, whatever is stored.
        EXPECT_EQ (openGL.getButtonText(), "OpenGL Off");
        openGL.applyStoredPreference();

        EXPECT_EQ (openGL.isOpenGLEnabled(), c.expectedOn);
        EXPECT_EQ (openGL.getContext() != nullptr, c.expectedOn);
        EXPECT_EQ (openGL.getButtonText(), c.expectedOn ? "OpenGL On" : "OpenGL Off");
        EXPECT_EQ (openGL.getTooltip(), trovik::OpenGLRendering::preferenceTooltip);
        EXPECT_EQ (file.exists(), c.settings != nullptr); // nothing written
        if (c.settings != nullptr)
        {
            EXPECT_EQ (file.loadFileAsString(), before);
        }
    }
}

TEST_F (OpenGLRenderingTest, ClickTogglesAndStoresTheChoice)
{
    // Unset for this test, so that with no settings file the preference falls through to on,
    // whatever the environment of the test run.
    vexla::test::ScopedEnvironmentVariable variable ("TROVIK_OPENGL", std::nullopt);
    trovik::OpenGLRendering openGL (editor, "TROVIK/Vexla");
    EXPECT_EQ (openGL.getName(), "OpenGL rendering");
    EXPECT_TRUE (openGL.isVisible());
    openGL.applyStoredPreference();
    ASSERT_TRUE (openGL.isOpenGLEnabled());

    openGL.triggerClick();
    // triggerClick() posts the click as a message, so nothing has changed until the message loop
    // has run.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return !openGL.isOpenGLEnabled(); },
                                                   2000));
    EXPECT_EQ (openGL.getContext(), nullptr);
    EXPECT_EQ (openGL.getButtonText(), "OpenGL Off");
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (false));

    openGL.triggerClick();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return openGL.isOpenGLEnabled(); },
                                                   2000));
    EXPECT_NE (openGL.getContext(), nullptr);
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (true));
    EXPECT_EQ (openGL.getTooltip(), trovik::OpenGLRendering::preferenceTooltip);
}

TEST_F (OpenGLRenderingTest, FailedSaveKeepsTheSwitchAndSaysSo)
{
    trovik::OpenGLRendering openGL (editor, "TROVIK/Vexla");
    // A regular file where the settings folder must be.
    ASSERT_TRUE (file.getParentDirectory().getParentDirectory().createDirectory());
    ASSERT_TRUE (file.getParentDirectory().replaceWithText ("in the way"));

    // The second argument asks for a save, which fails here because a file is in the folder's
    // place.
    openGL.setEnabled (true, true);
    EXPECT_TRUE (openGL.isOpenGLEnabled());
    EXPECT_NE (openGL.getContext(), nullptr);
    EXPECT_EQ (openGL.getTooltip(), "Rendering changed for this window. The preference could not be saved.");

    ASSERT_TRUE (file.getParentDirectory().deleteFile());
    // The next save that succeeds brings the usual tooltip back.
    openGL.setEnabled (false, true);
    EXPECT_EQ (openGL.getTooltip(), trovik::OpenGLRendering::preferenceTooltip);
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (false));
}

TEST_F (OpenGLRenderingTest, BaseFolderReplacesTheUserDataFolder)
{
    // A path that does not exist yet cannot hold an earlier choice. SetUp() does not clear it, so
    // the test deletes it at the end.
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opengl-base", "");
    trovik::OpenGLRendering openGL (editor, "Product", base);
    openGL.setEnabled (true, true);
    // A second store with the same base folder reads the value back, which shows where it was
    // written.
    EXPECT_EQ (trovik::SettingsStore ("Product", base).getProperty ("ui", "openGL"), juce::var (true));
    // Switches off without saving, before the folder is deleted.
    openGL.setEnabled (false, false);
    base.deleteRecursively();
}
