#include "library/RowExportButton.h"

RowExportButton::RowExportButton (VexlaAudioProcessor& processorToUse, int rowToExport, std::function<void (const juce::String&)> hoverCallback)
    : juce::DrawableButton (rowToExport == -1 ? "ExportAll" : "ExportRow", juce::DrawableButton::ImageOnButtonBackground),
      processor (processorToUse),
      row (rowToExport),
      onHover (std::move (hoverCallback))
{
    juce::ignoreUnused (processor, row);
}

RowExportButton::~RowExportButton() = default;
