#include "support/ChildProcessEntry.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Every test process gets a HOME of its own, so no test can read or change real user data.
juce::File makeFreshHome()
{
    char pattern[] = "/tmp/vexla-test-home-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        std::abort();
    ::setenv ("HOME", pattern, 1);
    return juce::File (pattern);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 3 && juce::String (argv[1]) == vexla::test::childProcessFlag)
        return vexla::test::runChildEntry (argv[2], argc - 3, argv + 3);

    auto home = makeFreshHome();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
