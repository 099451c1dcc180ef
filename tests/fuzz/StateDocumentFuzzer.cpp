// A saved-state document: the bytes wrapped as a well-formed binary XML block (JUCE's magic
// number, the text's length with its terminator, the text), so every input reaches the document
// reader of a processor in its fresh state.

#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr int binaryXmlMagic = 0x21324356;

    juce::MemoryOutputStream block;
    block.writeInt (binaryXmlMagic);
    block.writeInt ((int)size + 1);
    block.write (data, size);
    block.writeByte (0);

    vexla::fuzz::restoreIntoFreshProcessorState (block.getData(), (int)block.getDataSize());
    return 0;
}
