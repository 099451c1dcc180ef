/*
 * Builds real processors and editors and checks what construction leaves behind: the child
 * components and their stacking, the undo state, the dialogs, the value labels, the layout
 * rectangles and the painted background. EditorTestAccess hands the tests the editor's members,
 * partly as tables of expected states that the tests loop over. A test prepares its processor
 * first, because the editor takes over counters, pending edits and parameter values while it is
 * being built, and the processor has to outlive the editor. The layout and paint tests mostly
 * remove the view controls and lay out again, so that their numbers come from one fixed table.
 * Colours are compared through the theme's roles with a small tolerance, and the last test writes
 * images only on request.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/PatternDragGhost.h"
#include "editor/ProjectDirtyOverlay.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

/** Reaches the editor's members. */
struct EditorTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    static Editor::ContentWrapper& wrapper (Editor& e) { return e.contentWrapper; }

    // One row of an expectation table, pairing a component with the state it should have once the
    // editor is built. The pointer is borrowed from the editor, so a row is usable only while that
    // editor lives.
    struct Child
    {
        // Labels failure messages and serves as a lookup key in the stacking test. Rows, knobs and
        // knob labels share names, so only the unique names can be looked up.
        const char* name;
        juce::Component* component;
        bool visible;
        // Checked only when true; false makes no statement about the cursor.
        bool pointingHand;
    };

    // Lists the children that the constructor moves into the wrapper, with the visibility expected
    // for a returning user, so the welcome dialog counts as hidden. The list's order is not the
    // stacking order; the stacking test keeps its own list for that.
    static std::vector<Child> childrenAfterConstruction (Editor& e)
    {
        std::vector<Child> children{
            {"brandTitle", &e.brandTitle, true, false},
            {"presetSelectOverlay", e.presetSelectOverlay.get(), false, false},
            {"presetHistoryButton", e.presetHistoryButton.get(), false, true},
            {"resetButton", e.resetButton.get(), false, true},
            {"fillButton", e.fillButton.get(), false, true},
            {"drumGrid", &e.drumGrid, true, false},
            {"allRowsExportButton", e.allRowsExportButton.get(), true, false},
            {"individualExportToggle", e.individualExportToggle.get(), true, true},
            {"helpButton", e.helpButton.get(), true, true},
            {"octaveUpButton", e.octaveUpButton.get(), false, true},
            {"octaveDownButton", e.octaveDownButton.get(), false, true},
            {"octaveLabel", &e.octaveLabel, false, false},
            {"kitButton", &e.kitButton, true, true},
            {"kitOverlay", e.kitOverlay.get(), false, false},
            {"statusLabel", &e.statusLabel, true, false},
            {"sectionsLabel", &e.sectionsLabel, true, false},
            {"autoAdvanceButton", &e.autoAdvanceButton, true, true},
        };
        // Each row adds three entries, and of these only the row export button starts hidden.
        for (int i = 0; i < EditorLayout::rowCount; ++i)
        {
            children.push_back ({"instrument row", e.instrumentRows[i], true, false});
            children.push_back ({"row export button", e.rowExportButtons[i], false, false});
            children.push_back ({"mute button", e.muteButtons[i], true, true});
        }
        for (auto* slider : {&e.humanizeSlider, &e.driftSlider, &e.speedSlider, &e.chaosSlider})
            children.push_back ({"knob", slider, true, false});
        for (auto* label : {&e.humanizeLabel, &e.humanizeValueLabel, &e.driftLabel, &e.driftValueLabel,
                            &e.speedLabel, &e.speedValueLabel, &e.chaosLabel, &e.chaosValueLabel})
            children.push_back ({"knob label", label, true, false});

        const std::vector<Child> secondHalf{
            {"sectionStrip", e.sectionStrip.get(), true, false},
            {"writeButton", e.writeButton.get(), true, true},
            {"revertButton", e.revertButton.get(), true, true},
            {"patternsLabel", &e.patternsLabel, true, false},
            {"songRowViewport", &e.songRowViewport, true, false},
            {"jsonOverlay", e.jsonOverlay.get(), false, false},
            {"projectLibrary", e.projectLibrary.get(), false, false},
            {"projectDirtyOverlay", e.projectDirtyOverlay.get(), false, false},
            {"chainNameOverlay", e.chainNameOverlay.get(), false, false},
            {"confirmationOverlay", e.confirmationOverlay.get(), false, false},
            {"jsonButton", e.jsonButton.get(), true, true},
            {"projectsButton", e.projectsButton.get(), true, true},
            {"helpDialog", e.helpDialog.get(), false, false},
            {"supportDialog", e.supportDialog.get(), false, false},
            {"welcomeDialog", e.welcomeDialog.get(), false, false},
        };
        children.insert (children.end(), secondHalf.begin(), secondHalf.end());
        return children;
    }

    /** The controls built after the children were moved into the wrapper, with their visibility
        once construction has ended (the display menu stands in for the zoom control, the theme
        menu and the OpenGL switch). */
    static std::vector<Child> viewControls (Editor& e)
    {
        // Reads the theme button through displayMenu, so this must not be called after
        // removeViewControls, which leaves that pointer null.
        return {{"popupHost", &e.contentWrapper.popupHost, true, false},
                {"dragGhost", e.dragGhost.get(), false, false},
                {"zoomControl", e.zoomControl.get(), false, false},
                {"openGLButton", e.openGLButton.get(), false, false},
                {"themeMenu", e.themeMenu.get(), false, false},
                {"displayMenu", e.displayMenu.get(), true, false},
                {"themeButton", &e.displayMenu->getThemeButton(), true, false}};
    }

    static juce::Component* resizeCorner (Editor& e) { return e.resizeCorner.get(); }
    static PatternUndoSnapshot captureUndoSnapshot (Editor& e) { return e.captureUndoSnapshot(); }
    static juce::Component* songRow (Editor& e) { return e.songRow.get(); }
    static juce::Component* dragGhost (Editor& e) { return e.dragGhost.get(); }
    // Read by the tests to tell whether construction laid the window out once or twice.
    static int layoutPasses (Editor& e) { return e.layoutPasses; }
    static bool welcomeShown (Editor& e) { return e.welcomeDialog->isVisible(); }
    static const HelpComponent& helpDialog (Editor& e) { return *e.helpDialog; }
    static const trovik::SupportDialog& supportDialog (Editor& e) { return *e.supportDialog; }
    static const trovik::WelcomeDialog& welcomeDialog (Editor& e) { return *e.welcomeDialog; }
    static const UndoHistory& undoHistory (Editor& e) { return e.undoHistory; }
    // The restore counter comes first and the change counter second; the start-up test compares
    // the pair in that order.
    static std::pair<juce::uint64, juce::uint64> seenCounters (Editor& e) { return {e.seenRestoreCounter, e.seenChangeCounter}; }
    static int lastSectionIndex (Editor& e) { return e.lastSectionIndex; }
    static bool hasVBlankAttachment (Editor& e) { return e.vblankAttachment != nullptr; }
    static bool hasEditBaseline (Editor& e) { return e.sectionEditBaseline.has_value(); }

    /** Without the view controls the layout keeps its zoom-free table. */
    static void removeViewControls (Editor& e)
    {
        // Deleting a JUCE component also takes it out of its parent, so these four are gone from
        // the wrapper afterwards. Nothing is laid out again here: the caller has to call
        // layoutChildren or change the editor's size before it reads any bounds.
        e.displayMenu.reset();
        e.themeMenu.reset();
        e.openGLButton.reset();
        e.zoomControl.reset();
    }

    /** The seven areas the layout stores for the painting, in declaration order. */
    static std::array<juce::Rectangle<int>, 7> areas (Editor& e)
    {
        // Tests index into this array: 5 is the status bar and 6 the status text area, so a
        // reordering here would shift what they check.
        return {e.headerSeparatorArea, e.controlPanelArea, e.rowsPanelArea, e.leftFooterArea, e.rightFooterArea, e.statusBarArea, e.statusTextArea};
    }

    // The names are the keys of the expected bounds in the layout test, which looks them up with
    // at(); a name added here without a rectangle there throws.
    static std::vector<std::pair<const char*, juce::Component*>> placedChildren (Editor& e)
    {
        return {{"helpButton", e.helpButton.get()},
                {"drumGrid", &e.drumGrid},
                {"individualExportToggle", e.individualExportToggle.get()},
                {"allRowsExportButton", e.allRowsExportButton.get()},
                {"kitButton", &e.kitButton},
                {"speed name", &e.speedLabel},
                {"speed value", &e.speedValueLabel},
                {"speed knob", &e.speedSlider},
                {"chaos knob", &e.chaosSlider},
                {"sectionsLabel", &e.sectionsLabel},
                {"autoAdvanceButton", &e.autoAdvanceButton},
                {"statusLabel", &e.statusLabel}};
    }

    static trovik::DisplayMenu& displayMenu (Editor& e) { return *e.displayMenu; }

    static bool muteIsAttached (Editor& e, int i) { return e.muteAttachments[i] != nullptr; }

    static juce::Component& row (Editor& e, int i) { return *e.instrumentRows[i]; }
    static juce::Component& mute (Editor& e, int i) { return *e.muteButtons[i]; }
    static juce::Component& presetSelectOverlay (Editor& e) { return *e.presetSelectOverlay; }
    static juce::Component& kitOverlay (Editor& e) { return *e.kitOverlay; }
    // Builds a fresh set of callbacks. They open the card of this editor, so use them only while
    // it lives.
    static DeviceProfileOverlay::Callbacks kitCallbacks (Editor& e) { return e.makeKitCallbacks(); }
    static Editor::ConfirmationOverlay& confirmation (Editor& e) { return *e.confirmationOverlay; }

    static juce::Label& octaveLabel (Editor& e) { return e.octaveLabel; }

    static juce::String valueText (Editor& e, const char* knob)
    {
        // The keys equal the parameter IDs, which lets a test use one string both to set a
        // parameter and to read its label. An unknown key makes at() throw instead of returning a
        // wrong label.
        const std::map<juce::String, juce::Label*> labels{{"humanize", &e.humanizeValueLabel},
                                                          {"drift", &e.driftValueLabel},
                                                          {"speed", &e.speedValueLabel},
                                                          {"chaos", &e.chaosValueLabel}};
        return labels.at (knob)->getText();
    }
};

namespace
{
using Access = EditorTestAccess;
namespace theme = trovik::theme;

// Asks the theme at the time of the call, so expected colours follow the theme in use rather than
// fixed values.
juce::Colour roleAt (int role)
{
    return theme::roleColour (role);
}

TEST (EditorConstruction, EveryChildLivesInTheWrapperWithItsVisibilityAndTheAccentIsTeal)
{
    // The accent starts on another role, so finding teal later proves that building the editor set
    // it and that it was not simply left over in the shared theme state.
    theme::getState().accentRole = theme::role::mauve;
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& wrapper = Access::wrapper (editor);

    EXPECT_EQ (theme::getState().accentRole, theme::role::teal);
    auto children = Access::childrenAfterConstruction (editor);
    const auto controls = Access::viewControls (editor);
    children.insert (children.end(), controls.begin(), controls.end());
    for (const auto& child : children)
    {
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE (child.component, nullptr) << child.name;
        EXPECT_EQ (child.component->getParentComponent(), &wrapper) << child.name;
        EXPECT_EQ (child.component->isVisible(), child.visible) << child.name;
        if (child.pointingHand)
        {
            EXPECT_EQ (child.component->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor)) << child.name;
        }
    }
    // The mute buttons are in the table already, but their parameter attachments are separate
    // objects and need their own check.
    for (int i = 0; i < EditorLayout::rowCount; ++i)
        EXPECT_TRUE (Access::muteIsAttached (editor, i)) << "row " << i;
    EXPECT_TRUE (editor.getWantsKeyboardFocus());

    auto* songRow = Access::songRow (editor);
    ASSERT_NE (songRow, nullptr);
    // The song row is missing from the table because its parent is not the wrapper: it sits
    // somewhere inside a scrolling viewport.
    EXPECT_NE (songRow->findParentComponentOfClass<trovik::SmoothViewport>(), nullptr);
    EXPECT_TRUE (songRow->isVisible());
    // Both flags start true, so the check can pass only if the ghost really reports false for
    // itself and for its children. A ghost that took clicks would cover whatever lies under the
    // pointer during a drag.
    bool ghostClicks = true, ghostChildClicks = true;
    Access::dragGhost (editor)->getInterceptsMouseClicks (ghostClicks, ghostChildClicks);
    EXPECT_FALSE (ghostClicks || ghostChildClicks);

    // The editor keeps just two direct children. JUCE draws higher indices later, so the resize
    // corner at index 1 stays above the wrapper that holds everything else.
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    EXPECT_EQ (editor.getChildComponent (0), &wrapper);
    EXPECT_EQ (editor.getChildComponent (1), Access::resizeCorner (editor));
    EXPECT_TRUE (wrapper.isVisible());
}

// In JUCE, child index 0 is at the back and the highest index in front. The children listed here
// must therefore have falling indices, the first one built being the frontmost.
TEST (EditorConstruction, TheWrapperReversesTheStackingAndKeepsThePopupHostOnTop)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& wrapper = Access::wrapper (editor);

    // Children in the order the constructor adds them to the editor (the status line is left
    // out: each layout brings it to the front).
    std::map<juce::String, juce::Component*> byName;
    // Repeated names overwrite one another in the map. This does no harm, since only unique names
    // are looked up below.
    for (const auto& child : Access::childrenAfterConstruction (editor))
        byName[child.name] = child.component;
    const char* const constructionOrder[] = {"brandTitle", "presetSelectOverlay", "presetHistoryButton", "resetButton", "fillButton",
                                             "drumGrid", "allRowsExportButton", "individualExportToggle", "helpButton",
                                             "octaveUpButton", "octaveDownButton", "octaveLabel", "kitButton", "kitOverlay",
                                             "sectionsLabel", "autoAdvanceButton", "sectionStrip", "writeButton", "revertButton",
                                             "patternsLabel", "songRowViewport", "jsonOverlay", "projectLibrary",
                                             "projectDirtyOverlay", "chainNameOverlay", "confirmationOverlay", "jsonButton",
                                             "projectsButton", "helpDialog", "supportDialog", "welcomeDialog"};
    // Starts one past the highest index, so the first name passes with any valid index. After that
    // each index must be strictly smaller, though gaps are allowed for children not listed here.
    int previous = wrapper.getNumChildComponents();
    for (const auto* name : constructionOrder)
    {
        // A component that is not a child gives -1. No later index can be smaller than that, so
        // the next name fails, and the check after the loop pins the last name to 0.
        const auto index = wrapper.getIndexOfChildComponent (byName.at (name));
        EXPECT_LT (index, previous) << name << " is not behind the child the editor had before it";
        previous = index;
    }
    EXPECT_EQ (wrapper.getIndexOfChildComponent (byName.at ("welcomeDialog")), 0);

    // Added after the move, the drag ghost and the view controls still stay below the host.
    EXPECT_EQ (wrapper.getChildComponent (wrapper.getNumChildComponents() - 1), &wrapper.popupHost);
    for (const auto& control : Access::viewControls (editor))
    {
        if (control.component != &wrapper.popupHost)
        {
            // brandTitle is the frontmost of the names checked above, so lying in front of it
            // means lying in front of all of them.
            EXPECT_GT (wrapper.getIndexOfChildComponent (control.component), wrapper.getIndexOfChildComponent (byName.at ("brandTitle"))) << control.name;
        }
    }
}

TEST (EditorConstruction, StartUpArmsTheHistoryAndTakesTheProcessorsCounters)
{
    VexlaAudioProcessor processor;
    // The two counters get different non-zero values before the editor exists, so an editor that
    // swapped them or started from zero would be noticed.
    processor.stateRestoreCounter = 5;
    processor.externalChangeCounter = 7;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));

    EXPECT_TRUE (processor.sectionSelectCallback != nullptr);
    const auto& history = Access::undoHistory (editor);
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_TRUE (history.armed);
    // The history's current entry must match a snapshot taken now; otherwise the first change
    // would be compared with a state the user never saw.
    EXPECT_TRUE (snapshotsEqual (history.current, Access::captureUndoSnapshot (editor)));
    EXPECT_EQ (Access::seenCounters (editor), std::make_pair (juce::uint64 (5), juce::uint64 (7)));
    EXPECT_EQ (Access::lastSectionIndex (editor), processor.editEngine.getCurrentSectionIndex());
    EXPECT_TRUE (Access::hasVBlankAttachment (editor));
    // Multiplying before dividing matters in integer arithmetic, where height divided by width
    // alone would be 0. With a logical size of 960 by 518, a width of 960 gives 960 * 518 / 960 =
    // 518.
    EXPECT_EQ (editor.getWidth() * EditorLayout::logicalHeight / EditorLayout::logicalWidth, editor.getHeight());
}

TEST (EditorConstruction, TheWindowIsLaidOutAgainOnlyWhenTheWelcomeShows)
{
    {
        VexlaAudioProcessor processor;
        // The processor is passed directly, without the returning-user helper, so whether the
        // welcome shows can depend on stored state. The expected count is derived from what
        // happened: two passes if it shows, otherwise one.
        VexlaAudioProcessorEditor editor (processor);
        EXPECT_EQ (Access::layoutPasses (editor), Access::welcomeShown (editor) ? 2 : 1);
    }

    VexlaAudioProcessor processor;
    // With the welcome acknowledged before the editor is built, the result no longer depends on
    // stored state and exactly one layout pass is expected.
    processor.telemetryClient.acknowledgeWelcome();
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    EXPECT_FALSE (Access::welcomeShown (editor));
    EXPECT_EQ (Access::layoutPasses (editor), 1);
}

TEST (EditorConstruction, TheDialogsGetTheBridgesIdAndTheWindowsTexts)
{
    VexlaAudioProcessor processor;
    ASSERT_NE (processor.mcpBridge, nullptr);
    {
        // The inner scope destroys this editor before the bridge is reset further down, so no open
        // editor sees the bridge disappear.
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        EXPECT_EQ (Access::helpDialog (editor).getMcpInstanceId(), processor.mcpBridge->getInstanceId());
        // Without this the comparison above would also pass if both ids were empty.
        EXPECT_TRUE (Access::helpDialog (editor).getMcpInstanceId().isNotEmpty());

        const auto& support = Access::supportDialog (editor).getConfig();
        EXPECT_EQ (support.productId, "vexla");
        EXPECT_EQ (support.productName, "Vexla");
        EXPECT_EQ (support.version, processor.telemetryClient.getConfig().version);
        EXPECT_EQ (support.pluginFormat, processor.telemetryClient.getConfig().pluginFormat);
        EXPECT_EQ (support.attachProjectText, "Include current project JSON");
        EXPECT_TRUE (support.dawNameProvider != nullptr);

        EXPECT_EQ (Access::welcomeDialog (editor).getMessage(),
                   "Vexla turns drum patterns into editable song sections. MIDI only. Place it before an instrument. Use ? for details.");
    }

    // An editor must also open on a processor without a bridge, in which case the help dialog
    // holds an empty id.
    processor.mcpBridge.reset();
    VexlaAudioProcessorEditor editor (processor);
    EXPECT_EQ (Access::helpDialog (editor).getMcpInstanceId(), juce::String());
}

TEST (EditorConstruction, APendingSectionEditSurvivesClosingAndReopening)
{
    VexlaAudioProcessor processor;
    {
        // The dirty flag and the baseline together describe one pending edit, so both are written
        // under the selection lock. The block releases the lock before an editor is built.
        const juce::ScopedLock selection (processor.selectionLock);
        processor.patternBufferDirty = true;
        // A baseline the song differs from: one equal to the song ends the edit.
        auto baseline = *processor.editEngine.getSong();
        baseline.sections[0].name = "Before";
        processor.dirtyProjectBaseline = baseline;
    }
    // The first round shows that opening picks up the pending edit. The second shows that closing
    // the first editor neither ended the edit nor dropped its baseline.
    for (int opening = 0; opening < 2; ++opening)
    {
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        EXPECT_TRUE (Access::hasEditBaseline (editor)) << opening;
    }
    const juce::ScopedLock selection (processor.selectionLock);
    EXPECT_TRUE (processor.patternBufferDirty);
    EXPECT_TRUE (processor.dirtyProjectBaseline.has_value());
}

TEST (EditorConstruction, TheKitEditorsQuestionsUseTheWindowsCard)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    const auto callbacks = Access::kitCallbacks (editor);
    auto& card = Access::confirmation (editor);
    const auto question = juce::MessageBoxOptions()
                              .withTitle ("Unsaved kit changes")
                              .withMessage ("Discard the changes to this kit?")
                              .withButton ("Discard Changes")
                              .withButton ("Keep Editing");

    // Runs the same question twice on one card. The confirm button must answer 1 and the cancel
    // button 0, and since the card is reused, the second round also shows that it can be opened
    // again after closing.
    for (const auto& [chooseFirst, expected] : {std::pair{true, 1}, {false, 0}})
    {
        // -1 is neither of the two valid answers, so it reveals both a callback that never ran and
        // one that ran too early.
        int answer = -1;
        callbacks.showKitMessage (question, [&answer] (int result)
                                  { answer = result; });
        ASSERT_TRUE (card.isVisible());
        EXPECT_EQ (card.confirmButton.getButtonText(), "Discard Changes");
        EXPECT_EQ (answer, -1) << "answered only when chosen";
        (chooseFirst ? card.confirmButton : card.cancelButton).onClick();
        // onClick is called directly rather than through a simulated mouse click, so the answer
        // has to be there as soon as the call returns.
        EXPECT_EQ (answer, expected);
        EXPECT_FALSE (card.isVisible());
    }
}

TEST (EditorConstruction, KnobAndOctaveLabelsShowTheProcessorsValues)
{
    struct Case
    {
        const char* knob;
        float value;
        const char* text;
    };
    // The humanize values 0.849 and 0.85 sit on either side of the step from Loose to Drunk. A
    // drift of 0.125 is 12.5 percent and must read 12%, not 13%. The speed values are fractions,
    // which must still resolve to a named note length.
    const Case cases[] = {
        {"humanize", 0.15f, "Tight"},
        {"humanize", 0.849f, "Loose"},
        {"humanize", 0.85f, "Drunk"},
        {"drift", 0.125f, "12%"},
        {"chaos", 0.5f, "50%"},
        {"speed", 0.4f, "1/8"},
        {"speed", 2.5f, "1/16T"},
    };
    for (const auto& c : cases)
    {
        VexlaAudioProcessor processor;
        // Writes the raw atomic behind the parameter before the editor exists, so the label has to
        // get its text from that value during construction and not from a later change message.
        processor.parameters.getRawParameterValue (c.knob)->store (c.value);
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        EXPECT_EQ (Access::valueText (editor, c.knob), c.text) << c.knob << " " << c.value;
    }

    // The first element is spelled as a std::pair because it fixes the element type for the whole
    // list. Zero is among the offsets since it must carry a plus sign.
    for (const auto& [offset, text] : {std::pair{-4, "Oct: -4"}, {0, "Oct: +0"}, {3, "Oct: +3"}})
    {
        VexlaAudioProcessor processor;
        processor.editEngine.octaveOffset = offset;
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        EXPECT_EQ (Access::octaveLabel (editor).getText(), text);
    }
}

TEST (EditorConstruction, MissingRawValuesReadAsRobotAndZeroPercent)
{
    VexlaAudioProcessor processor;
    // Humanize and drift get a clearly non-zero value, so a label that fell back to the parameter
    // would show something other than Robot or 0%.
    processor.parameters.getRawParameterValue ("humanize")->store (0.7f);
    processor.parameters.getRawParameterValue ("drift")->store (0.7f);
    // These pointers are cleared before the editor is built, since its constructor already fills
    // the labels and has to cope with null there.
    processor.humanizeValue = nullptr;
    processor.driftValue = nullptr;
    processor.chaosValue = nullptr;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));

    EXPECT_EQ (Access::valueText (editor, "humanize"), "Robot");
    EXPECT_EQ (Access::valueText (editor, "drift"), "0%");
    EXPECT_EQ (Access::valueText (editor, "chaos"), "0%");
}
TEST (EditorLayoutApplied, WithoutAZoomControlTheContentRunsTo508AndOnlyChildrenThatExistArePlaced)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    Access::removeViewControls (editor);
    // The kit overlay is hidden and gets unusual bounds, while the preset overlay is made visible.
    // After the layout the hidden one must still have its 1, 2, 3, 4 and the visible one must
    // cover the whole content.
    Access::kitOverlay (editor).setBounds (1, 2, 3, 4);
    Access::presetSelectOverlay (editor).setVisible (true);
    editor.layoutChildren();

    using Rect = juce::Rectangle<int>;
    // Rectangles are x, y, width, height in the wrapper's unscaled coordinates. The empty one for
    // statusLabel means that this layout gives the label no area.
    const std::map<juce::String, Rect> expected{
        {"helpButton", {922, 12, 28, 26}},
        {"drumGrid", {181, 151, 733, 249}},
        {"individualExportToggle", {913, 420, 22, 14}},
        {"allRowsExportButton", {910, 440, 28, 26}},
        {"kitButton", {660, 440, 240, 26}},
        {"speed name", {24, 417, 54, 20}},
        {"speed value", {24, 437, 54, 32}},
        {"speed knob", {75, 414, 98, 58}},
        {"chaos knob", {531, 414, 100, 58}},
        {"sectionsLabel", {16, 68, 48, 22}},
        {"autoAdvanceButton", {752, 64, 110, 30}},
        {"statusLabel", {}},
    };
    for (const auto& [name, child] : Access::placedChildren (editor))
        EXPECT_EQ (child->getBounds(), expected.at (name)) << name;

    // The panels stack with 6 pixel gaps: the rows panel ends at 145 + 261 = 406, the footers run
    // from 412 to 474, and the status bar runs from 480 to 508.
    const std::array<Rect, 7> areas{Rect{0, 50, 960, 1}, Rect{10, 59, 940, 80}, Rect{10, 145, 940, 261}, Rect{10, 412, 632, 62},
                                    Rect{650, 412, 300, 62}, Rect{10, 480, 940, 28}, Rect{22, 482, 916, 24}};
    EXPECT_EQ (Access::areas (editor), areas);

    // Six rows share the grid's 249 pixels, 41.5 each. The tops are rounded, so 192.5 becomes 193
    // and 275.5 becomes 276, and each height is the distance to the next top. That is why 42 and
    // 41 alternate and the sum stays 249, with neither gap nor overlap.
    const int rowY[] = {151, 193, 234, 276, 317, 359};
    const int rowH[] = {42, 41, 42, 41, 42, 41};
    for (int i = 0; i < EditorLayout::rowCount; ++i)
    {
        EXPECT_EQ (Access::row (editor, i).getBounds(), Rect (16, rowY[i], 160, rowH[i])) << "row " << i;
        // The mute button is inset by 10 pixels at the top and bottom of its row: in row 0 it
        // starts at 161 and is 22 high.
        EXPECT_EQ (Access::mute (editor, i).getBounds(), Rect (919, rowY[i] + 10, 20, rowH[i] - 20)) << "row " << i;
        EXPECT_TRUE (Access::mute (editor, i).isVisible());
    }

    EXPECT_EQ (Access::presetSelectOverlay (editor).getBounds(), Rect (0, 0, 960, 518));
    EXPECT_EQ (Access::kitOverlay (editor).getBounds(), Rect (1, 2, 3, 4));
}

TEST (EditorLayoutApplied, AtTheZoomControlsDefaultZoomTheRowsAreThoseOfTheTable)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    editor.setSize (EditorLayout::logicalWidth, EditorLayout::logicalHeight);

    EXPECT_EQ (Access::areas (editor)[5], juce::Rectangle<int> (10, 472, 940, 28)) << "status bar ends at 500";
    // With the content ending at 500 instead of 508, the rows share 241 pixels, about 40.17 each.
    // The fourth top is 151 + 120.5 = 271.5, rounded to 272, so the third row gets the extra pixel
    // and is 41 high.
    const int rowY[] = {151, 191, 231, 272, 312, 352};
    const int rowH[] = {40, 40, 41, 40, 40, 40};
    for (int i = 0; i < EditorLayout::rowCount; ++i)
        EXPECT_EQ (Access::row (editor, i).getBounds(), juce::Rectangle<int> (16, rowY[i], 160, rowH[i])) << "row " << i;
}

TEST (EditorLayoutApplied, TheDisplayMenuAndThemeButtonTakeTheStatusBarFromTheRight)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& displayMenu = Access::displayMenu (editor);

    auto& themeButton = displayMenu.getThemeButton();
    EXPECT_TRUE (displayMenu.isInHeader());
    EXPECT_EQ (themeButton.getParentComponent(), displayMenu.getParentComponent());
    EXPECT_TRUE (themeButton.isVisible());

    // 938 is the right end of the status text area in the zoom-free table, 22 + 916. The menu
    // takes its place from that edge, and y 474 with height 24 leaves 2 pixels above and below
    // inside the 28 pixel bar.
    EXPECT_EQ (displayMenu.getRight(), 938);
    EXPECT_EQ (displayMenu.getY(), 474);
    EXPECT_EQ (displayMenu.getHeight(), 24);
    // Both controls get only a lower bound for their width; the positions next to them are checked
    // relative to where they really start.
    EXPECT_GT (displayMenu.getWidth(), 8);
    EXPECT_EQ (themeButton.getRight(), displayMenu.getX() - 8);
    EXPECT_EQ (themeButton.getY(), 474);
    EXPECT_GT (themeButton.getWidth(), 39);
    // The text keeps its left edge at 22 and stops 8 pixels before the theme button. If the button
    // started at 800, the text would be 770 wide and end at 792.
    EXPECT_EQ (Access::areas (editor)[6], juce::Rectangle<int> (22, 474, themeButton.getX() - 8 - 22, 24)) << "status text area";
}

// Allows each colour channel to differ by up to 2, which absorbs rounding from blending: 100
// against 102 passes, 100 against 103 does not. Alpha is not compared.
bool near (juce::Colour a, juce::Colour b)
{
    const auto diff = [] (juce::uint8 x, juce::uint8 y)
    { return std::abs ((int)x - (int)y); };
    return diff (a.getRed(), b.getRed()) <= 2 && diff (a.getGreen(), b.getGreen()) <= 2 && diff (a.getBlue(), b.getBlue()) <= 2;
}

/** The wrapper of a freshly built editor, laid out without a zoom control and painted without its children. */
struct PaintedWrapper
{
    explicit PaintedWrapper (float scale)
    {
        auto& wrapper = Access::wrapper (editor);
        Access::removeViewControls (editor);
        editor.layoutChildren();
        // The snapshot paints children too; the background alone is under test.
        for (auto* child : wrapper.getChildren())
            child->setVisible (false);
        // The image covers the whole wrapper multiplied by the scale, so scale 2 gives 1920 by
        // 1036 pixels.
        image = wrapper.createComponentSnapshot (wrapper.getLocalBounds(), false, scale);
    }

    // Takes image pixels, not layout coordinates, so callers have to multiply by the scale
    // themselves.
    juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

    // Must stay declared before the editor: members are built in declaration order and destroyed
    // in reverse, so the processor exists before the editor uses it and outlives it.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor {vexla::test::returningUser (processor)};
    juce::Image image;
};

TEST (EditorBackground, PanelsOutlinesRowLinesAndCaptionFollowTheLayout)
{
    const PaintedWrapper painted (1.0f);
    const auto base = roleAt (theme::role::base), surface0 = roleAt (theme::role::surface0);
    const auto mantle = roleAt (theme::role::mantle), surface2 = roleAt (theme::role::surface2);

    EXPECT_TRUE (near (painted.at (5, 5), base));
    EXPECT_TRUE (near (painted.at (500, 100), surface0)) << "control panel";
    // x 10 is the leftmost column of the control panel, so this hits the outline, while the point
    // at x 500 lies well inside the fill.
    EXPECT_TRUE (near (painted.at (10, 100), surface2)) << "control panel outline";
    EXPECT_TRUE (near (painted.at (500, 170), mantle)) << "rows panel";
    EXPECT_TRUE (near (painted.at (300, 440), surface0)) << "knob panel";
    EXPECT_TRUE (near (painted.at (700, 470), surface0)) << "outputs panel";
    EXPECT_TRUE (near (painted.at (500, 495), surface0)) << "status bar";
    EXPECT_TRUE (near (painted.at (500, 512), base)) << "below the content";

    // The line colour is surface2 at alpha 0x57, 87 of 255 or about a third, laid over the rows
    // panel's mantle.
    const auto rowLine = mantle.overlaidWith (surface2.withAlpha ((juce::uint8)0x57));
    // These are the tops of rows two to six in the zoom-free table; the first row has no line
    // above it. The neighbouring pixels must be plain mantle, which proves that the line is a
    // single pixel high.
    for (const auto y : {193, 234, 276, 317, 359})
    {
        EXPECT_TRUE (near (painted.at (500, y), rowLine)) << y;
        EXPECT_TRUE (near (painted.at (500, y - 1), mantle)) << y;
        EXPECT_TRUE (near (painted.at (500, y + 1), mantle)) << y;
    }

    // Counts the pixels in a 60 by 18 box of the outputs panel that differ from its fill. A low
    // threshold shows that text was drawn without depending on how the font is rendered.
    int captionPixels = 0;
    for (int y = 419; y < 437; ++y)
        for (int x = 660; x < 720; ++x)
            captionPixels += near (painted.at (x, y), surface0) ? 0 : 1;
    EXPECT_GT (captionPixels, 20) << "the Outputs caption";
}

TEST (EditorBackground, TheSeparatorIsOnePhysicalPixelAtEveryScale)
{
    for (const auto scale : {1, 2})
    {
        const PaintedWrapper painted ((float)scale);
        const auto base = roleAt (theme::role::base), surface2 = roleAt (theme::role::surface2);
        // The separator lies at layout y 50, so at scale 2 it is image row 100. Row 101 must
        // already be base again: a line that was simply scaled up would fill both rows.
        const auto lineRow = 50 * scale;
        // Samples the left edge, the middle and a point at the right edge, so a line that stops
        // short of either side is caught.
        for (const auto x : {0, 480 * scale, 959 * scale})
        {
            EXPECT_TRUE (near (painted.at (x, lineRow), surface2)) << scale << " " << x;
            EXPECT_TRUE (near (painted.at (x, lineRow - 1), base)) << scale << " " << x;
            EXPECT_TRUE (near (painted.at (x, lineRow + 1), base)) << scale << " " << x;
        }
    }
}

TEST (EditorBackground, TheWidthAloneScalesTheContentAndTheEditorsBaseFillsTheRest)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    auto& wrapper = Access::wrapper (editor);
    // As a host that imposes its own size: the zoom control would size the window back.
    Access::removeViewControls (editor);

    // The width matches the logical width, so the scale is 1 although the window is 82 pixels too
    // high. Had the height counted, 600 / 518 would have enlarged the content.
    editor.setSize (960, 600);
    EXPECT_TRUE (wrapper.getTransform().isIdentity());
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (0, 0, 960, 518));
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    for (const auto y : {519, 560, 599})
        EXPECT_TRUE (near (image.getPixelAt (480, y), roleAt (theme::role::base))) << y;

    // At zoom 2 the separator is still one pixel row of the window.
    editor.setSize (1920, 1036);
    EXPECT_EQ (wrapper.getTransform(), juce::AffineTransform::scale (2.0f));
    const auto zoomed = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (near (zoomed.getPixelAt (960, 100), roleAt (theme::role::surface2)));
    EXPECT_TRUE (near (zoomed.getPixelAt (960, 99), roleAt (theme::role::base)));
    EXPECT_TRUE (near (zoomed.getPixelAt (960, 101), roleAt (theme::role::base)));
}

/** Renders the whole window into PNGs for a person to look at, when VEXLA_EDITOR_PNG_DIR names a folder. */
TEST (EditorRendering, WritesTheWindowInTheDefaultAndALightTheme)
{
    // Skipped unless the variable is set, so an ordinary test run writes no images.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_EDITOR_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_EDITOR_PNG_DIR to render";

    for (const auto* mode : {"dark", "light"})
    {
        // The mode is stored before the processor and editor are built, so that construction can
        // pick it up for this round's image.
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        VexlaAudioProcessor processor;
        VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
        editor.setSize (960, 518);

        const auto file = juce::File (folder).getChildFile (juce::String ("editor-") + mode + ".png");
        // A JUCE FileOutputStream opens an existing file at its end, so without the deletion a
        // second run would append the new image to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // Unlike the background tests, this snapshot is taken from the editor with its children
        // still visible, so the image shows the complete window.
        juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), out);
    }
}
} // namespace
