#pragma once

#include "engine/Instrument.h"

#include <JuceHeader.h>

class PatternEngine;

/** The header of one grid row: which sound of the active kit the row plays. */
class InstrumentRowComponent : public juce::Component
{
public:
    InstrumentRowComponent (Vexla::Instrument instrument, PatternEngine& editEngine);
    ~InstrumentRowComponent() override;

    /** Called after a sound or channel choice has been applied. */
    std::function<void()> onSoundChanged;

    /** Rebuilds the selector's sounds from the active kit. */
    void rebuildSelectorItems();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Vexla::Instrument instrument;
    PatternEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentRowComponent)
};
