/*
 * Checks that the editor's controls follow the processor and the theme. The tests change processor
 * state, parameters or the appearance, call the matching sync function by hand and compare the
 * controls with the theme's current role colours. The theme state is shared by the whole process,
 * so tests that compare colours choose an appearance before building their editor. Later tests
 * cover a theme switch during a timed message and a full restore from the processor.
 */
#include "editor/EditorSyncTestAccess.h"

#include "processor/ParameterLayout.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorSyncTestAccess;
namespace theme = trovik::theme;
namespace role = trovik::theme::role;

juce::Colour accent()
{
    // Read afresh at each call, because the accent belongs to the current theme state and may
    // change with it.
    return juce::Colour (theme::getState().accentColour);
}

void addKickRow (VexlaAudioProcessor& processor)
{
    Vexla::PatternData pattern;
    pattern.name = "Beat";
    // One row with four hits is enough for the fill button to become available.
    pattern.instruments[Vexla::BD] = "x...x...x...x...";
    processor.editEngine.loadPattern (pattern);
}

TEST (EditorSync, FillButtonColoursFollowTheFillState)
{
    // Set before the editor is built, so its first colours already come from this appearance.
    vexla::test::showAppearance (0);
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& fill = Access::fillButton (editor);

    // The four colours that tell the button's states apart; the outline uses a colour id of the
    // editor's own look and feel.
    struct Expected
    {
        juce::Colour button, on, text, outline;
    };
    const auto check = [&] (const Expected& e, const char* state)
    {
        EXPECT_EQ (fill.findColour (juce::TextButton::buttonColourId), e.button) << state;
        EXPECT_EQ (fill.findColour (juce::TextButton::buttonOnColourId), e.on) << state;
        EXPECT_EQ (fill.findColour (juce::TextButton::textColourOffId), e.text) << state;
        EXPECT_EQ (fill.findColour (VexlaAudioProcessorEditor::FillModeButtonLookAndFeel::fillModeOutlineColourId), e.outline) << state;
    };

    Access::syncFillButton (editor);
    check ({theme::roleColour (role::mantle), theme::roleColour (role::mantle), theme::roleColour (role::overlay0), theme::roleColour (role::surface2)}, "nothing to fill");
    EXPECT_FALSE (fill.getToggleState());

    addKickRow (processor);
    Access::syncFillButton (editor);
    check ({theme::roleColour (role::surface0), theme::roleColour (role::surface1), theme::readableAccent(), accent()}, "fill available");

    // The fill is switched on through its parameter, as a host would do it, and after the sync the
    // engine and the button must both agree.
    processor.parameters.getParameter (ParameterIds::fillMode)->setValueNotifyingHost (1.0f);
    Access::syncFillButton (editor);
    EXPECT_TRUE (processor.editEngine.fillActive);
    check ({accent(), accent(), theme::textOnFilledButton (accent()), accent()}, "fill active");
    EXPECT_TRUE (fill.getToggleState());
}

TEST (EditorSync, AHostSwitchingFillOnWithoutRowsFallsBackToOff)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto* fillMode = processor.parameters.getParameter (ParameterIds::fillMode);
    // No pattern has been loaded, so there is nothing to fill. The sync has to write 0 back to the
    // parameter, or the host would go on showing a fill that the engine does not play.
    fillMode->setValueNotifyingHost (1.0f);
    Access::syncFillButton (editor);
    EXPECT_EQ (fillMode->getValue(), 0.0f);
    EXPECT_FALSE (processor.editEngine.fillActive);
}

TEST (EditorSync, KitButtonNamesTheActiveKitOrAsksForOne)
{
    VexlaAudioProcessor processor;
    {
        // The catalog is changed under the engine's spin lock, and the inner scope releases it
        // before the editor is built.
        const juce::SpinLock::ScopedLockType lock (processor.editEngine.lock);
        // An id that matches no kit leads to the prompt. It is set before construction, so the
        // editor's own start-up must produce the text without a sync call.
        processor.editEngine.catalog.selectedId = "no_such_kit";
    }
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    EXPECT_EQ (Access::kitButton (editor).getButtonText(), "Choose a MIDI kit");
}

TEST (EditorSync, HelpButtonShowsAnUpdateAndReturnsToItsQuestionMark)
{
    vexla::test::showAppearance (0);
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& help = Access::helpButton (editor);

    trovik::UpdateChecker::Snapshot snapshot;
    snapshot.status = trovik::UpdateChecker::Status::updateAvailable;
    snapshot.latestVersion = "1.4.0";
    // Placing a snapshot in the checker gives the notice its state without asking a server.
    processor.updateChecker.setSnapshot (snapshot);
    Access::showUpdateNotice (editor);
    const auto pink = theme::roleColour (role::pink);
    EXPECT_EQ (help.getButtonText(), "!");
    EXPECT_EQ (help.findColour (juce::TextButton::buttonColourId), pink);
    EXPECT_EQ (help.findColour (juce::TextButton::textColourOffId), theme::readableTextOn (pink, 4.5f));
    EXPECT_EQ (help.getTooltip(), "Update available - open Help & Privacy");

    // Only the status changes and latestVersion stays at 1.4.0, so the notice must go by the
    // status, not by whether a version is known.
    snapshot.status = trovik::UpdateChecker::Status::upToDate;
    processor.updateChecker.setSnapshot (snapshot);
    Access::showUpdateNotice (editor);
    EXPECT_EQ (help.getButtonText(), "?");
    EXPECT_EQ (help.findColour (juce::TextButton::buttonColourId), theme::roleColour (role::surface0));
    EXPECT_EQ (help.getTooltip(), "Open Help & Privacy dialog");
}

TEST (EditorSync, AThemeChangeKeepsARunningMessagesColourAndRecoloursTheRest)
{
    vexla::test::showAppearance (0);
    VexlaAudioProcessor processor;
    addKickRow (processor);
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    Access::applyTheme (editor);
    // Kept to prove below that the two appearances differ; otherwise a button that was never
    // recoloured could pass.
    const auto darkFill = Access::fillButton (editor).findColour (juce::TextButton::buttonColourId);
    // A fixed colour passed in by the test, so the theme change cannot work it out again and has
    // to leave it as it is.
    const juce::Colour messageColour (0xff123456);
    Access::startTimedMessage (editor, "Status: Saved", messageColour);

    vexla::test::showAppearance (1);
    Access::applyTheme (editor);
    EXPECT_EQ (Access::statusLabel (editor).findColour (juce::Label::textColourId), messageColour);
    EXPECT_NE (Access::fillButton (editor).findColour (juce::TextButton::buttonColourId), darkFill);
    EXPECT_EQ (Access::fillButton (editor).findColour (juce::TextButton::buttonColourId), theme::roleColour (role::surface0));
    EXPECT_EQ (Access::helpButton (editor).findColour (juce::TextButton::buttonColourId), theme::roleColour (role::surface0));
    EXPECT_EQ (Access::mute (editor, 0).findColour (juce::DrawableButton::backgroundOnColourId), theme::roleColour (role::surface1));
    EXPECT_NE (Access::mute (editor, 0).getNormalImage(), nullptr);
    // Puts the shared appearance back for later tests. The checks above are EXPECTs, which do not
    // leave the test on failure, so this line is still reached.
    vexla::test::showAppearance (0);
}

TEST (EditorSync, ARestoreMovesKnobsAndLabelsAndLeavesNoEditBehind)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    // Plants a baseline, a chip pattern and undo and redo entries, so the checks at the end have
    // something that must be cleared.
    Access::leavePendingEditState (editor);
    // Storing into the raw atomic tells no listener, so the knobs can move only through the sync
    // below.
    processor.parameters.getRawParameterValue ("speed")->store (4.0f);
    processor.parameters.getRawParameterValue ("humanize")->store (0.5f);
    processor.parameters.getRawParameterValue ("drift")->store (0.25f);
    processor.parameters.getRawParameterValue ("chaos")->store (0.75f);

    Access::syncFromProcessor (editor);
    EXPECT_EQ (Access::knob (editor, "speed").getValue(), 4.0);
    // Labels turn values into words: speed 4 reads as 1/32 and humanize 0.5 as Human, while drift
    // and chaos show percentages, 0.25 becoming 25%.
    EXPECT_EQ (Access::valueLabel (editor, "speed").getText(), "1/32");
    EXPECT_EQ (Access::valueLabel (editor, "humanize").getText(), "Human");
    EXPECT_EQ (Access::valueLabel (editor, "drift").getText(), "25%");
    EXPECT_EQ (Access::valueLabel (editor, "chaos").getText(), "75%");
    EXPECT_FALSE (Access::pendingEditStateLeft (editor));
    EXPECT_TRUE (Access::historyEmpty (editor));
}
} // namespace
