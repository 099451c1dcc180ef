#pragma once

#include "processor/OutputProfileOperations.h"
#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <vector>

/** The kit editor's writes to the profile store: saving a kit after checking it, and deleting
    one. Each failure's message is meant for the user; a failure leaves the store, both engines
    and the caller's kit as they were. */
namespace KitProfileSaving
{
/** Checks the kit (trimmed name, then each row's sounds, in row order) and writes it. A new kit
    gets a free name and a fresh id and becomes active on both engines. On success the kit is
    replaced by the kit as stored. conflict tells that the stored kit no longer matches what the
    caller loaded (changed or removed). */
juce::Result saveKit (OutputProfileOperationTarget& target, DeviceProfiles::DeviceProfile& kit, bool createNew, const juce::String& expectedRevision, bool& conflict);

/** Deletes a user kit whose stored revision is still expectedRevision. */
juce::Result deleteKit (OutputProfileOperationTarget& target, const juce::String& id, const juce::String& expectedRevision, bool& conflict);

/** The name itself when no kit has it (ignoring case), else the name followed by " (2)", " (3)"
    and so on, the name cut by whole characters so that the whole stays within 256 UTF-8 bytes. */
juce::String uniqueKitName (const juce::String& trimmedName, const std::vector<DeviceProfiles::DeviceProfile>& kits);
} // namespace KitProfileSaving
