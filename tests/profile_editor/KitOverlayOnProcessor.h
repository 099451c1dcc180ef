#pragma once

#include "processor/OutputProfileOperations.h"
#include "processor/ProcessorFixture.h"
#include "profile_editor/KitOverlayTestAccess.h"
#include "profile_editor/ProcessorKitCallbacks.h"

#include <functional>
#include <memory>
#include <vector>

namespace vexla::test
{
/** The kit overlay on a real processor through the editor's callbacks, opened on the kit list.
    Questions are recorded and answered by the test; the user profile folder starts empty. */
struct KitOverlayOnProcessor
{
    struct EmptyProfileFolder
    {
        EmptyProfileFolder() { DeviceProfiles::userProfilesFolder().deleteRecursively(); }
    } emptyProfileFolder;

    std::unique_ptr<VexlaAudioProcessor> processor = makeProcessor();
    std::vector<juce::MessageBoxOptions> questions;
    std::vector<std::function<void (int)>> replies;
    int listCalls = 0;
    std::unique_ptr<DeviceProfileOverlay> overlay;

    explicit KitOverlayOnProcessor (const std::function<void (DeviceProfileOverlay::Callbacks&)>& adjust = {})
    {
        KitEditorWindowHooks hooks;
        hooks.openMessage = [this] (juce::MessageBoxOptions options, std::function<void (int)> reply)
        {
            questions.push_back (options);
            replies.push_back (std::move (reply));
        };
        auto callbacks = makeProcessorKitCallbacks (*processor, std::move (hooks));
        callbacks.listProfiles = [this, list = callbacks.listProfiles]
        {
            ++listCalls;
            return list();
        };
        if (adjust)
            adjust (callbacks);
        overlay = std::make_unique<DeviceProfileOverlay> (std::move (callbacks));
        overlay->setBounds (0, 0, 960, 518);
        overlay->showBrowser();
    }

    /** Writes a user kit file as another instance would. */
    void addUserKit (const DeviceProfiles::DeviceProfile& kit) { processor->editEngine.saveUserProfile (kit, {}, nullptr, true); }

    juce::String activeId() { return selectedProfileIdOf (processor->editEngine); }
    DeviceProfileOverlay& o() { return *overlay; }
};

/** A user kit with one sound per row on channel 10 (notes 36, 38, 45, 39, 42, 46). */
inline DeviceProfiles::DeviceProfile userKit (const juce::String& id, const juce::String& name)
{
    DeviceProfiles::DeviceProfile kit;
    kit.id = id;
    kit.name = name;
    kit.isFactory = false;
    const int notes[] = {36, 38, 45, 39, 42, 46};
    for (int row = 0; row < 6; ++row)
    {
        auto& mapping = kit.instruments[row];
        mapping.choices.push_back ({notes[row], "Sound " + std::to_string (row + 1), true});
        mapping.channel = 10;
    }
    return kit;
}
} // namespace vexla::test
