#pragma once

#include "engine/Instrument.h"
#include "profiles/NoteChoice.h"

#include <JuceHeader.h>

#include <vector>

class PatternEngine;

/** The header of one grid row: which sound of the active kit the row plays, and on which MIDI
    channel the kit sends it. Everything shown is read from the edit engine on each rebuild; a
    choice changes the engine's in-memory kit state and is reported through onSoundChanged. */
class InstrumentRowComponent : public juce::Component
{
public:
    /** The drop-down: a combo box that hides its own text and paints the row's name instead. */
    class InstrumentSelectorComboBox : public juce::ComboBox
    {
    public:
        InstrumentSelectorComboBox();
        ~InstrumentSelectorComboBox() override;

        juce::String rowName;
        juce::Colour nameColour;

        /** The name shows only in boxes at least this wide. */
        static constexpr int minWidthForName = 63;

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentSelectorComboBox)
    };

    /** Item ids: sounds are 1..k; channel n (1..16) of the channel submenu is 1000 + n. */
    static constexpr int channelItemBase = 1000;
    static constexpr int channelCount = 16;

    InstrumentRowComponent (Vexla::Instrument instrument, PatternEngine& editEngine);
    ~InstrumentRowComponent() override;

    /** Called after a sound or channel choice has been applied. */
    std::function<void()> onSoundChanged;

    /** The row's name: the label of its first enabled sound in the active kit (else the kit's
        default sound), the note name for a blank label, "Row n" without a kit mapping. */
    juce::String displayName();

    /** The row's sounds in the active kit, else the instrument's built-in sounds. */
    std::vector<DeviceProfiles::NoteChoice> soundChoices();

    /** The row's MIDI channel in the active kit (the catalog's first kit when none is active). */
    int currentChannel();

    /** Rebuilds the selector's name, tooltip, sounds, channel submenu and selection from the engine. */
    void rebuildSelectorItems();

    /** The selector's colours from the current theme. */
    void applyTheme();

    InstrumentSelectorComboBox& getSelector() noexcept { return selector; }

    /** "C1" for note 36: sharps, middle C (60) in octave 3. */
    static juce::String noteName (int note);

    /** The arrow colour that shows on the background at 90% opacity with contrast 3: the given
        colour, or it adjusted for rising ratios from 3.0 in steps of 0.1 below 7. */
    static juce::Colour readableArrowColour (juce::Colour arrow, juce::Colour background);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Vexla::Instrument instrument;
    PatternEngine& engine;
    std::vector<int> selectorNotes;
    juce::String cachedProfileId;
    InstrumentSelectorComboBox selector;

    int row() const noexcept { return (int)instrument; }
    void handleSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentRowComponent)
};
