/*
 * Gives the fuzz targets a throwaway home folder, one long-lived processor and helpers that turn
 * input bytes into text or a file. LLVMFuzzerInitialize runs the setup before the first input, so
 * HOME already points at the temporary folder when the processor is first built. That processor is
 * then reused, with its captured first state restored ahead of each input.
 */
#include "fuzz/support/FuzzEnvironment.h"

#include "processor/VexlaAudioProcessor.h"

#include <cstdlib>

namespace vexla::fuzz
{
namespace
{
juce::File temporaryHome;

void removeTemporaryHome()
{
    if (temporaryHome != juce::File())
        temporaryHome.deleteRecursively();
}
} // namespace

void prepareEnvironment()
{
    // The static's initialiser runs the setup once, however often this function is called.
    static const bool prepared = []
    {
        // mkdtemp fills in the XXXXXX in place, so this must be a writable array.
        char folder[] = "/tmp/vexla-fuzz-home-XXXXXX";
        if (::mkdtemp (folder) == nullptr)
            std::abort();
        ::setenv ("HOME", folder, 1);
        temporaryHome = juce::File (folder);
        std::atexit (removeTemporaryHome);

        // JUCE stays up until the process ends: shutting it down from a static's destructor can
        // run after JUCE's own statics are gone.
        juce::initialiseJuce_GUI();
        return true;
    }();
    juce::ignoreUnused (prepared);
}

juce::String textOf (const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? juce::String() : juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int)size);
}

void restoreIntoFreshProcessorState (const void* data, int sizeInBytes)
{
    static VexlaAudioProcessor processor;
    static const auto freshState = []
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }();

    processor.setStateInformation (freshState.getData(), (int)freshState.getSize());
    processor.setStateInformation (data, sizeInBytes);
}

void writeBytes (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    if (out.openedOk())
    {
        // FileOutputStream opens an existing file at its end, so without these two calls the old
        // bytes would stay in front.
        out.setPosition (0);
        out.truncate();
        out.write (data, size);
    }
}
} // namespace vexla::fuzz

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vexla::fuzz::prepareEnvironment();
    return 0;
}
