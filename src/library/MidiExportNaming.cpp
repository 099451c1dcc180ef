#include "library/MidiExportNaming.h"

#include "engine/Instrument.h"
#include "engine/PatternEngine.h"
#include "processor/ProductVersion.h"

namespace MidiExportNaming
{
namespace
{
bool isOneRow (int row) { return row >= 0 && row < Vexla::instrumentCount; }

juce::String longName (int row)
{
    const auto name = juce::String (Vexla::instrumentDisplayNames.at (static_cast<Vexla::Instrument> (row)));
    return name.upToFirstOccurrenceOf (" (", false, false).trim();
}
} // namespace

int exportSectionIndex (PatternEngine& editEngine)
{
    return editEngine.getCurrentSectionIndex();
}

juce::String fileStem (PatternEngine& editEngine, int sectionIndex)
{
    const auto stem = juce::File::createLegalFileName (editEngine.getSectionDisplayName (sectionIndex).trim());
    return stem.isNotEmpty() ? stem : "Section " + juce::String (sectionIndex + 1);
}

juce::String fileName (const juce::String& stem, int row)
{
    return isOneRow (row) ? stem + " - " + longName (row) + ".mid" : stem + ".mid";
}

juce::String saveLabel (int row, bool holdNotes)
{
    const auto label = isOneRow (row) ? longName (row) + " row" : juce::String ("All rows");
    return holdNotes ? label + " / Held vexla" : label;
}

juce::String dragDescription (int row, bool holdNotes)
{
    return "Vexla " + getProductVersion() + " row=" + juce::String (row) + " held=" + (holdNotes ? "1" : "0");
}
} // namespace MidiExportNaming
