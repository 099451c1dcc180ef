#include "processor/VexlaAudioProcessor.h"

VexlaAudioProcessor::VexlaAudioProcessor()
    : AudioProcessor (BusesProperties())
{
}

VexlaAudioProcessor::~VexlaAudioProcessor() = default;

void VexlaAudioProcessor::prepareToPlay (double, int) {}
void VexlaAudioProcessor::releaseResources() {}

bool VexlaAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const { return true; }

void VexlaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* VexlaAudioProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool VexlaAudioProcessor::hasEditor() const { return true; }

const juce::String VexlaAudioProcessor::getName() const { return "Vexla Control"; }
bool VexlaAudioProcessor::acceptsMidi() const { return true; }
bool VexlaAudioProcessor::producesMidi() const { return true; }
bool VexlaAudioProcessor::isMidiEffect() const { return true; }
double VexlaAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int VexlaAudioProcessor::getNumPrograms() { return 1; }
int VexlaAudioProcessor::getCurrentProgram() { return 0; }
void VexlaAudioProcessor::setCurrentProgram (int) {}
const juce::String VexlaAudioProcessor::getProgramName (int) { return "Default"; }
void VexlaAudioProcessor::changeProgramName (int, const juce::String&) {}

void VexlaAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void VexlaAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexlaAudioProcessor();
}
