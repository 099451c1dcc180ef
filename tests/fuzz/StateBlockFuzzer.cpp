// A saved-state block from a host, raw bytes, restored into a processor in its fresh state.

#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vexla::fuzz::restoreIntoFreshProcessorState (data, (int)size);
    return 0;
}
