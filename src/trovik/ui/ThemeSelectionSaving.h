#pragma once

#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeState.h"

namespace trovik::theme
{
/** The only writer of the "ui" keys "theme" and "themeMode": one
   read-modify-write of the section, other keys kept. The family must be 0..9; a
   mode other than 1 or 2 writes "dark". Writing into another plug-in's file,
   pass UnreadableFile::keep so that a file which exists but is not a settings
   object keeps its bytes. A failed write is not reported. */
void saveSelection (const SettingsStore& store, Selection selection,
                    SettingsStore::UnreadableFile whenUnreadable =
                        SettingsStore::UnreadableFile::replace);
} // namespace trovik::theme
