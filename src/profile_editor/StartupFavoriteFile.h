#pragma once

#include <JuceHeader.h>

/** Writes "startup-kit.txt", the kit new plug-in instances start with: the bare id without a
    line end, an empty file meaning none. The folder is made 0700 and the file 0600; a symbolic
    link in place of either is refused. */
namespace StartupFavoriteFile
{
juce::Result write (const juce::String& kitId);
} // namespace StartupFavoriteFile
