// user_patterns.json as another program or a damaged disk left it.

#include "engine/PatternLibrary.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vexla::fuzz::writeBytes (Vexla::userPatternsFile(), data, size);
    Vexla::readUserPatternFile();
    return 0;
}
