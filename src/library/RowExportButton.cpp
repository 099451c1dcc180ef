/*
 * Turns a drag or a menu choice on an icon button into a MIDI file of the current section. Both
 * paths meet in createMidiFile: mouseDrag hands it to the drag controller as a callback, while the
 * menu reaches it through runExportOption, which passes the file on to the clipboard or to
 * onSaveToDisk. The Alt state is read from the mouse event and travels as holdNotes to the
 * sequence builder. Outcomes reach the user as text through onStatus.
 */
#include "library/RowExportButton.h"

#include "editor/ThemeIconColour.h"
#include "library/MidiExportNaming.h"
#include "library/MidiExportTrack.h"
#include "processor/VexlaAudioProcessor.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/files/FileClipboard.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeState.h"

namespace
{
const juce::String statusLabel ("Pattern");

bool isAllRows (int row) { return row < 0; }

// A downward arrow onto a bar, in a 24 x 24 view box.
juce::String iconSvg (juce::Colour colour)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
           "<path fill=\"#" +
           colour.toDisplayString (false).toUpperCase() + "\" d=\"M10.75 3h2.5v10.2l3.6-3.6 1.77 1.77L12 17.99l-6.62-6.62 1.77-1.77 3.6 3.6V3zM4 19.5h16V22H4z\"/></svg>";
}
} // namespace

RowExportButton::RowExportButton (VexlaAudioProcessor& processorToUse, int rowToExport, std::function<void (const juce::String&)> hoverCallback)
    : juce::DrawableButton (isAllRows (rowToExport) ? "ExportAll" : "ExportRow", juce::DrawableButton::ImageOnButtonBackground),
      processor (processorToUse),
      row (rowToExport),
      onHover (std::move (hoverCallback))
{
    updateIcon();
    setTooltip ("Drag to export | Right-click: copy or save | Alt-drag: held vexla");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

RowExportButton::~RowExportButton() = default;

juce::File RowExportButton::createMidiFile (bool holdNotes)
{
    const auto folder = trovik::FileClipboard::createExportDirectory ("Vexla");
    // An empty File stands for failure here and below, and runExportOption catches both cases with
    // one existsAsFile check.
    if (folder == juce::File())
        return {};

    auto& engine = processor.editEngine;
    const auto stem = MidiExportNaming::fileStem (engine, MidiExportNaming::exportSectionIndex (engine));
    const auto target = trovik::files::directChild (folder, MidiExportNaming::fileName (stem, row));

    const auto clip = MidiExportTrack::renderCurrentSection (engine, row);
    if (!MidiExportTrack::writeMidiFile (MidiExportTrack::buildSequence (clip, holdNotes), target))
        return {};
    return target;
}

void RowExportButton::updateIcon()
{
    namespace theme = trovik::theme;
    const auto colour = isAllRows (row) ? readableLavenderOn (theme::roleColour (theme::role::surface0)) : themeIconColour();

    // If the SVG text does not parse, the icon built by an earlier call stays in use.
    if (auto xml = juce::XmlDocument::parse (iconSvg (colour)))
        icon = juce::Drawable::createFromSVG (*xml);
    setImages (icon.get());
}

void RowExportButton::showExportOptionsMenu (bool holdNotes)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Copy");
    menu.addItem (2, "Save to Disk");

    const auto options = trovik::PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (getScreenBounds()));
    // The choice arrives through a callback that may outlive the button, so it holds a
    // SafePointer, which turns null on deletion. Choice 0 means the menu was dismissed.
    juce::Component::SafePointer<RowExportButton> button (this);
    menus.show (std::move (menu), options, [button, holdNotes] (int choice)
                {
                            if (button != nullptr && choice != 0)
                                button->runExportOption (choice, holdNotes); });
}

void RowExportButton::runExportOption (int choice, bool holdNotes)
{
    const auto file = createMidiFile (holdNotes);
    if (!file.existsAsFile())
    {
        if (onStatus)
            onStatus ("Status: Could not create MIDI file.");
        return;
    }

    if (choice == 2 && onSaveToDisk)
        onSaveToDisk (file, MidiExportNaming::saveLabel (row, holdNotes));
    else if (choice == 1)
        copyMidiFileToClipboard (file);
}

void RowExportButton::copyMidiFileToClipboard (const juce::File& file)
{
    // The result callback gets the same protection, since it may run after the button is gone.
    juce::Component::SafePointer<RowExportButton> button (this);
    trovik::FileClipboard::copyFile (file, this, [button] (const trovik::FileClipboard::Result& result)
                                     {
                                         if (button != nullptr && button->onStatus)
                                             button->onStatus ("Status: " + result.message (statusLabel)); });
}

void RowExportButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseEnter (e);
    if (onHover)
        onHover (getTooltip());
}

void RowExportButton::mouseExit (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseExit (e);
    if (onHover)
        onHover ({});
}

void RowExportButton::mouseDown (const juce::MouseEvent& e)
{
    // Ctrl-click counts as a right-click. Returning here keeps the press from both the base button
    // and the drag controller. Alt is sampled before the menu opens, so letting go of it while
    // choosing changes nothing.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        showExportOptionsMenu (e.mods.isAltDown());
        return;
    }

    if (e.mods.isLeftButtonDown())
        dragController.beginGesture();
    juce::DrawableButton::mouseDown (e);
}

void RowExportButton::mouseDrag (const juce::MouseEvent& e)
{
    // Repeats the modifier test of mouseDown, so the press that opened the menu does not also
    // start an export while its button or Ctrl is held.
    if (!e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;

    juce::DrawableButton::mouseDrag (e);

    const bool holdNotes = e.mods.isAltDown();
    // mouseDrag runs for every movement of the mouse, so the file is built through a callback the
    // controller can call, not up front on each event.
    const auto result = dragController.start (
        *this, [this, holdNotes]
        { return createMidiFile (holdNotes); },
        MidiExportNaming::dragDescription (row, holdNotes), {});

    const auto text = trovik::FileDragController::message (result, statusLabel);
    // An empty message leaves the current status text alone.
    if (text.isNotEmpty() && onStatus)
        onStatus ("Status: " + text);
}

void RowExportButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    // The colour is written into the SVG text, so a theme change needs a newly built drawable.
    updateIcon();
}
