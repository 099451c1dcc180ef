#include "Vst3PluginHost.h"

#include <gtest/gtest.h>

using namespace vexla::test;

namespace
{
/** The plug-in's own saved-state document inside a hosted instance's VST3 state: JUCE's host
    keeps the component state base64-encoded in "IComponent", and the plug-in's block (magic,
    length, text) starts it, JUCE's private data following. */
juce::String pluginDocumentIn (const juce::MemoryBlock& hostState)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock block;
    if (component == nullptr || !block.fromBase64Encoding (component->getAllSubText()) || block.getSize() < 9)
        return {};

    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, juce::jmin (length, (int)block.getSize() - 8));
}

/** A VST3 state as JUCE's host writes it, whose component state is the plug-in block of the
    given document. */
juce::MemoryBlock hostStateFor (const juce::String& documentText)
{
    const auto document = juce::parseXML (documentText);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);

    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

const char* const chanceRow = "[100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 55]";

/** A session: three sections with chains and repeat counts, chances, a pending edit with the
    song as it was before it, Chaotic Fill on with the pattern it varies, kit, octave, channel
    and parameters away from their defaults. */
juce::String sessionDocument()
{
    const juce::String pattern = juce::String (R"({"name": "Edited", "section": "Mine", "instruments": {"BD": "xx..x...x...x...", "SN": "....x......gx...", "CH": "x.x.x.x.x.x.x.x."}, "probabilities": {"CH": )") + chanceRow + R"(}, "note_layers": {"BD": [36, 35]}})";
    const auto song = [&] (int verseRepeats)
    {
        return juce::String (R"({"activeSectionIndex": 1, "sectionPlaybackMode": "advanceSections", "sections": [)") + R"({"name": "Intro", "repeatCount": 2, "speed": 1, "humanize": 10, "sequence": [)" + pattern + R"(, {"name": "B", "repeatCount": 3, "instruments": {"OH": "..o...o...o...o."}}]},)" + R"({"name": "Verse", "repeatCount": )" + juce::String (verseRepeats) + R"(, "speed": 3, "drift": 40, "sequence": [{"name": "C", "instruments": {"BD": "x.......x......."}}, )" + pattern + "]}," + R"({"name": "Outro", "sequence": [{"name": "End", "instruments": {"BD": "x..............."}}]}]})";
    };

    return juce::String (R"(<VexlaState selectedSection="Verse" selectedPatternIndex="2" selectedSongSlotIndex="1" patternBufferDirty="1" octaveOffset="-2" deviceProfileId="tr8s">)") + R"(<VexlaAPVTS><PARAM id="humanize" value="0.3"/><PARAM id="fillMode" value="1.0"/><PARAM id="muteSN" value="1.0"/><PARAM id="speed" value="3.0"/></VexlaAPVTS>)" + "<LivePattern jsonPayload='" + pattern + "'/>" + "<DirtyProjectBaseline jsonPayload='" + song (2) + "'/>" + "<FillBasePattern jsonPayload='" + pattern + "'/>" + R"(<MidiChannels><Channel instrument="2" channel="5"/></MidiChannels>)" + "<SectionedProject jsonPayload='" + song (4) + "'/>" + "</VexlaState>";
}
} // namespace

TEST (HostedVexlaState, RoundTripThroughTheHostGivesBackTheSameDocument)
{
    juce::String error;
    auto first = loadVst3Plugin (builtVexlaVst3(), error);
    ASSERT_NE (first, nullptr) << error;

    const auto session = hostStateFor (sessionDocument());
    first->setStateInformation (session.getData(), (int)session.getSize());
    const auto firstState = hostStateOf (*first);
    const auto written = pluginDocumentIn (firstState);

    const auto document = juce::parseXML (written);
    ASSERT_NE (document, nullptr) << written;
    EXPECT_EQ (document->getStringAttribute ("selectedSection"), "Verse");
    EXPECT_EQ (document->getStringAttribute ("patternBufferDirty"), "1");
    EXPECT_EQ (document->getStringAttribute ("octaveOffset"), "-2");
    EXPECT_EQ (document->getStringAttribute ("deviceProfileId"), "tr8s");
    EXPECT_NE (document->getChildByName ("DirtyProjectBaseline"), nullptr);
    EXPECT_NE (document->getChildByName ("FillBasePattern"), nullptr);
    EXPECT_TRUE (document->getChildByName ("SectionedProject")->getStringAttribute ("jsonPayload").contains ("\"Outro\""));

    auto second = loadVst3Plugin (builtVexlaVst3(), error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (firstState.getData(), (int)firstState.getSize());
    EXPECT_EQ (pluginDocumentIn (hostStateOf (*second)), written);
}
