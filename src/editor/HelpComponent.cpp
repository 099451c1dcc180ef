/*
 * Builds the text and settings of the help dialog and passes them to the base class, which does
 * the showing. Each section comes from its own function, and makeConfig gathers them with the
 * product name, version, guide link and assistant note. The texts describe behaviour implemented
 * elsewhere, so a change to a control or shortcut has to be repeated here by hand.
 */
#include "editor/HelpComponent.h"

#include "processor/ProductVersion.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/ui/KeyNames.h"

namespace
{
using Section = trovik::HelpDialogConfig::Section;

// Shared by the config and the running texts, so a rename needs only this one change. MIDI and
// menu names are written out in the texts.
constexpr const char* productName = "Vexla";

// Turns "S" into the command key's name followed by " + S". Starting with a juce::String makes
// each + join text.
juce::String withCommand (const juce::String& rest)
{
    return juce::String (trovik::KeyNames::command) + " + " + rest;
}

// A section has a title, running text and a list of two-part rows. Each one here fills either the
// text or the rows and leaves the other empty.
Section quickStart()
{
    // The adjacent literals are joined before the + applies, so the product name lands only
    // between "Route" and "'s MIDI output".
    return {"Quick start",
            juce::String ("1. Route ") + productName + "'s MIDI output to your drum instrument.\n"
                                                       "2. Choose its MIDI kit in Outputs.\n"
                                                       "3. Click + in Patterns, choose a preset, then press Play in your DAW.\n"
                                                       "Tip: try Speed at 1/16 with Auto-Advance off to loop one section.",
            {}};
}

Section midiKits()
{
    return {"MIDI Kits",
            {},
            {{"Load a kit", "Click the kit name in Outputs, choose a kit, then Load kit."},
             {"Customize", "Choose Edit kit or + New kit. Use the play buttons to hear sounds."},
             {"Add a sound", "Select an instrument, click + Add sound, then play a key or pad, or click the onscreen keyboard."},
             {"Change a sound", "Click its name to rename it, or Record to replace its note."},
             {"Save", "Keep your changes. Included kits are saved as your own copy."}}};
}

Section patterns()
{
    return {"Patterns",
            "Patterns play from left to right. Drag to reorder; click the selected pattern again to replace it.\n"
            "Set A to play 3 times, then add B: it plays A A A B. Speed changes the note rate, not the pattern length.",
            {}};
}

Section sections()
{
    return {"Sections",
            "Click + to add a section; right-click it to rename or duplicate it.\n"
            "Auto-Advance follows your DAW through all sections, then loops. With it off, select a section to play "
            "next when the current one ends.",
            {}};
}

// The modifier key's name comes from KeyNames, so this text stays in step with the shortcut list.
Section saveAndExport()
{
    return {"Save & export",
            "Write keeps your edits; Revert discards them. Projects > Save saves an arrangement.\n"
            "\n"
            "Drag an Outputs export icon into your DAW to export the selected section and its repeats; right-click for "
            "Copy / Save to Disk.\n"
            "Exports include muted rows and all stored hits, without Speed, Humanize, Drift, Chaos or Chance; record "
            "live MIDI to capture what you hear.\n" +
                juce::String ("Hold ") + trovik::KeyNames::option + " while exporting to get sustained (held) notes.",
            {}};
}

// Rows pair a gesture with its effect. Mouse gestures come first, then the keyboard shortcuts
// built by withCommand.
Section shortcuts()
{
    // Held as a juce::String so that the rows below can append to it with +.
    const juce::String command (trovik::KeyNames::command);
    return {"Shortcuts",
            {},
            {{"Click", "Normal hit"},
             {command + " + click / Shift + click", "Calm / accent hit"},
             {"Right-click", "Remove hit"},
             {command + " + right-click", "Revert step"},
             {"Left-drag / right-drag", "Paint / erase along a row"},
             {"Scroll / vertical drag", "Add or remove ratchet sub-hits"},
             {juce::String (trovik::KeyNames::option) + " + vertical drag", "Chance: 0-100% in 5% steps; hover to check"},
             {withCommand ("S"), "Write project edits"},
             {withCommand ("Shift + S"), "Revert project edits"},
             {withCommand ("Z"), "Undo"},
             {withCommand ("Shift + Z"), "Redo"}}};
}

Section trivia()
{
    return {"Trivia: five timbres, six rows",
            juce::String (productName) + " was built mainly with the Cre8audio Boom Chick drum machine in mind. Studying "
                                         "drum patterns showed that five timbres were more than enough; closed and open "
                                         "hats have separate rows, which makes six.",
            {}};
}
} // namespace

// Runs before the base class is constructed, so it has to be static and cannot depend on any
// member of the dialog.
trovik::HelpDialogConfig HelpComponent::makeConfig()
{
    trovik::HelpDialogConfig config;
    config.productName = productName;
    config.version = getProductVersion();
    config.guideUrl = trovik::services::makeServiceUrl ("/vexla/guide");
    // The sections are handed over in this order, from first steps to background; a new section
    // function has no effect until it is listed here.
    config.sections = {quickStart(), midiKits(), patterns(), sections(), saveAndExport(), shortcuts(), trivia()};
    // The text mentions an instance ID, but no ID is set in this config.
    config.mcpNote = juce::String ("Connect an AI assistant to edit ") + productName + ". Copy this instance ID so it can find your plugin.";
    // The factory patterns draw on no public collection, so there is no one to credit beyond JUCE.
    return config;
}

HelpComponent::HelpComponent()
    : trovik::HelpDialog (makeConfig())
{
}

HelpComponent::~HelpComponent() = default;

// Adds nothing to the base layout, since this class has no child components of its own.
void HelpComponent::resized()
{
    trovik::HelpDialog::resized();
}
