/*
 * Pins down the colour arithmetic the theme relies on: luminance and contrast ratio, two ways of
 * moving a colour until it reads on one or several backgrounds, a way of raising alpha, and the
 * Lab colour distance. The adjusting functions are checked by feeding their results back into
 * contrastRatio, so the ratio cases at the top support the later ones. The bound 4.485 that recurs
 * is the 4.5 target less a tolerance of 0.015.
 */
#include "trovik/ui/ColourContrast.h"

#include <gtest/gtest.h>

namespace theme = trovik::theme;

namespace
{
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
} // namespace

TEST (ColourContrast, RatiosSpanOneToTwentyOne)
{
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, whichever
    // colour comes first.
    EXPECT_FLOAT_EQ (theme::contrastRatio (white, black), 21.0f);
    EXPECT_FLOAT_EQ (theme::contrastRatio (black, white), 21.0f);
    for (auto colour : {white, black, juce::Colour (0xff777777), juce::Colour (0x20cba6f7)})
        EXPECT_FLOAT_EQ (theme::contrastRatio (colour, colour), 1.0f);

    // Alpha is ignored.
    EXPECT_FLOAT_EQ (theme::contrastRatio (juce::Colour (0x00ffffff), black), 21.0f);
    // For a grey the channel weights add up to 1, so this is simply 128/255 after sRGB
    // linearisation.
    EXPECT_FLOAT_EQ (theme::relativeLuminance (juce::Colour (0xff808080)), 0.21586050f);
}

TEST (ColourContrast, AdjustAcceptsTheToleranceAndMovesFromTheInputTowardTheStrongerExtreme)
{
    // FF038676 on white has a contrast of about 4.4915: inside the tolerance of a 4.5 target.
    const juce::Colour nearlyReadable (0xff038676);
    // These two bounds place the colour between tolerance and target; outside them the unchanged
    // result below would prove nothing.
    ASSERT_GE (theme::contrastRatio (nearlyReadable, white), 4.485f);
    ASSERT_LT (theme::contrastRatio (nearlyReadable, white), 4.5f);
    EXPECT_EQ (theme::adjustForContrast (nearlyReadable, white, 4.5f), nearlyReadable);

    // On FF777777 white reaches about 4.48 and black about 4.69: the grey goes darker.
    const juce::Colour background (0xff777777);
    EXPECT_LT (theme::contrastRatio (white, background), 4.485f);
    const auto darker = theme::adjustForContrast (juce::Colour (0xff808080), background, 4.5f);
    // The input 0x80 is lighter than the background's 0x77, so the result has moved down past the
    // background's own grey.
    EXPECT_LT (darker.getRed(), 0x77);
    EXPECT_GE (theme::contrastRatio (darker, background), 4.485f);
    EXPECT_EQ (darker.getAlpha(), 0xff);

    // Contrast is worked out from the colour channels alone, and the input's alpha is carried
    // over.
    const auto halfTransparent = theme::adjustForContrast (juce::Colour (0x80808080), background, 4.5f);
    EXPECT_EQ (halfTransparent.getAlpha(), 0x80);
    EXPECT_GE (theme::contrastRatio (halfTransparent, background), 4.485f);

    // An unreachable target ends at the extreme, with the input's alpha.
    EXPECT_EQ (theme::adjustForContrast (juce::Colour (0x80808080), background, 30.0f), juce::Colour (0x80000000));
}

TEST (ColourContrast, AgainstAllKeepsTheBestCandidateWhenNoneReachesTheTarget)
{
    const juce::Colour readableEverywhere[] = {juce::Colour (0xff101010), juce::Colour (0xff202020)};
    EXPECT_EQ (theme::adjustForContrastAgainstAll (white, readableEverywhere, 2), white);

    // These two contrast at about 14.4 with each other, so a colour between them reaches at most
    // about 3.8, the square root, against both. The target is out of reach.
    const juce::Colour darkAndLight[] = {juce::Colour (0xff1e1e2e), juce::Colour (0xfff0f0f0)};
    const auto compromise = theme::adjustForContrastAgainstAll (juce::Colour (0xff8899aa), darkAndLight, 2);
    const auto weakest = [&] (juce::Colour c)
    { return juce::jmin (theme::contrastRatio (c, darkAndLight[0]), theme::contrastRatio (c, darkAndLight[1])); };
    EXPECT_LT (weakest (compromise), 4.485f);
    EXPECT_GE (weakest (compromise), weakest (juce::Colour (0xff8899aa)));
    // Walks both directions independently: 40 steps of 0.025 end at 1.0, the extreme itself, and
    // no candidate may beat the returned colour.
    for (int k = 1; k <= 40; ++k)
        for (auto extreme : {black, white})
            EXPECT_LE (weakest (juce::Colour (0xff8899aa).interpolatedWith (extreme, (float)k * 0.025f)), weakest (compromise));

    // Black is tried before white at each step.
    const juce::Colour middleGrey[] = {juce::Colour (0xff767676)};
    // Black would reach about 4.62 on this grey and white about 4.54, so either direction can
    // succeed and the result shows which was taken.
    const auto moved = theme::adjustForContrastAgainstAll (juce::Colour (0xff767676), middleGrey, 1);
    EXPECT_LT (moved.getRed(), 0x76);
}

TEST (ColourContrast, EnsureMinimumContrastRaisesAlphaInSteps)
{
    // Red on red stays at 1:1 whatever the alpha, so the result is opaque. The input's own alpha
    // of 0x40 is not kept.
    EXPECT_EQ (theme::ensureMinimumContrast (juce::Colour (0x40ff0000), juce::Colour (0xffff0000), 1.0f), juce::Colour (0xffff0000));
    EXPECT_EQ (theme::ensureMinimumContrast (juce::Colour (0x40ff0000), juce::Colour (0xff000000), 1.5f).getAlpha(), 0xff);

    // White over black shows at once at 0.85; over mid grey it needs more alpha, then gives up opaque.
    EXPECT_EQ (theme::ensureMinimumContrast (white, black, 0.85f), white.withAlpha ((juce::uint8)217));
    // At alpha 0.5 white over 606060 gives about B0B0B0, a contrast near 2.9, which is short of
    // the 3.25 checked below.
    const auto onGrey = theme::ensureMinimumContrast (white, juce::Colour (0xff606060), 0.5f);
    // The colour is laid over the background first, since contrastRatio ignores alpha.
    EXPECT_GE (theme::contrastRatio (juce::Colour (0xff606060).overlaidWith (onGrey), juce::Colour (0xff606060)), 3.25f);
    EXPECT_GT (onGrey.getAlpha(), juce::roundToInt (0.5f * 255.0f));
    EXPECT_EQ (theme::ensureMinimumContrast (juce::Colour (0xff707070), juce::Colour (0xff606060), 0.2f), juce::Colour (0xff707070));
}

TEST (ColourContrast, DeltaE76MeasuresLabDistance)
{
    EXPECT_FLOAT_EQ (theme::deltaE76 (white, white), 0.0f);
    // Lab lightness runs from 0 to 100 and both colours are neutral, so the distance is the
    // lightness difference alone.
    EXPECT_NEAR (theme::deltaE76 (white, black), 100.0f, 0.01f);
    EXPECT_NEAR (theme::deltaE76 (juce::Colour (0xff74c7ec), juce::Colour (0xff94e2d5)), 28.6f, 0.1f);
}
