#pragma once

#include "trovik/files/FileClipboard.h"

namespace trovik
{
/** Puts one file on the system clipboard. On X11 the clipboard offers it as a file list that
    file managers paste ("text/uri-list", "x-special/gnome-copied-files") and as its URI text;
    where that cannot run, the URI text goes through JUCE's clipboard. */
FileClipboard::Result copyFileToSystemPasteboard (const juce::File& file);
} // namespace trovik
