#pragma once

#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <vector>

namespace DeviceProfiles
{
/** One problem the strict validator found: where (a JSON path such as
    "$.instruments.BD.notes[2]") and what (a fixed English message). */
struct ValidationIssue
{
    juce::String path;
    juce::String message;
};

/** Checks a profile body from outside the plug-in against the canonical shape (no "id": the id
    travels separately). Returns every problem in the order found; empty means valid. */
std::vector<ValidationIssue> validateOutputProfile (const juce::var& profile);

/** A content hash of a profile's canonical JSON form (64 lower-case hexadecimal digits), used to
    tell that a profile changed since it was read. */
juce::String profileRevision (const DeviceProfile& profile);

/** True when the text has the form of a revision: 64 hexadecimal digits of either case. */
bool isRevisionHex (const juce::String& text);
} // namespace DeviceProfiles
