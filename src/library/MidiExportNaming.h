#pragma once

#include <JuceHeader.h>

class PatternEngine;

/** The names an export carries: its file name, the label the save dialog shows and the
    description that prefixes the drag's trace lines. A row of 0 to 5 is one instrument row;
    a negative row is all rows. */
namespace MidiExportNaming
{
/** The section that is exported: the active one, clamped to the song (0 without sections). */
int exportSectionIndex (PatternEngine& editEngine);

/** The section's shown name as a legal file name, cut so that every row's file name fits;
    "Section <n>" when nothing of it is left. */
juce::String fileStem (PatternEngine& editEngine, int sectionIndex);

/** The stem with ".mid", or for one row the stem, " - " and the row's long name with ".mid". */
juce::String fileName (const juce::String& stem, int row);

/** "All rows" or "<long name> row", with " / Held vexla" when notes are held. */
juce::String saveLabel (int row, bool holdNotes);

/** "<product> <version> row=<row> held=<0|1>". */
juce::String dragDescription (int row, bool holdNotes);
} // namespace MidiExportNaming
