#include "editing/InstrumentRowComponent.h"

InstrumentRowComponent::InstrumentRowComponent (Vexla::Instrument rowInstrument, PatternEngine& editEngine)
    : instrument (rowInstrument), engine (editEngine)
{
    juce::ignoreUnused (instrument, engine);
}

InstrumentRowComponent::~InstrumentRowComponent() = default;

void InstrumentRowComponent::rebuildSelectorItems() {}

void InstrumentRowComponent::paint (juce::Graphics&) {}

void InstrumentRowComponent::resized() {}
