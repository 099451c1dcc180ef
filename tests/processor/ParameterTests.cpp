/*
 * Pins the contract of the automation parameters: what the host sees, how on/off values and typed
 * text collapse to 0 or 1, and how a normalised value maps to a section step. The layout test
 * builds a real parameter tree on a stub processor and reads the parameters back through it, while
 * the toggle tests use a parameter that belongs to no processor. The section tests call two free
 * functions that must undo each other. No state is shared between tests.
 */
#include "processor/ParameterLayout.h"
#include "processor/SectionSteps.h"
#include "processor/ToggleParameter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The smallest processor a parameter tree can be built on.
struct TreeHost : juce::AudioProcessor
{
    // Constructing the tree registers the layout's parameters with this processor, which is why
    // getParameters() is filled without further setup. The nullptr means no undo manager.
    juce::AudioProcessorValueTreeState tree{*this, nullptr, "VexlaAPVTS", createParameterLayout()};

    // These overrides exist because the base class declares them pure virtual; no test relies on
    // what they return.
    const juce::String getName() const override { return "tree host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

ToggleParameter makeToggle() { return ToggleParameter ({"t", 1}, "T"); }
} // namespace

TEST (Parameters, LayoutHasTheElevenParametersInOrder)
{
    TreeHost host;
    const auto& params = host.getParameters();
    // Fatal on purpose: the loop below pairs parameters with rows by position, so a different
    // count would make its indexing meaningless.
    ASSERT_EQ (params.size(), 11);

    struct Expected
    {
        const char* id;
        const char* name;
        float end, interval, defaultPlain;
        bool toggle;
    };
    const Expected expected[] = {
        {"humanize", "Humanize", 1, 0.01f, 0, false},
        {"drift", "Drift", 1, 0.01f, 0, false},
        {"chaos", "Chaos", 1, 0.01f, 0, false},
        {"speed", "Speed", 4, 1, 2, false},
        {"fillMode", "Chaotic Fill", 1, 1, 0, true},
        {"muteBD", "Mute Kick", 1, 1, 0, true},
        {"muteSN", "Mute Snare", 1, 1, 0, true},
        {"muteD1", "Mute Drum 1", 1, 1, 0, true},
        {"muteD2", "Mute Drum 2", 1, 1, 0, true},
        {"muteCH", "Mute Cl. Hat", 1, 1, 0, true},
        {"muteOH", "Mute Op. Hat", 1, 1, 0, true},
    };

    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, expected[i].end);
        EXPECT_FLOAT_EQ (range.interval, expected[i].interval);
        EXPECT_EQ (range.skew, 1.0f);
        // The tree's raw value is in plain units, not 0 to 1: speed must read 2 here, although its
        // normalised default on the 0 to 4 range is 0.5.
        EXPECT_FLOAT_EQ (*host.tree.getRawParameterValue (expected[i].id), expected[i].defaultPlain);
        EXPECT_EQ (dynamic_cast<ToggleParameter*> (p) != nullptr, expected[i].toggle);
        EXPECT_EQ (p->isBoolean(), expected[i].toggle);
    }

    // Ties the mute id array to the layout: its sixth entry must match the table's last row.
    EXPECT_EQ (juce::String (ParameterIds::mutes[5]), "muteOH");
}

TEST (Parameters, ToggleStoresOnlyZeroOrOne)
{
    auto t = makeToggle();
    // The threshold of 0.5 belongs to "on", and out-of-range input lands on the nearer end. Order
    // matters because one toggle is reused: NaN follows 7.0, which left it at 1, so ignoring NaN
    // instead of storing 0 would fail.
    const float cases[][2] = {{0.6f, 1}, {0.5f, 1}, {0.49f, 0}, {-3.0f, 0}, {7.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto& c : cases)
    {
        t.setValue (c[0]);
        EXPECT_EQ (t.getValue(), c[1]) << c[0];
    }

    EXPECT_EQ (t.getDefaultValue(), 0.0f);
    EXPECT_EQ (t.getNumSteps(), 2);
    EXPECT_TRUE (t.isDiscrete());
    EXPECT_TRUE (t.isBoolean());
    EXPECT_EQ (t.getNormalisableRange().interval, 1.0f);
    EXPECT_EQ (t.getAllValueStrings(), juce::StringArray ({"Off", "On"}));
}

TEST (Parameters, ToggleTexts)
{
    auto t = makeToggle();
    EXPECT_EQ (t.getText (0.5f, 100), "On");
    EXPECT_EQ (t.getText (0.49f, 100), "Off");
    // The second argument caps the text length, so "Off" cut to 2 gives "Of", and zero or a
    // negative length gives an empty string.
    EXPECT_EQ (t.getText (0.0f, 2), "Of");
    EXPECT_EQ (t.getText (1.0f, 0), "");
    EXPECT_EQ (t.getText (1.0f, -1), "");

    // Words match whatever their case or surrounding spaces. Other text is judged by its leading
    // number against 0.5, so " 3 apples" is on, and an exponent too large for a double still
    // counts by its sign. Text with neither is off.
    const std::pair<const char*, float> texts[] = {
        {"  YES ", 1},
        {"On", 1},
        {"true", 1},
        {"0.7", 1},
        {"0.5", 1},
        {" 3 apples", 1},
        {"1e400", 1},
        {"off", 0},
        {"No", 0},
        {"FALSE", 0},
        {"0.49", 0},
        {"maybe", 0},
        {"", 0},
        {"-1e400", 0},
        // A number just below 0.5 that rounds to 0.5 as a float counts as on.
        {"0.49999999999", 1},
    };
    for (auto& [text, expected] : texts)
        EXPECT_EQ (t.getValueForText (text), expected) << text;
}

// Precision changes the answer. 1.0f / 6.0f is slightly above a sixth, so times 3 in double it is
// about 0.500000015 and would round to 1; in float the product is exactly 0.5, and the tie goes to
// the even step 0.
TEST (Parameters, SectionStepRoundsInSinglePrecisionWithTiesToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        int lastStep, step;
    };
    // lastStep is the highest step, so there are lastStep + 1 positions. For example 0.375 * 4 =
    // 1.5 and 0.625 * 4 = 2.5 both give 2. Results stay within 0 to lastStep, NaN gives 0, and a
    // lastStep of zero or less leaves only step 0.
    const Case cases[] = {
        {0.0f, 1, 0},
        {0.49f, 1, 0},
        {0.5f, 1, 0},
        {0.51f, 1, 1},
        {1.0f, 1, 1}, // one section
        {0.5f, 3, 2},
        {1.0f, 3, 3},
        {1.0f / 3.0f, 3, 1},
        {1.0f / 6.0f, 3, 0}, // three sections: 1.5 -> 2, 0.5 -> 0
        {0.8333333f, 3, 2},
        {0.125f, 4, 0},
        {0.375f, 4, 2},
        {0.625f, 4, 2}, // more ties
        {-0.2f, 3, 0},
        {1.7f, 3, 3},
        {nan, 3, 0},
        {inf, 3, 3},
        {-inf, 3, 0}, // outside values
        {1e30f, 5, 5},
        {0.9f, 0, 0},
        {0.9f, -4, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ (sectionStepForValue (c.value, c.lastStep), c.step) << c.value << " of " << c.lastStep;

    // The reverse mapping is step / lastStep with the step held in range, so 9 of 3 gives 1. A
    // lastStep of 0 gives 0 rather than a division by zero.
    EXPECT_EQ (sectionValueForStep (1, 3), 1.0f / 3.0f);
    EXPECT_EQ (sectionValueForStep (3, 3), 1.0f);
    EXPECT_EQ (sectionValueForStep (9, 3), 1.0f);
    EXPECT_EQ (sectionValueForStep (-1, 3), 0.0f);
    EXPECT_EQ (sectionValueForStep (2, 0), 0.0f);

    // Every step must survive the trip to a float and back for last steps 1 to 39; otherwise a
    // stored section choice could come back as its neighbour.
    for (int last = 1; last < 40; ++last)
        for (int step = 0; step <= last; ++step)
            EXPECT_EQ (sectionStepForValue (sectionValueForStep (step, last), last), step);
}
