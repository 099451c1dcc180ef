#pragma once

#include "support/GuiSession.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexla::test
{
/** Base of tests that open real windows. Name the suite so it ends in "Window" (for example
    "EditorScalingWindow"): CTest then runs each of its tests through support/gui-session.sh, with
    a window manager and a settings daemon holding the light theme "Adwaita". HOME is a fresh
    folder per test process (TestMain). */
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (isInGuiSession()) << "window tests run through tests/support/gui-session.sh (CTest does this)";
    }

    /** See showOnDesktop. */
    static bool show (juce::Component& component) { return showOnDesktop (component); }

    /** TROVIK_OPENGL for the rest of this test: a value, or unset for an empty optional. */
    void setOpenGLChoice (const std::optional<juce::String>& value)
    {
        openGLChoice.reset();
        openGLChoice = std::make_unique<ScopedEnvironmentVariable> ("TROVIK_OPENGL", value);
    }

private:
    std::unique_ptr<ScopedEnvironmentVariable> openGLChoice;
};
} // namespace vexla::test
