#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/PresetHistoryMenu.h"
#include "editor/ProcessorSelection.h"
#include "trovik/ui/PopupMenuPlacement.h"

// The header's history button: the recently applied library patterns as a popup menu.

void VexlaAudioProcessorEditor::showPresetHistory()
{
    const auto recent = ProcessorSelection::recentPresets (processor);
    if (recent.empty())
        return;

    auto menu = PresetHistoryMenu::build (recent, processor.editEngine.library, ProcessorSelection::selectedPattern (processor));
    menu.setLookAndFeel (&editorButtonLookAndFeel);

    juce::Component* target = presetHistoryButton != nullptr ? static_cast<juce::Component*> (presetHistoryButton.get()) : this;
    const auto options = trovik::PopupMenuPlacement::adjustOptions (juce::PopupMenu::Options().withTargetComponent (target));
    // The menu asks as the chooser's add slot does: a choice after the song changed is dropped.
    presetHistoryMenu.show (std::move (menu), options, [editor = juce::Component::SafePointer<VexlaAudioProcessorEditor> (this), question = askForPreset (addToChainMode, {})] (int result)
                            {
                            // A dismissed menu (0) and an editor closed meanwhile do nothing.
                            if (editor != nullptr && result > 0)
                                editor->applyRecentPresetChoice (result, question); });
}
