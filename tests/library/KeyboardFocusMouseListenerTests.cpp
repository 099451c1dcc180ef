#include "library/KeyboardFocusMouseListener.h"

#include "support/ComponentEvents.h"
#include "support/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace
{
/** A window that wants the focus, like the editor, with a button and a text field in a group.
    Clicks are handed to the listener directly: a text field's own mouse handling would change
    the cursor of a native window, which this headless one does not have. */
struct FocusWindow : vexla::test::HeadlessWindow
{
    FocusWindow() : HeadlessWindow ({0, 0, 300, 100})
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (group);
        group.setBounds (getLocalBounds());
        group.addAndMakeVisible (button);
        button.setBounds (0, 0, 100, 100);
        group.addAndMakeVisible (field);
        field.setBounds (100, 0, 100, 100);
        addMouseListener (&listener, true);
    }

    ~FocusWindow() override { removeMouseListener (&listener); }

    juce::Component group;
    juce::TextButton button{"Go"};
    juce::TextEditor field;
    KeyboardFocusMouseListener listener{*this};
};

TEST (KeyboardFocusMouseListener, AClickOutsideATextFieldGivesTheEditorTheFocus)
{
    FocusWindow window;
    for (auto* clicked : {static_cast<juce::Component*> (&window.button), &window.group})
    {
        window.field.grabKeyboardFocus();
        ASSERT_TRUE (window.field.hasKeyboardFocus (true));

        window.listener.mouseDown (vexla::test::mouseEventAt (*clicked, {5, 5}));
        EXPECT_TRUE (window.hasKeyboardFocus (false)) << clicked->getName();
    }
}

TEST (KeyboardFocusMouseListener, AClickInATextFieldOrInsideOneLeavesItTheFocus)
{
    FocusWindow window;
    ASSERT_GT (window.field.getNumChildComponents(), 0);
    for (auto* clicked : {static_cast<juce::Component*> (&window.field), window.field.getChildComponent (0)})
    {
        window.field.grabKeyboardFocus();
        window.listener.mouseDown (vexla::test::mouseEventAt (*clicked, {5, 5}));
        EXPECT_TRUE (window.field.hasKeyboardFocus (true));
        EXPECT_FALSE (window.hasKeyboardFocus (false));
    }
}
} // namespace
