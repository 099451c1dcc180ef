#pragma once

#include "processor/RestoredStateValues.h"

#include <JuceHeader.h>

#include <array>
#include <map>
#include <vector>

class PatternEngine;

/** Per factory kit id, the variant notes of each row (BD, SN, D1, D2, CH, OH) that older saved
    states meant with flags stored without their notes. Built on first use; serves only that
    migration (the factory profiles of today list other notes). */
using FactoryKitNoteTable = std::map<juce::String, std::array<std::vector<int>, 6>>;
const FactoryKitNoteTable& factoryKitNoteTable();

/** Readers of the older forms of the saved-state document. Each is one step of the state
    reader and fills its working values. */
namespace LegacyStateMigration
{
/** Root attributes "humanize", "analogueDrift" and "chaos" (documents without a parameter
    tree) set the humanize, drift and chaos parameters, telling the host. */
void readParameterAttributes (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters);

/** An "Instrument" whose flags came without "candidateNotes": matches the set flags with the
    restored live pattern's notes of the row, else with the factory kit table for the engine's
    selected kit. May give the row candidate notes and replace the bits. */
void applyVariantListRule (RestoredStateValues& values, int row, std::vector<bool>& bits, PatternEngine& editEngine);

/** "MidiMappings" with one "Mapping" (row, note) per row. */
void readNoteMappings (const juce::XmlElement& root, RestoredStateValues& values);

/** "SongChain" without a payload: its "Step" children name library patterns. The chain counts
    as read even when it stays empty. */
void readChainSteps (const juce::XmlElement& songChain, const std::vector<Vexla::PatternData>& library, RestoredStateValues& values);

/** "ClockDivisions" with a "Division" for a row 0 .. 5: the division values are dropped, their
    presence is noted. */
void readClockDivisions (const juce::XmlElement& root, RestoredStateValues& values);
} // namespace LegacyStateMigration
