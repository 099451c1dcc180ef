#include "library/ProjectLibraryOverlay.h"

ProjectLibraryOverlay::ProjectLibraryOverlay() = default;

ProjectLibraryOverlay::~ProjectLibraryOverlay() = default;

void ProjectLibraryOverlay::setCurrentProject (const juce::File&, bool) {}

void ProjectLibraryOverlay::paint (juce::Graphics&) {}

bool ProjectLibraryOverlay::keyPressed (const juce::KeyPress&)
{
    return false;
}

void ProjectLibraryOverlay::resized() {}
