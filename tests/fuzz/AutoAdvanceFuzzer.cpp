// The shared auto-advance file, as every instance re-reads it.

#include "fuzz/support/FuzzEnvironment.h"
#include "processor/SharedAutoAdvance.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    trovik::parseSharedAutoAdvanceState (juce::String::createStringFromData (data, (int)size));
    return 0;
}
