/*
 * Decides what the single line of text says and keeps it in place. Timed messages, hover hints,
 * texts from the strip and the song row, outside changes and a pending edit compete for it:
 * updateStatusLine gathers them and StatusLine::choose picks one. showTimedStatus and mouseEnter
 * write to the label at once and leave statusExpiryMs or hoverText behind for the next update to
 * weigh.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/EditorHoverHints.h"
#include "editor/ProcessorSelection.h"
#include "trovik/ui/ThemeColours.h"

// The status line at the bottom of the window, and the hints of the controls under the mouse.

namespace
{
/** The status line is text only: clicks go through it and it offers no tooltip of its own. */
void makeInert (juce::Label& label)
{
    label.setInterceptsMouseClicks (false, false);
    label.setMouseCursor (juce::MouseCursor::NormalCursor);
    label.setTooltip ({});
}
} // namespace

void VexlaAudioProcessorEditor::showStatusText (const juce::String& text, juce::Colour colour)
{
    // The place is given back on each call because hideStatusText shrinks the label to nothing.
    statusLabel.setBounds (statusTextArea);
    makeInert (statusLabel);
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);
}

void VexlaAudioProcessorEditor::hideStatusText()
{
    statusLabel.setBounds ({});
    makeInert (statusLabel);
    statusLabel.setText ({}, juce::dontSendNotification);
    // Back to the neutral colour, so that the colour of the last message does not stay on the
    // label.
    statusLabel.setColour (juce::Label::textColourId, trovik::theme::readableSubtext1());
}

// There is no queue: a message that is still running loses both its text and its remaining time to
// the new one.
void VexlaAudioProcessorEditor::showTimedStatus (const juce::String& text, juce::Colour colour, juce::uint32 durationMs)
{
    // The label gets its place back at the next tick, which also keeps it there while the message runs.
    statusExpiryMs = StatusLine::expiryFor (millisecondCounter(), durationMs);
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);
}

void VexlaAudioProcessorEditor::updateStatusLine (const juce::String& stripText, const juce::String& rowText)
{
    StatusLine::Inputs inputs;
    // The clock is read once, so the expiry test and the choice below judge the same moment.
    inputs.nowMs = millisecondCounter();
    // A message found over gives up its expiry, so that it cannot come back when the counter has
    // run on for another 2^31 ms.
    if (!StatusLine::timedMessageRunning (statusExpiryMs, inputs.nowMs))
        statusExpiryMs = 0;
    inputs.statusExpiryMs = statusExpiryMs;
    inputs.lastOutsideChangeMs = processor.lastExternalChangeMs;
    inputs.hoverText = hoverText;
    inputs.stripText = stripText;
    inputs.rowText = rowText;
    inputs.editPending = ProcessorSelection::isEditPending (processor);

    const auto choice = StatusLine::choose (inputs);
    switch (choice.rule)
    {
        // showTimedStatus has already set the words and colour, and they are kept nowhere but in
        // the label. Just its place and its inert behaviour are renewed here.
        case StatusLine::Rule::timedMessage:
            statusLabel.setBounds (statusTextArea);
            makeInert (statusLabel);
            return;
        case StatusLine::Rule::hidden:
            hideStatusText();
            return;
        // Listed one by one with no default, so that a compiler which checks switches over enums
        // can point out a rule added later.
        case StatusLine::Rule::outsideChange:
        case StatusLine::Rule::hover:
        case StatusLine::Rule::sectionStripHover:
        case StatusLine::Rule::songRowHover:
        case StatusLine::Rule::pendingEdit:
            break;
    }
    showStatusText (choice.text, StatusLine::colourFor (choice.tone));
}

std::optional<juce::String> VexlaAudioProcessorEditor::hoverHintFor (const juce::Component* component)
{
    using EditorHoverHints::Control;
    // Built anew on each call, so it holds the buttons as they are now. A button that does not
    // exist gives a null entry.
    const std::pair<const juce::Component*, Control> controls[] = {
        {helpButton.get(), Control::help},
        {projectsButton.get(), Control::projects},
        {jsonButton.get(), Control::json},
        {&patternsLabel, Control::patternsLabel},
        {writeButton.get(), Control::write},
        {revertButton.get(), Control::revert},
        {&autoAdvanceButton, Control::autoAdvance},
        {individualExportToggle.get(), Control::exportToggle},
        {octaveUpButton.get(), Control::octaveUp},
        {octaveDownButton.get(), Control::octaveDown},
        {&kitButton, Control::kit},
        {presetHistoryButton.get(), Control::presetHistory},
        {resetButton.get(), Control::reset},
        {fillButton.get(), Control::fill},
        {&drumGrid, Control::drumGrid},
        {&humanizeSlider, Control::humanize},
        {&driftSlider, Control::drift},
        {&chaosSlider, Control::chaos},
        {&speedSlider, Control::speed},
    };

    EditorHoverHints::Context context;
    // The null test keeps a null component from matching the entry of a missing button.
    const auto found = std::find_if (std::begin (controls), std::end (controls), [component] (const auto& entry)
                                     { return entry.first != nullptr && entry.first == component; });
    if (found == std::end (controls))
    {
        int muteRow = -1;
        for (int i = 0; i < muteButtons.size(); ++i)
            if (component != nullptr && muteButtons[i] == component)
                muteRow = i;
        // Neither in the table nor a mute button: the component has no hint, which differs from a
        // hint with empty text.
        if (muteRow < 0)
            return std::nullopt;

        context.muteRow = muteRow;
        // Without a value for this row the context keeps its default.
        if (const auto* value = processor.muteValues[muteRow])
            context.muteValue = value->load();
        return EditorHoverHints::textFor (Control::mute, context);
    }

    switch (found->second)
    {
        case Control::help:
            context.updateAvailable = processor.updateChecker.isUpdateAvailable();
            break;
        case Control::exportToggle:
            context.showIndividualExports = showIndividualExports;
            break;
        case Control::fill:
        {
            {
                // A juce::SpinLock cannot be taken twice by the same thread, so the inner braces
                // must release it before hasActiveRows is called. Widening this scope would hang
                // the editor.
                const juce::SpinLock::ScopedLockType hold (processor.editEngine.lock);
                context.fillActive = processor.editEngine.fillActive;
            }
            // hasActiveRows takes the lock itself.
            context.hasActiveRows = !context.fillActive && processor.editEngine.hasActiveRows();
            break;
        }
        case Control::drumGrid:
            // The grid supplies its own text, so the hint can follow what the grid has to say at
            // this moment.
            context.gridTooltip = drumGrid.getTooltip();
            break;
        default:
            break;
    }
    return EditorHoverHints::textFor (found->second, context);
}

void VexlaAudioProcessorEditor::mouseEnter (const juce::MouseEvent& event)
{
    if (event.eventComponent == &statusLabel)
        return;

    // A component without a hint leaves hoverText alone, so a hint that no mouseExit has cleared
    // is shown again below.
    if (const auto hint = hoverHintFor (event.eventComponent))
        hoverText = *hint;
    // A hint replaces whatever the line shows, a running timed message included; its time runs on.
    if (hoverText.isNotEmpty())
        showStatusText (hoverText, trovik::theme::readableSubtext1());
}

void VexlaAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    // Just the remembered text goes. The label shows the hint until updateStatusLine next makes
    // its choice.
    hoverText = {};
}
