/*
 * Checks the amount-dependent colours of drift and chaos against literal theme values, and the
 * contrast adjustment of a value label. Both tests switch the shared theme with showAppearance, so
 * colours read afterwards belong to the appearance shown last and must be fetched again after a
 * switch.
 */
#include "editor/SliderColours.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace theme = trovik::theme;
namespace role = trovik::theme::role;
using vexla::test::showAppearance;

TEST (SliderColours, DriftAndChaosFollowTheAmountAcrossTheirLegs)
{
    // As the editor uses them: teal asked for as the accent.
    theme::getState().accentRole = role::teal;
    // Has to follow the assignment of the role, so that the accent colour in use matches it.
    theme::refreshAccentColour();

    struct Case
    {
        const char* appearance;
        float amount;
        juce::uint32 drift, chaos;
    };
    // Amounts are held in 0..1, so -1 gives the colours of 0 and 5 those of 1. Chaos has a stop of
    // its own at 0.65, between the ends.
    const Case cases[] = {
        // Catppuccin Mocha: accent teal, lavender, peach, red.
        {"catppuccin-mocha", -1.0f, 0xff94e2d5, 0xffb4befe},
        {"catppuccin-mocha", 0.0f, 0xff94e2d5, 0xffb4befe},
        {"catppuccin-mocha", 0.65f, 0, 0xfffab387},
        {"catppuccin-mocha", 1.0f, 0xfffab387, 0xfff38ba8},
        {"catppuccin-mocha", 5.0f, 0xfffab387, 0xfff38ba8},
        // Rose Pine: teal resolves to sky and lavender maps to mauve.
        {"rose-pine-main", -1.0f, 0xff9ccfd8, 0xffc4a7e7},
        {"rose-pine-main", 0.0f, 0xff9ccfd8, 0xffc4a7e7},
        {"rose-pine-main", 0.65f, 0, 0xfff4b57b},
        {"rose-pine-main", 1.0f, 0xfff4b57b, 0xffeb6f92},
        {"rose-pine-main", 5.0f, 0xfff4b57b, 0xffeb6f92},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (juce::String (entry.appearance) + " " + juce::String (entry.amount));
        showAppearance (entry.appearance);
        // A drift of 0 in the table means that the case checks chaos alone.
        if (entry.drift != 0)
        {
            EXPECT_EQ (driftColour (entry.amount).getARGB(), entry.drift);
        }
        EXPECT_EQ (chaosColour (entry.amount).getARGB(), entry.chaos);
    }

    // Between the ends the colours lie between their neighbours.
    showAppearance ("catppuccin-mocha");
    // 0.325 is half of 0.65, the end of the first leg, so the mix is exactly one half.
    const auto halfway = chaosColour (0.325f);
    EXPECT_EQ (halfway, juce::Colour (0xffb4befe).interpolatedWith (juce::Colour (0xfffab387), 0.5f));
    EXPECT_NE (driftColour (0.5f), driftColour (0.0f));
    EXPECT_NE (driftColour (0.5f), driftColour (1.0f));
}

TEST (SliderColours, ValueLabelIsMadeReadableWhileTheKnobKeepsItsColour)
{
    showAppearance ("cupertino-light");
    const auto peach = driftColour (1.0f);
    // Asserted because the contrast expected below holds for this peach only.
    ASSERT_EQ (peach.getARGB(), 0xffff9500u);
    const auto surface0 = theme::roleColour (role::surface0);
    EXPECT_NEAR (theme::contrastRatio (peach, surface0), 2.1f, 0.1f);

    juce::Slider slider;
    juce::Label label;
    styleSliderAndValueLabel (slider, label, peach);

    EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), peach);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), peach);
    EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderOutlineColourId), theme::roleColour (role::surface2));
    const auto labelColour = label.findColour (juce::Label::textColourId);
    // Slightly under the 4.5:1 that WCAG asks of normal text, which leaves room for the rounding
    // of colour channels.
    EXPECT_GE (theme::contrastRatio (labelColour, surface0), 4.485f);
    // On a light surface contrast is gained by darkening, so the label must end up darker than the
    // knob.
    EXPECT_LT (theme::relativeLuminance (labelColour), theme::relativeLuminance (peach));

    // A colour that already reads well is used as it is.
    showAppearance ("catppuccin-mocha");
    // The same slider and label are styled a second time, so the text colour from the light theme
    // has to be replaced.
    styleSliderAndValueLabel (slider, label, chaosColour (0.0f));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffb4befe));
}
