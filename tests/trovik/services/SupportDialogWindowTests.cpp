/*
 * Checks the support dialog's keyboard focus in a real window, which the tests without a window
 * cannot do. The window is shown before the dialog opens, because a component can hold the focus
 * only while it is on screen. Each refused input must move the focus to the field at fault.
 */
#include "SupportDialogTestAccess.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

namespace
{
using Access = trovik::SupportDialogTestAccess;

struct SupportDialogWindow : vexla::test::WindowTest
{
};
} // namespace

TEST_F (SupportDialogWindow, OpenFocusesTheAddressAndARefusedInputTakesTheFocusBack)
{
    juce::Component editor;
    editor.setSize (960, 518);
    // The endpoint and the host callback stay empty, as both inputs below are refused before
    // either would matter.
    trovik::SupportDialog dialog ({"vexla", "Vexla", "1.3.8", "vst3", "Include current project JSON", {}, {}});
    editor.addChildComponent (dialog);
    dialog.setBounds (editor.getLocalBounds());
    ASSERT_TRUE (show (editor));

    dialog.open ("a@b.co");
    EXPECT_TRUE (Access::email (dialog).hasKeyboardFocus (false));

    struct Case
    {
        const char* address;
        const char* description;
        // A pointer to the accessor names the field at fault, and comparing it also picks the
        // other field for the starting focus.
        juce::TextEditor& (*expectedFocus) (trovik::SupportDialog&);
    };
    for (const auto& c : {Case{"ab.cd", "Long enough text.", &Access::email}, Case{"a@b.co", "short", &Access::message}})
    {
        SCOPED_TRACE (c.address);
        Access::email (dialog).setText (c.address);
        Access::message (dialog).setText (c.description);
        // Focus starts on the other field.
        (c.expectedFocus == &Access::email ? Access::message (dialog) : Access::email (dialog)).grabKeyboardFocus();
        dialog.sendRequest();
        EXPECT_TRUE (c.expectedFocus (dialog).hasKeyboardFocus (false));
    }

    // Escape typed in a field closes the card.
    ASSERT_TRUE (vexla::test::pressKey (editor, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());
}
