// The save controller's default backend: JUCE's file chooser and a themed alert window.

#include "trovik/files/MidiFileSaveController.h"

#include "trovik/ui/ThemeLookAndFeel.h"

namespace trovik
{
namespace
{
/** The dialogs of one step of a save. The alert is declared last so it goes before its look and feel. */
struct NativeDialogs
{
    // Kept here because launchAsync() returns at once and the chooser must stay alive until the
    // user answers.
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;
    std::unique_ptr<juce::AlertWindow> alert;
};

using DialogsHolder = std::shared_ptr<std::unique_ptr<NativeDialogs>>;

// Hidden at once, deleted after the current message: the dialog may be the one calling us.
void release (DialogsHolder holder)
{
    // Often the case: the controller dismisses dialogs at the start of each save as well as at its
    // end.
    if (*holder == nullptr)
        return;

    // Moving the dialogs out leaves the holder empty, so the next step can fill it straight away.
    // They become shared because callAsync() needs a copyable function.
    std::shared_ptr<NativeDialogs> dialogs (std::move (*holder));
    if (dialogs->alert != nullptr)
        dialogs->alert->setVisible (false);
    // The empty lambda exists for its capture: once this function returns it is the last owner,
    // and the dialogs go when the message has been handled.
    juce::MessageManager::callAsync ([dialogs] {});
}
} // namespace

MidiFileSaveController::Backend MidiFileSaveController::defaultBackend()
{
    // One holder shared by the three hooks, and by copies of the backend, so opening a dialog
    // releases the one before it.
    auto holder = std::make_shared<std::unique_ptr<NativeDialogs>>();
    Backend backend;

    backend.chooseFile = [holder] (juce::Component&, const juce::File& initialFile, const juce::String& title, FileCallback callback)
    {
        release (holder);
        *holder = std::make_unique<NativeDialogs>();
        auto& chooser = (*holder)->chooser;
        chooser = std::make_unique<juce::FileChooser> (title, initialFile, "*.mid", true, false, nullptr);
        // The overwrite warning flag is left out because the controller asks through
        // confirmReplace once ".mid" is in place. A cancelled chooser returns an empty File, which
        // the controller reads as cancelled.
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [callback] (const juce::FileChooser& chosen)
                              { callback (chosen.getResult()); });
    };

    backend.confirmReplace = [holder] (juce::Component& owner, const juce::File& file, std::function<void (bool)> callback)
    {
        release (holder);
        *holder = std::make_unique<NativeDialogs>();
        auto& dialogs = **holder;

        // A separate look and feel, so the theme is applied to this alert without touching the
        // application's default.
        dialogs.lookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
        theme::applyToLookAndFeel (*dialogs.lookAndFeel);

        dialogs.alert = std::make_unique<juce::AlertWindow> ("Replace MIDI file?", "A file already exists at:\n" + file.getFullPathName(),
                                                             juce::MessageBoxIconType::QuestionIcon, &owner);
        auto& alert = *dialogs.alert;
        alert.setLookAndFeel (dialogs.lookAndFeel.get());
        alert.addButton ("Replace", 1);
        alert.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // Centred after the buttons are added, since they can change the alert's size.
        alert.centreAroundComponent (&owner, alert.getWidth(), alert.getHeight());
        alert.setAlwaysOnTop (true);
        // Only "Replace" returns 1; any other way of closing counts as no. The last argument is
        // false because the unique_ptr owns the alert, and deletion on dismissal would free it
        // twice.
        alert.enterModalState (true, juce::ModalCallbackFunction::create ([callback] (int result)
                                                                          { callback (result == 1); }),
                               false);
    };

    backend.dismissDialogs = [holder]
    { release (holder); };

    return backend;
}
} // namespace trovik
