/*
 * Repairs a kit row's default sound and merges the sounds of two drum rows, changing the caller's
 * objects in place. clampedDefaultIndex is the shared rule for reading a default index that may be
 * out of range; the repair and the merge both rely on it.
 */
#include "profile_editor/KitDraftRows.h"

#include "engine/Instrument.h"

#include <algorithm>
#include <vector>

namespace KitDraftRows
{
namespace
{
using DeviceProfiles::InstrumentMapping;
using DeviceProfiles::NoteChoice;

const NoteChoice* firstWithNote (const InstrumentMapping& mapping, int note)
{
    for (const auto& choice : mapping.choices)
        if (choice.note == note)
            return &choice;
    return nullptr;
}

/** The row's sounds for the combined notes, its own where it has one, else the partner's. */
InstrumentMapping overNotes (const InstrumentMapping& own, const InstrumentMapping& partner, const std::vector<int>& notes)
{
    // The default is remembered as a note because its index can move in the combined list. Reading
    // it needs at least one sound in the row.
    const int defaultNote = own.choices[(size_t)clampedDefaultIndex (own)].note;
    InstrumentMapping shared;
    shared.channel = own.channel;
    for (const int note : notes)
    {
        const auto* choice = firstWithNote (own, note);
        // The partner lookup cannot give null here: each combined note came from one of the two
        // rows.
        shared.choices.push_back (*(choice != nullptr ? choice : firstWithNote (partner, note)));
        if (note == defaultNote)
            shared.defaultIndex = (int)shared.choices.size() - 1;
    }
    return shared;
}
} // namespace

juce::String standardRowName (int row)
{
    const auto found = Vexla::instrumentDisplayNames.find (static_cast<Vexla::Instrument> (row));
    return found != Vexla::instrumentDisplayNames.end() ? juce::String (juce::CharPointer_UTF8 (found->second.c_str())) : juce::String();
}

DeviceProfiles::NoteChoice& ensureDefaultSound (DeviceProfiles::DeviceProfile& kit, int row, const juce::String& labelOfAddedSound)
{
    auto& mapping = kit.instruments[row];
    if (mapping.choices.empty())
        mapping.choices.push_back ({60, labelOfAddedSound.toStdString(), true});
    mapping.defaultIndex = clampedDefaultIndex (mapping);
    // The reference points into the row's vector, so adding or removing sounds can invalidate it.
    return mapping.choices[(size_t)mapping.defaultIndex];
}

int clampedDefaultIndex (const DeviceProfiles::InstrumentMapping& mapping)
{
    return juce::jlimit (0, juce::jmax (0, (int)mapping.choices.size() - 1), mapping.defaultIndex);
}

void shareDrumSounds (DeviceProfiles::InstrumentMapping& d1, DeviceProfiles::InstrumentMapping& d2)
{
    std::vector<int> notes;
    for (const auto* row : {&d1, &d2})
        for (const auto& choice : row->choices)
            if (std::find (notes.begin(), notes.end(), choice.note) == notes.end())
                notes.push_back (choice.note);

    // Both results are built before either row is replaced, since each reads both rows. Notes 36,
    // 38 and 38, 40 become 36, 38, 40 in both; a second row defaulting to 40 moves from index 1 to
    // 2.
    auto sharedD1 = overNotes (d1, d2, notes);
    auto sharedD2 = overNotes (d2, d1, notes);
    d1 = std::move (sharedD1);
    d2 = std::move (sharedD2);
}
} // namespace KitDraftRows
