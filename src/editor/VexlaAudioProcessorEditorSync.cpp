/*
 * Refreshes the editor's controls from state that lives elsewhere. applyTheme hands out the
 * theme's colours and throws away cached icons and painted states, so that the smaller update
 * methods it then calls draw afresh; called at other times, the fill and mute methods compare
 * against that cache and leave unchanged buttons alone. syncFromProcessor takes over a restored
 * song and its parameter values, setting the sliders without notification so that nothing is sent
 * back as a user's change. Engine fields read directly here are read under the engine's lock.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/KnobValueText.h"
#include "editor/SliderColours.h"
#include "editor/StatusLine.h"
#include "editor/ThemeIconColour.h"
#include "editor/TintedIcon.h"
#include "processor/ParameterLayout.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

// Bringing the controls into line with what changed outside them: the theme, the update
// checker, a restored state, and the fill, kit, mute and export-toggle states the timer polls.

namespace
{
namespace theme = trovik::theme;
namespace role = trovik::theme::role;

// The {fill} mark stays in the returned text as a placeholder for the tint, so the result is meant
// for createTintedIcon and not for drawing as it is. pathData goes in without escaping and must
// hold no double quote.
juce::String iconSvg (const char* pathData)
{
    return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="{fill}" d=")") + pathData + "\"/></svg>";
}

const char* const exportsHiddenPath = "M7.41 14.59 12 10l4.59 4.59L18 13.17l-6-6-6 6z";
const char* const exportsShownPath = "M5 11h14v2H5z";
const char* const unmutedPath = "M3 9v6h4l5 5V4L7 9H3zm13.5 3c0-1.77-1.02-3.29-2.5-4.03v8.05c1.48-.73 2.5-2.25 2.5-4.02z";
const char* const mutedPath = "M16.5 12c0-1.77-1.02-3.29-2.5-4.03v2.21l2.45 2.45c.03-.2.05-.41.05-.63zm2.5 0c0 .94-.2 1.82-.54 2.64l1.51 1.51C20.63 14.91 21 13.5 21 12c0-4.28-2.99-7.86-7-8.77v2.06c2.89.86 5 3.54 5 6.71zM4.27 3L3 4.27 7.73 9H3v6h4l5 5v-6.73l4.25 4.25c-.67.52-1.42.93-2.25 1.18v2.06c1.38-.31 2.63-.95 3.69-1.81L19.73 21 21 19.73l-9-9L4.27 3zM12 4L9.91 6.09 12 8.18V4z";

constexpr const char* noKitText = "Choose a MIDI kit";
constexpr const char* updateTooltip = "Update available - open Help & Privacy";
constexpr const char* helpTooltip = "Open Help & Privacy dialog";
// Share of the text colour blended into the pink for the help button's "on" colour.
constexpr float updatePressTint = 0.16f;

juce::Colour accent()
{
    // Read from the theme state on each call, so it is right straight after a theme change.
    return juce::Colour (theme::getState().accentColour);
}

void setButtonColours (juce::Button* button, juce::Colour fill, juce::Colour onFill, juce::Colour textOn, juce::Colour textOff)
{
    // Null is accepted, so callers can pass their owned buttons without testing each one.
    if (button == nullptr)
        return;
    button->setColour (juce::TextButton::buttonColourId, fill);
    button->setColour (juce::TextButton::buttonOnColourId, onFill);
    button->setColour (juce::TextButton::textColourOnId, textOn);
    button->setColour (juce::TextButton::textColourOffId, textOff);
}

void setKnobColours (juce::Slider& slider, juce::Colour colour)
{
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::thumbColourId, colour);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, theme::roleColour (role::surface2));
}

void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

// Parameter values can change on another thread, hence the atomic load. A parameter that is not
// there gives the fallback.
float rawOr (const std::atomic<float>* value, float fallback)
{
    return value != nullptr ? value->load() : fallback;
}
} // namespace

void VexlaAudioProcessorEditor::applyTheme()
{
    // These supply the defaults. A colour set on a control itself, as done below, takes precedence
    // over the one from its look-and-feel.
    for (auto* lookAndFeel : std::initializer_list<juce::LookAndFeel*>{&editorButtonLookAndFeel, &speedSliderLookAndFeel, &fillModeButtonLookAndFeel})
        theme::applyToLookAndFeel (*lookAndFeel);

    const auto surface0 = theme::roleColour (role::surface0), surface1 = theme::roleColour (role::surface1);
    const auto text = theme::roleColour (role::text), subtext1 = theme::roleColour (role::subtext1);
    const auto readableAccent = theme::readableAccent(), readableRed = theme::readableRed();
    setButtonColours (presetHistoryButton.get(), surface0, surface1, subtext1, subtext1);
    setButtonColours (resetButton.get(), surface0, surface1, readableRed, subtext1);
    for (auto* button : {helpButton.get(), octaveUpButton.get(), octaveDownButton.get(), jsonButton.get(), projectsButton.get()})
        setButtonColours (button, surface0, surface1, text, text);
    setButtonColours (writeButton.get(), surface0, surface1, readableAccent, readableAccent);
    setButtonColours (revertButton.get(), surface0, surface1, readableRed, readableRed);
    const auto onSurface1 = theme::readableTextOnSurface1();
    setButtonColours (&kitButton, surface1, theme::roleColour (role::surface2), onSurface1, onSurface1);

    octaveLabel.setColour (juce::Label::textColourId, text);
    // A running timed message keeps the colour that says what kind of outcome it reports.
    if (!StatusLine::timedMessageRunning (statusExpiryMs, millisecondCounter()))
        statusLabel.setColour (juce::Label::textColourId, theme::readableSubtext1());

    const auto lavender = theme::roleColour (theme::mapRoleForAppearance (role::lavender));
    setKnobColours (humanizeSlider, accent());
    setKnobColours (driftSlider, accent());
    setKnobColours (speedSlider, lavender);
    setKnobColours (chaosSlider, lavender);
    for (auto* label : {&humanizeLabel, &driftLabel, &speedLabel, &chaosLabel})
        label->setColour (juce::Label::textColourId, theme::readableSubtext1());
    humanizeValueLabel.setColour (juce::Label::textColourId, theme::readableOnBackground (accent()));
    speedValueLabel.setColour (juce::Label::textColourId, readableLavenderOn (surface0));
    // Drift and chaos have a colour worked out from their value, so they are styled after the
    // plain knob colours set above.
    styleSliderAndValueLabel (driftSlider, driftValueLabel, driftColour ((float)driftSlider.getValue()));
    styleSliderAndValueLabel (chaosSlider, chaosValueLabel, chaosColour ((float)chaosSlider.getValue()));
    for (auto* label : {&sectionsLabel, &patternsLabel})
        label->setColour (juce::Label::textColourId, theme::readableSubtext0());

    // syncFillButton works out 0, 1 or 2, so -1 matches none of them. Without it the comparison
    // there would find the state unchanged and leave the button in the old theme's colours.
    fillButtonState = -1;
    syncFillButton();

    for (auto* mute : muteButtons)
    {
        mute->setColour (juce::DrawableButton::backgroundColourId, theme::transparentBlack);
        mute->setColour (juce::DrawableButton::backgroundOnColourId, surface1);
    }
    // updateMuteIcons stores 1 or 2, so 0 marks each button as not yet painted. The icons go as
    // well, because their colour is fixed when they are made.
    paintedMuteStates.fill (0);
    unmutedIcon.reset();
    mutedIcon.reset();
    updateMuteIcons();

    // Also tinted once and then kept, so both must go before the update can make them in the new
    // colours.
    exportToggleIcon.reset();
    exportToggleActiveIcon.reset();
    updateExportToggleIcon();

    // The help button was given its ordinary colours above. This puts the update colours back if
    // an update is waiting, so it has to come later.
    showUpdateNotice();

    // The view controls look like the project button beside them.
    if (projectsButton != nullptr)
    {
        for (auto* control : std::initializer_list<juce::Component*>{zoomControl.get(), openGLButton.get(), themeMenu.get(), displayMenu.get()})
        {
            if (control == nullptr)
                continue;
            // isColourSpecified is true for colours set on the button itself, so look-and-feel
            // defaults are not copied as fixed colours. projectsButton must have been coloured
            // first, as it was above.
            for (const auto id : {juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOnId, juce::TextButton::textColourOffId})
                if (projectsButton->isColourSpecified (id))
                    control->setColour (id, projectsButton->findColour (id));
        }
    }
}

// Sets the full look for either case, text, colours, tooltip and dialog, so it may be called
// repeatedly and whichever way the checker's answer has changed.
void VexlaAudioProcessorEditor::showUpdateNotice()
{
    auto& checker = processor.updateChecker;
    if (checker.isUpdateAvailable())
    {
        const auto latestVersion = checker.getLatestVersion();
        if (helpButton != nullptr)
        {
            setTextIfChanged (*helpButton, "!");
            const auto pink = theme::roleColour (role::pink);
            // The text colour is chosen against the pink itself, since the theme's usual text
            // colour need not be readable on it.
            const auto onPink = theme::readableTextOn (pink, 4.5f);
            setButtonColours (helpButton.get(), pink, theme::blendToward (pink, theme::roleColour (role::text), updatePressTint), onPink, onPink);
            helpButton->setTooltip (updateTooltip);
        }
        if (helpDialog != nullptr)
            helpDialog->setUpdateInfo (latestVersion, checker.getDownloadUrl());
    }
    else
    {
        if (helpButton != nullptr)
        {
            setTextIfChanged (*helpButton, "?");
            const auto text = theme::roleColour (role::text);
            setButtonColours (helpButton.get(), theme::roleColour (role::surface0), theme::roleColour (role::surface1), text, text);
            helpButton->setTooltip (helpTooltip);
        }
        // Empty values take back a version and address given to the dialog earlier.
        if (helpDialog != nullptr)
            helpDialog->setUpdateInfo ({}, {});
    }

    // Done whether or not there is an update, so the status line stays plain text in both cases.
    statusLabel.setMouseCursor (juce::MouseCursor::NormalCursor);
    statusLabel.setInterceptsMouseClicks (false, false);
    statusLabel.setTooltip ({});
}

void VexlaAudioProcessorEditor::syncFromProcessor()
{
    // The restored song replaces whatever the editor kept of an edit begun before it.
    sectionEditBaseline.reset();
    chipBasePatterns.clear();

    refreshSongRow();
    // Before the live pattern goes back into the song: sounds reset by another kit are no edit.
    followActiveKit();
    bool editPending = false;
    {
        // The flag is copied out so that selectionLock is free again before the longer work below.
        const juce::ScopedLock lock (processor.selectionLock);
        editPending = processor.patternBufferDirty;
    }
    if (editPending)
    {
        // The restored state can carry an edit that was still pending. Its live settings go into
        // the song first, and then the edit is ended. The song row was drawn before that, so it is
        // refreshed again.
        storeLiveSectionSettings();
        endSectionEdit (true);
        refreshSongRow();
    }
    updateEditMarkers();

    // A missing speed parameter counts as 2, while humanize, drift and chaos fall back to 0.
    const auto speed = rawOr (processor.speedValue, 2.0f);
    speedSlider.setValue (speed, juce::dontSendNotification);
    speedValueLabel.setText (KnobValueText::speed (speed), juce::dontSendNotification);
    humanizeSlider.setValue (rawOr (processor.humanizeValue, 0.0f), juce::dontSendNotification);
    humanizeValueLabel.setText (KnobValueText::humanize (processor.humanizeValue), juce::dontSendNotification);
    const auto drift = rawOr (processor.driftValue, 0.0f);
    driftSlider.setValue (drift, juce::dontSendNotification);
    driftValueLabel.setText (KnobValueText::percent (processor.driftValue), juce::dontSendNotification);
    // The colour depends on the value, and the slider was set without notification, so it is
    // renewed by hand.
    styleSliderAndValueLabel (driftSlider, driftValueLabel, driftColour (drift));
    const auto chaos = rawOr (processor.chaosValue, 0.0f);
    chaosSlider.setValue (chaos, juce::dontSendNotification);
    chaosValueLabel.setText (KnobValueText::percent (processor.chaosValue), juce::dontSendNotification);
    styleSliderAndValueLabel (chaosSlider, chaosValueLabel, chaosColour (chaos));

    updateKitButton();
    updateMuteIcons();
    refreshPatternViews();
    layoutChildren();
    // Comes last, so the history begins with everything above settled and undo cannot lead back
    // into the song that was replaced.
    restartUndoHistory();
}

// Works in two steps: the engine is first brought into line with the parameter, then the button
// with the engine. Doing the button first would show the state from before the switch until the
// next call.
void VexlaAudioProcessorEditor::syncFillButton()
{
    if (fillButton == nullptr)
        return;

    auto& engine = processor.editEngine;
    bool fillActive = false;
    {
        // Held just for the copy, since the audio thread takes this lock too.
        const juce::SpinLock::ScopedLockType lock (engine.lock);
        fillActive = engine.fillActive;
    }

    // The host may have switched "fillMode"; the engine follows it, or the parameter falls back
    // to off when there is nothing to fill.
    bool patternChanged = false;
    if (auto* fillParameter = processor.parameters.getParameter (ParameterIds::fillMode))
    {
        // Anything above 0.5 counts as on. Without the raw value the parameter object is asked
        // instead.
        const bool wanted = rawOr (processor.fillModeValue, fillParameter->getValue()) > 0.5f;
        if (wanted != fillActive)
        {
            if (!wanted)
            {
                engine.setFillMode (false);
                patternChanged = true;
            }
            else if (engine.setFillMode (true))
            {
                patternChanged = true;
            }
            else
            {
                // The engine refused the fill. If the parameter stayed on, it would differ from
                // the engine at the next call as well, and the attempt would be repeated each
                // time.
                fillParameter->setValueNotifyingHost (0.0f);
            }
        }
    }
    else if (fillActive)
    {
        // There is no parameter to keep the fill on, so one that is running is ended.
        engine.setFillMode (false);
        patternChanged = true;
    }
    if (patternChanged)
    {
        // Switching the fill changes the live pattern, so it is passed on as a pattern edit, once,
        // whichever branch above made the switch.
        handlePatternEdit (true);
        drumGrid.repaint();
    }

    int state = 0;
    {
        const juce::SpinLock::ScopedLockType lock (engine.lock);
        // Read again, as the switch above may have changed it: 2 is a running fill, 1 means there
        // are live rows to fill and 0 that there are none. A pattern with rows and no fill gives
        // 1, and once the rows are gone it gives 0 and the button turns dull.
        state = engine.fillActive ? 2 : (engine.liveRows.empty() ? 0 : 1);
    }
    // Ends the usual call here, so that polling neither recolours nor repaints the button while
    // nothing changes.
    if (state == fillButtonState)
        return;

    fillButtonState = state;
    // No notification, so that following the engine is not taken for a click.
    fillButton->setToggleState (state == 2, juce::dontSendNotification);
    const auto accentColour = accent();
    const auto outlineId = FillModeButtonLookAndFeel::fillModeOutlineColourId;
    if (state == 2)
    {
        const auto onAccent = theme::textOnFilledButton (accentColour);
        setButtonColours (fillButton.get(), accentColour, accentColour, onAccent, onAccent);
        fillButton->setColour (outlineId, accentColour);
    }
    else if (state == 1)
    {
        const auto readableAccent = theme::readableAccent();
        setButtonColours (fillButton.get(), theme::roleColour (role::surface0), theme::roleColour (role::surface1), readableAccent, readableAccent);
        fillButton->setColour (outlineId, accentColour);
    }
    else
    {
        const auto mantle = theme::roleColour (role::mantle), overlay0 = theme::roleColour (role::overlay0);
        setButtonColours (fillButton.get(), mantle, mantle, overlay0, overlay0);
        fillButton->setColour (outlineId, theme::roleColour (role::surface2));
    }
    fillButton->repaint();
}

void VexlaAudioProcessorEditor::updateExportToggleIcon()
{
    if (individualExportToggle == nullptr)
        return;

    const auto colour = readableLavenderOn (theme::roleColour (role::surface0));
    // Each icon is made when first missing and then kept until applyTheme drops it, so toggling
    // back and forth parses no SVG again.
    if (exportToggleIcon == nullptr)
        exportToggleIcon = createTintedIcon (iconSvg (exportsHiddenPath), colour);
    if (exportToggleActiveIcon == nullptr)
        exportToggleActiveIcon = createTintedIcon (iconSvg (exportsShownPath), colour);
    // A null icon leaves the button with the picture it had. setImages makes copies of its own, so
    // the cached icon can later be dropped without harm to the button.
    if (auto* icon = showIndividualExports ? exportToggleActiveIcon.get() : exportToggleIcon.get())
        individualExportToggle->setImages (icon);
    individualExportToggle->setTooltip (showIndividualExports ? "Hide individual voice exports" : "Show individual voice exports");
}

void VexlaAudioProcessorEditor::updateKitButton()
{
    auto& engine = processor.editEngine;
    juce::String name;
    bool found = false;
    {
        // Copying a name into an empty string only counts a reference: nothing is allocated or
        // freed under the lock the audio thread takes.
        const juce::SpinLock::ScopedLockType lock (engine.lock);
        for (const auto& profile : engine.catalog.profiles)
        {
            if (profile.id == engine.catalog.selectedId)
            {
                name = profile.name;
                found = true;
                break;
            }
        }
    }
    // Whether a profile was found decides, not whether its name is empty. The prompt to choose a
    // kit therefore appears when selectedId matches no profile, and a kit with a blank name shows
    // a blank button.
    const auto text = found ? name : juce::String (noKitText);
    // The comparison keeps the timer's calls from repainting a button whose text has not changed.
    if (kitButton.getButtonText() != text)
    {
        kitButton.setButtonText (text);
        kitButton.repaint();
    }
}

void VexlaAudioProcessorEditor::updateMuteIcons()
{
    if (unmutedIcon == nullptr)
        unmutedIcon = createTintedIcon (iconSvg (unmutedPath), themeIconColour());
    // The red is adjusted against surface1 because applyTheme gives the mute buttons that colour
    // as their "on" background.
    if (mutedIcon == nullptr)
        mutedIcon = createTintedIcon (iconSvg (mutedPath), theme::adjustForContrast (theme::roleColour (role::red), theme::roleColour (role::surface1), 4.5f));

    // Bounded by both counts: the row arrays are indexed with i, and there may be fewer buttons
    // than rows.
    for (int i = 0; i < juce::jmin (EditorLayout::rowCount, muteButtons.size()); ++i)
    {
        const auto* muteValue = processor.muteValues[i];
        // A row without a value counts as unmuted. A value of 1.0 gives 2 and 0.0 gives 1, which
        // leaves 0 free to mean not painted yet.
        const int state = muteValue != nullptr && muteValue->load() > 0.5f ? 2 : 1;
        if (state == paintedMuteStates[(size_t)i])
            continue;
        // Recorded before the icon is tested, so a button whose icon could not be made is passed
        // over until its state changes or the theme is applied again.
        paintedMuteStates[(size_t)i] = state;
        if (auto* icon = state == 2 ? mutedIcon.get() : unmutedIcon.get())
            muteButtons[i]->setImages (icon);
    }
}
