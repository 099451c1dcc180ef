#pragma once

#include <JuceHeader.h>

#include <cstddef>
#include <cstdint>

namespace vexla::fuzz
{
/** Sets the process up once for a fuzz target: HOME points at a fresh temporary folder (removed
    at exit), so the product reads and writes no real user data, and JUCE's message manager
    exists for the code that needs one. Every target calls it before its first input. */
void prepareEnvironment();

/** The input's bytes as text, the way the product's file readers decode them. */
juce::String textOf (const std::uint8_t* data, std::size_t size);

/** Restores the bytes as a saved state into a processor that, before each input, is put back
    into the state it had when it was built: each input meets a fresh processor without the cost
    of building one (which would allow only a few inputs a second). */
void restoreIntoFreshProcessorState (const void* data, int sizeInBytes);

/** Writes the bytes over the file (creating its folder), as another program would have left it. */
void writeBytes (const juce::File& file, const std::uint8_t* data, std::size_t size);
} // namespace vexla::fuzz
