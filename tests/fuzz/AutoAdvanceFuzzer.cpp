// The shared auto-advance file, as every instance re-reads it.

#include "fuzz/support/FuzzEnvironment.h"
#include "processor/SharedAutoAdvance.h"
#include "trovik/core/SafeFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    trovik::parseSharedAutoAdvanceState (trovik::files::textFromBytes (data, size));
    return 0;
}
