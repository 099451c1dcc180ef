/*
 * Checks the controller's default dialogs as real JUCE windows, found through the modal component
 * manager. The tests skip themselves unless the environment names a desktop session. Windows
 * answer and close by way of the message loop, so a test acts and then runs the loop until a
 * condition holds or two seconds have passed. Each test also closes what it opened and waits until
 * it is gone, so that the next look at the modal components starts from none.
 */
#include "support/MessageLoop.h"
#include "trovik/files/MidiFileSaveController.h"

#include <gtest/gtest.h>

#include <cstdlib>

using trovik::MidiFileSaveController;

namespace
{
/** The dialogs put windows on the desktop, which needs a window manager. */
bool inDesktopSession() { return std::getenv ("VEXLA_GUI_SESSION") != nullptr; }

// Index 0 is the frontmost modal component. Null means that none is open, which the tests also use
// as the sign that a dialog has closed.
juce::Component* topModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}
} // namespace

TEST (MidiSaveDialogsWindow, TheReplaceQuestionAnswersReplaceOrCancel)
{
    if (!inDesktopSession())
        GTEST_SKIP() << "needs a desktop session with a window manager";

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Take.mid");
    auto backend = MidiFileSaveController::defaultBackend();
    juce::Component owner;
    owner.setSize (400, 300);

    for (const bool replace : {true, false})
    {
        // Empty until the callback runs, which keeps "no answer yet" apart from the answer false.
        std::optional<bool> answer;
        backend.confirmReplace (owner, file, [&answer] (bool yes)
                                { answer = yes; });
        auto* alert = dynamic_cast<juce::AlertWindow*> (topModal());
        ASSERT_NE (alert, nullptr);
        // Turns null when the window is deleted, so the wait at the end can watch for that without
        // touching a dead pointer.
        juce::Component::SafePointer<juce::Component> shown (alert);
        EXPECT_EQ (alert->getName(), "Replace MIDI file?");
        EXPECT_TRUE (alert->isAlwaysOnTop());

        if (replace)
        {
            juce::Button* button = nullptr;
            for (auto* child : alert->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Replace")
                    button = b;
            ASSERT_NE (button, nullptr);
            // triggerClick() only posts the click; the answer arrives once the message loop below
            // runs.
            button->triggerClick();
        }
        else
        {
            // Component declares keyPressed as public, so the call goes through the base class;
            // being virtual, it still reaches the alert's own handling.
            static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        vexla::test::runMessageLoopUntil ([&answer]
                                          { return answer.has_value(); },
                                          2000);
        EXPECT_EQ (answer, std::optional<bool> (replace));
        // Deleted after the current message: a test that returns before it leaves the window on
        // the desktop when JUCE shuts down.
        backend.dismissDialogs();
        EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&shown]
                                                       { return shown == nullptr; },
                                                       2000))
            << "the dismissed question is deleted";
    }
}

TEST (MidiSaveDialogsWindow, ABackendWithoutTheRequiredHooksIsReplacedWhole)
{
    if (!inDesktopSession())
        GTEST_SKIP() << "needs a desktop session with a window manager";

    int ownChoices = 0, saved = 0;
    MidiFileSaveController::Backend partial;
    // Both hooks only count. With confirmReplace and dismissDialogs unset the backend is not
    // usable, so the controller takes its default for all hooks and neither counter may move, not
    // even for the hooks that were given.
    partial.chooseFile = [&ownChoices] (juce::Component&, const juce::File&, const juce::String&, MidiFileSaveController::FileCallback)
    { ++ownChoices; };
    partial.fileSaved = [&saved] (const juce::File&)
    { ++saved; };

    MidiFileSaveController controller (partial);
    juce::Component owner;
    controller.save (owner, juce::MemoryBlock ("MThd", 4), "Vexla-Verse", "Pattern", [] (const auto&) {});

    EXPECT_EQ (ownChoices, 0);
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return dynamic_cast<juce::FileChooserDialogBox*> (topModal()) != nullptr; },
                                                   2000))
        << "JUCE's own save dialog";

    // The controller must outlive this wait: it has to close the default dialog itself, since the
    // test holds no pointer to it.
    controller.cancel();
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return topModal() == nullptr; },
                                                   2000))
        << "cancel closes the dialog";
    EXPECT_EQ (saved, 0);
}
