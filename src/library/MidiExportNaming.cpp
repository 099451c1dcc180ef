/*
 * Builds the file names and labels of an export from a row number and a section's name. fileEnding
 * is the shared piece: fileName appends it, and fileStem cuts the stem against the longest one, so
 * a change to the endings reaches both.
 */
#include "library/MidiExportNaming.h"

#include "engine/Instrument.h"
#include "engine/PatternEngine.h"
#include "processor/ProductVersion.h"
#include "trovik/core/SafeFiles.h"

namespace MidiExportNaming
{
namespace
{
bool isOneRow (int row) { return row >= 0 && row < Vexla::instrumentCount; }

juce::String longName (int row)
{
    const auto name = juce::String (Vexla::instrumentDisplayNames.at (static_cast<Vexla::Instrument> (row)));
    // Drops a bracketed suffix; a name without " (" is kept whole. The row must have passed
    // isOneRow, as the lookup above has no fallback.
    return name.upToFirstOccurrenceOf (" (", false, false).trim();
}

juce::String fileEnding (int row)
{
    return isOneRow (row) ? " - " + longName (row) + ".mid" : juce::String (".mid");
}

/** The longest ending of any row: a stem cut for it fits every row's file name. */
juce::String longestFileEnding()
{
    juce::String longest = fileEnding (-1);
    // Compared in UTF-8 bytes, not characters, because a non-ASCII character takes more than one
    // byte.
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        if (fileEnding (row).getNumBytesAsUTF8() > longest.getNumBytesAsUTF8())
            longest = fileEnding (row);
    return longest;
}
} // namespace

int exportSectionIndex (PatternEngine& editEngine)
{
    return editEngine.getCurrentSectionIndex();
}

juce::String fileStem (PatternEngine& editEngine, int sectionIndex)
{
    const auto stem = trovik::files::legalFileStem (editEngine.getSectionDisplayName (sectionIndex).trim(), longestFileEnding());
    // The index counts from 0 and the fallback name from 1, so index 0 gives "Section 1".
    return stem.isNotEmpty() ? stem : "Section " + juce::String (sectionIndex + 1);
}

juce::String fileName (const juce::String& stem, int row)
{
    return stem + fileEnding (row);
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
