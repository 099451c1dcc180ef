#pragma once

#include "profile_editor/KitOverlayOnProcessor.h"
#include "profiles/ProfileStore.h"

#include <gtest/gtest.h>

#include <map>

/** What the overlay's previews, auditions and captures asked of the processor. */
struct KitCallRecord
{
    std::vector<std::array<int, 3>> previewsSet;
    std::map<juce::String, int> calls;
    std::vector<std::uint64_t> cancelledTokens;

    /** Wraps the hooks so that each call is recorded before it reaches the processor. */
    void recordCalls (DeviceProfileOverlay::Callbacks& callbacks)
    {
        callbacks.setRowPreview = [this, forward = callbacks.setRowPreview] (int row, int note, int channel)
        {
            previewsSet.push_back ({row, note, channel});
            forward (row, note, channel);
        };
        const auto counted = [this] (const char* name, std::function<void()> forward)
        {
            return [this, name, forward]
            {
                ++calls[name];
                forward();
            };
        };
        callbacks.clearRowPreviews = counted ("clearPreviews", callbacks.clearRowPreviews);
        callbacks.stopAuditions = counted ("stopAuditions", callbacks.stopAuditions);
        callbacks.releaseHeldAudition = counted ("releaseHeld", callbacks.releaseHeldAudition);
        callbacks.cancelNoteCaptureToken = [this, forward = callbacks.cancelNoteCaptureToken] (std::uint64_t token)
        {
            cancelledTokens.push_back (token);
            forward (token);
        };
    }
};

/** The kit overlay on a real processor, opened on the kit list, with its calls recorded, and
    the steps the saving and history tests repeat. */
class KitOverlayHarness : protected KitCallRecord, protected vexla::test::KitOverlayOnProcessor
{
protected:
    using Access = KitOverlayTestAccess;

    KitOverlayHarness()
        : KitOverlayOnProcessor ([this] (DeviceProfileOverlay::Callbacks& callbacks)
                                 { recordCalls (callbacks); })
    {
        overlay->onKitChanged = [this]
        { ++calls["kitChanged"]; };
    }

    /** The same callbacks the overlay has, for setting up kits beside it. */
    DeviceProfileOverlay::Callbacks store = makeProcessorKitCallbacks (*processor, {});

    /** Stores a user kit (one sound per row, channel 10, vendor "Maker", description "Mine")
        through the editor's save, so that it becomes the active kit; returns it as stored. */
    DeviceProfiles::DeviceProfile storeUserKit (const juce::String& name)
    {
        auto kit = vexla::test::userKit ({}, name);
        kit.vendor = "Maker";
        kit.description = "Mine";
        bool conflict = false;
        const auto result = store.saveProfile (kit, true, {}, conflict);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return kit;
    }

    /** Rewrites a stored kit as another process would, with the description "Written elsewhere". */
    void rewriteElsewhere (DeviceProfiles::DeviceProfile kit)
    {
        kit.description = "Written elsewhere";
        ASSERT_TRUE (processor->editEngine.saveUserProfile (kit, DeviceProfiles::storedProfileRevision (kit.id)));
    }

    /** Opens the kit list on the active kit, then edits the kit with this id. */
    void editKit (const juce::String& id)
    {
        o().showBrowser();
        Access::selectKit (o(), id);
        Access::chooseKit (o(), id, true);
        ASSERT_EQ (Access::mode (o()), 0);
        ASSERT_EQ (Access::loadedProfile (o()).id, id);
    }

    /** Types a kit name as a keystroke does: the text changes, then the change handler runs. */
    void typeKitName (const juce::String& text)
    {
        auto& editor = Access::nameEditor (o());
        editor.setText (text, juce::dontSendNotification);
        editor.onTextChange();
    }

    /** Stores a user kit, edits it and types another name over its own; returns the kit as stored. */
    DeviceProfiles::DeviceProfile editWithTypedName (const juce::String& name, const juce::String& typed)
    {
        const auto kit = storeUserKit (name);
        editKit (kit.id);
        typeKitName (typed);
        return kit;
    }

    /** Sets a row's note field as typing does. */
    void setNoteText (int row, const juce::String& text)
    {
        Access::row (o(), row).noteEditor.setText (text, juce::dontSendNotification);
        Access::refreshControls (o());
    }

    juce::String status() { return Access::statusLabel (o()).isVisible() ? Access::statusLabel (o()).getText() : juce::String(); }

    /** Every file of the user profile folder with its bytes. */
    static std::map<juce::String, juce::MemoryBlock> folderBytes()
    {
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto& file : DeviceProfiles::userProfilesFolder().findChildFiles (juce::File::findFiles, false))
            file.loadFileAsData (files[file.getFileName()]);
        return files;
    }
};

/** The harness built headless. */
class KitOverlayFixture : public ::testing::Test, protected KitOverlayHarness
{
};
