#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/KnobValueText.h"
#include "editor/SliderColours.h"
#include "processor/ParameterLayout.h"
#include "trovik/ui/ThemeColours.h"

// What the header, footer and control-panel controls do when clicked or turned.

namespace
{
constexpr int octaveLimit = 4;
constexpr const char* fillNeedsRowText = "Fill needs an active pattern row";
constexpr const char* followingSectionsText = "Status: Following the DAW playhead through Sections";
constexpr const char* repeatingSectionText = "Status: This section will repeat";

void setParameter (VexlaAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (value);
}

/** A drift or chaos knob: its amount as a percent, knob and label in the amount's colour. */
void showAmount (juce::Slider& knob, juce::Label& label, juce::Colour (*colourFor) (float))
{
    const auto value = (float)knob.getValue();
    label.setText (KnobValueText::percent (value), juce::dontSendNotification);
    styleSliderAndValueLabel (knob, label, colourFor (value));
}
} // namespace

void VexlaAudioProcessorEditor::toggleFillMode()
{
    auto& engine = processor.editEngine;
    bool fillActive = false;
    {
        const juce::SpinLock::ScopedLockType lock (engine.lock);
        fillActive = engine.fillActive;
    }

    if (fillActive)
    {
        engine.setFillMode (false);
        setParameter (processor, ParameterIds::fillMode, 0.0f);
    }
    else if (engine.setFillMode (true))
    {
        setParameter (processor, ParameterIds::fillMode, 1.0f);
    }
    else
    {
        // Nothing to fill: the parameter goes back to off and no edit is recorded.
        setParameter (processor, ParameterIds::fillMode, 0.0f);
        showTimedStatus (fillNeedsRowText, trovik::theme::readablePeach());
        syncFillButton();
        return;
    }

    handlePatternEdit (true);
    syncFillButton();
    drumGrid.repaint();
}

void VexlaAudioProcessorEditor::setHoverHintFromGrid (const juce::String& text)
{
    // The status line shows it at the next tick and repaints itself; the window around it is unchanged.
    hoverText = text;
}

void VexlaAudioProcessorEditor::toggleIndividualExports()
{
    showIndividualExports = !showIndividualExports;
    updateExportToggleIcon();
    hoverText = hoverHintFor (individualExportToggle.get()).value_or (juce::String());
    layoutChildren();
}

void VexlaAudioProcessorEditor::shiftOctave (int step)
{
    // The audio thread copies the offset every block; it needs no lock.
    auto& offset = processor.editEngine.octaveOffset;
    const auto shifted = juce::jlimit (-octaveLimit, octaveLimit, offset.load() + step);
    offset.store (shifted);
    octaveLabel.setText (KnobValueText::octave (shifted), juce::dontSendNotification);
}

void VexlaAudioProcessorEditor::shiftOctaveUp()
{
    shiftOctave (1);
}

void VexlaAudioProcessorEditor::shiftOctaveDown()
{
    shiftOctave (-1);
}

void VexlaAudioProcessorEditor::openKitBrowser()
{
    if (kitOverlay == nullptr || kitOverlay->isVisible())
        return;

    kitOverlay->showBrowser();
    kitOverlay->setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);
    kitOverlay->toFront (true);
    // Coming to the front took the focus from the search field that showBrowser focused.
    kitOverlay->focusKitSearch();
}

void VexlaAudioProcessorEditor::onKitChanged()
{
    updateKitButton();
    for (auto* row : instrumentRows)
    {
        row->rebuildSelectorItems();
        row->repaint();
    }
    drumGrid.repaint();
}

void VexlaAudioProcessorEditor::onHumanizeChanged()
{
    humanizeValueLabel.setText (KnobValueText::humanize ((float)humanizeSlider.getValue()), juce::dontSendNotification);
    handlePatternEdit (false);
}

void VexlaAudioProcessorEditor::onDriftChanged()
{
    showAmount (driftSlider, driftValueLabel, driftColour);
    handlePatternEdit (false);
}

void VexlaAudioProcessorEditor::onSpeedChanged()
{
    speedValueLabel.setText (KnobValueText::speed ((float)speedSlider.getValue()), juce::dontSendNotification);
    handlePatternEdit (false);
}

void VexlaAudioProcessorEditor::onChaosChanged()
{
    showAmount (chaosSlider, chaosValueLabel, chaosColour);
    handlePatternEdit (false);
}

void VexlaAudioProcessorEditor::toggleAutoAdvance()
{
    const auto advance = autoAdvanceButton.getToggleState();
    setSectionPlaybackMode (processor, advance ? SongMode::advanceSectionsMode : SongMode::loopSectionMode);
    processor.sharedAutoAdvance.publish (advance, -1);

    // No timed message: the next tick replaces the text unless one is running.
    statusLabel.setText (advance ? followingSectionsText : repeatingSectionText, juce::dontSendNotification);
}
