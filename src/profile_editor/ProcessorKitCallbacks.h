#pragma once

#include "profile_editor/DeviceProfileOverlay.h"

class VexlaAudioProcessor;

/** What the kit editor's callbacks need of the editor window. */
struct KitEditorWindowHooks
{
    /** Asks a question in the window; answers 1 for the first button, 0 otherwise. When empty,
        every question is answered 0 at once. */
    std::function<void (juce::MessageBoxOptions, std::function<void (int)>)> openMessage;
    /** Called after a kit was activated: the window loads the selected pattern again, so that the
        rows show the sounds that play, and starts the pattern undo history afresh. */
    std::function<void()> kitActivated;
};

/** Fills the kit overlay's callbacks from the processor, which must outlive them, and the
    window's hooks. */
DeviceProfileOverlay::Callbacks makeProcessorKitCallbacks (VexlaAudioProcessor& processor, KitEditorWindowHooks hooks);
