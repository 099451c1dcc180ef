#pragma once

#include "processor/VexlaAudioProcessor.h"

#include <JuceHeader.h>

#include <memory>

namespace vexla::test
{
/** The processor's saved-state block, as the host receives it. */
inline juce::MemoryBlock stateBlockOf (VexlaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The XML text inside the processor's saved-state block. */
inline juce::String stateTextOf (VexlaAudioProcessor& processor)
{
    const auto block = stateBlockOf (processor);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)block.getSize() - 9);
}

/** The processor's saved-state document. */
inline std::unique_ptr<juce::XmlElement> stateDocumentOf (VexlaAudioProcessor& processor)
{
    return juce::parseXML (stateTextOf (processor));
}

/** A block in the host's envelope around the given bytes: magic, stored length, text, zero. */
inline juce::MemoryBlock blockAround (const juce::MemoryBlock& text, int storedLength)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (storedLength);
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blockOfText (const juce::String& xmlText)
{
    const juce::MemoryBlock text (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    return blockAround (text, (int)text.getSize());
}

/** Where two state texts first differ, with some context; empty when they are equal. State
    documents are long single lines, too long to read whole in a failure message. */
inline juce::String firstDifference (const juce::String& expected, const juce::String& actual)
{
    if (expected == actual)
        return {};
    int i = 0;
    while (i < expected.length() && i < actual.length() && expected[i] == actual[i])
        ++i;
    const auto around = [i] (const juce::String& text)
    { return text.substring (juce::jmax (0, i - 120), i + 120); };
    return "offset " + juce::String (i) + "\nexpected: ..." + around (expected) + "...\nactual:   ..." + around (actual) + "...";
}

inline void restoreBlock (VexlaAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int)block.getSize());
}

/** Restores a document given as XML text, packed as the host would pack it. */
inline void restoreText (VexlaAudioProcessor& processor, const juce::String& xmlText)
{
    restoreBlock (processor, blockOfText (xmlText));
}

inline void restoreDocument (VexlaAudioProcessor& processor, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    restoreBlock (processor, block);
}

/** Restores, as a host does, the state saved by a processor that held the song. */
inline void restoreSong (VexlaAudioProcessor& processor, const SongMode::SectionedProject& song)
{
    VexlaAudioProcessor saving;
    saving.editEngine.setProject (song);
    restoreBlock (processor, stateBlockOf (saving));
}
} // namespace vexla::test
