#include "profile_editor/KitDraftRows.h"

#include "engine/Instrument.h"

namespace KitDraftRows
{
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
    mapping.defaultIndex = juce::jlimit (0, (int)mapping.choices.size() - 1, mapping.defaultIndex);
    return mapping.choices[(size_t)mapping.defaultIndex];
}
} // namespace KitDraftRows
