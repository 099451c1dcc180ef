#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Every test process gets a HOME of its own: the hosted plug-in keeps its files (the assistant
// bridge's folder among them) there.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/vexla-vst3-host-home-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        return 1;
    ::setenv ("HOME", pattern, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    juce::File (pattern).deleteRecursively();
    return result;
}
