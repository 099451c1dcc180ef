#include "profile_editor/RowControls.h"

namespace KitEditorWidgets
{
RowControls::RowControls() = default;

RowControls::~RowControls()
{
    // The chips go from the highest note down, before the members declared before them.
    for (int note = 127; note >= 0; --note)
        noteChips[(size_t)note].reset();
}

NoteChip* RowControls::chipFor (int note)
{
    if (note < 0 || note > 127)
        return nullptr;
    auto& chip = noteChips[(size_t)note];
    if (chip == nullptr)
        chip = std::make_unique<NoteChip>();
    return chip.get();
}
} // namespace KitEditorWidgets
