/*
 * Checks the colour rules of the theme by their results: readable text, accents, button fills,
 * overlay veils, tints and highlights. Most tests show an appearance, which changes the shared
 * theme state, and then compare computed colours with that appearance's roles, often over the
 * whole appearance table. Expected backgrounds are rebuilt here from plain blends, and contrast is
 * measured against the weakest of them. Several tests treat catppuccin-mocha apart, because there
 * the colours keep their plain values without a contrast guard.
 */
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace theme = trovik::theme;
namespace role = trovik::theme::role;
using vexla::test::showAppearance;

namespace
{
// Slightly below the 4.5 that is asked of readableTextOn, so a result just short of 4.5 still
// passes.
constexpr float target = 4.485f;
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
// As a reference colour this stands for no text to protect, which turns the contrast guard off.
const juce::Colour clear (0x00000000);

juce::Colour c (int colourRole) { return theme::roleColour (colourRole); }

// The plain blend without a contrast guard, used as the yardstick for the guarded tints.
juce::Colour towardText (juce::Colour colour, float amount) { return theme::blendToward (colour, c (role::text), amount); }

float weakestContrast (juce::Colour colour, const std::vector<juce::Colour>& backgrounds)
{
    // 21 is the highest contrast there is, black on white, so the first background can only lower
    // it; an empty list gives 21.
    auto weakest = 21.0f;
    for (auto background : backgrounds)
        weakest = juce::jmin (weakest, theme::contrastRatio (colour, background));
    return weakest;
}

// The contrast an adjustment toward black or white could reach at best: it must reach the target
// where pure black or white does, and never do worse than they do.
float reachable (const std::vector<juce::Colour>& backgrounds)
{
    return juce::jmin (target, juce::jmax (weakestContrast (black, backgrounds), weakestContrast (white, backgrounds)));
}

std::vector<juce::Colour> withVeil (std::vector<juce::Colour> fills, juce::Colour veil)
{
    // The size is taken before the loop, because the loop appends to the same vector and would
    // otherwise not end. Four fills come back as eight: the originals first, then their veiled
    // copies.
    const auto count = fills.size();
    for (size_t i = 0; i < count; ++i)
        fills.push_back (fills[i].overlaidWith (veil));
    return fills;
}

// Shows the appearances in table order and names the current one in failure messages. A return
// inside the check skips the rest for that appearance and the sweep goes on. The last appearance
// stays active afterwards.
void forEachAppearance (const std::function<void()>& check)
{
    for (int index = 0; index < theme::appearanceCount; ++index)
    {
        SCOPED_TRACE (theme::appearances[index].id);
        showAppearance (index);
        check();
    }
}
} // namespace

TEST (ThemeColours, FixedReadableRolesReachTheirTargetOnEveryAppearance)
{
    struct Case
    {
        const char* name;
        std::function<juce::Colour()> function;
        int colourRole, reference;
    };
    const Case cases[] = {
        {"red", theme::readableRed, role::red, role::surface0},
        {"peach", theme::readablePeach, role::peach, role::surface0},
        {"green", theme::readableGreen, role::green, role::surface0},
        {"subtext1", theme::readableSubtext1, role::subtext1, role::surface0},
        {"subtext0", theme::readableSubtext0, role::subtext0, role::surface0},
        {"text on surface1", theme::readableTextOnSurface1, role::text, role::surface1},
    };

    forEachAppearance ([&]
                       {
        for (const auto& entry : cases)
        {
            SCOPED_TRACE (entry.name);
            const auto result = entry.function();
            EXPECT_GE (theme::contrastRatio (result, c (entry.reference)), target);
            // A role that is readable as it stands must come back untouched; adjusting is for the
            // ones that fall short.
            if (theme::contrastRatio (c (entry.colourRole), c (entry.reference)) >= target)
            {
                EXPECT_EQ (result, c (entry.colourRole));
            }
        }

        for (int colourRole = 0; colourRole < theme::roleCount; ++colourRole)
        {
            SCOPED_TRACE (colourRole);
            const auto input = c (colourRole);
            // Picks whichever of base and surface0 the raw colour is harder to read on. For
            // surface0 itself that is surface0, where the contrast starts at 1.
            const auto weaker = theme::contrastRatio (input, c (role::surface0)) >= theme::contrastRatio (input, c (role::base)) ? c (role::base) : c (role::surface0);
            EXPECT_GE (theme::contrastRatio (theme::readableOnBackground (input), weaker), target);
        } });
}

TEST (ThemeColours, ReadableOnBackgroundMovesSurface0AwayFromItself)
{
    // A colour against itself starts at the lowest contrast, 1, so it has to move, and here it has
    // to move to the lighter side.
    const auto surface0 = c (role::surface0);
    const auto result = theme::readableOnBackground (surface0);
    EXPECT_GE (theme::contrastRatio (result, surface0), target);
    EXPECT_GT (theme::relativeLuminance (result), theme::relativeLuminance (surface0));
}

TEST (ThemeColours, FilledButtonTextIsReadableInEveryButtonState)
{
    forEachAppearance ([]
                       {
        const auto cupertinoOrRedmond = theme::appearanceIdStartsWith ("cupertino") || theme::appearanceIdStartsWith ("redmond");
        for (int fillRole = 0; fillRole < theme::roleCount; ++fillRole)
        {
            SCOPED_TRACE (fillRole);
            const auto fill = c (fillRole);
            const auto result = theme::textOnFilledButton (fill);

            // The text chosen for the fill at rest. It also serves as the reference that the hover
            // and press fills below are guarded against.
            const auto start = theme::readableTextOn (fill, 4.5f);
            // These two families accept white from a contrast of 3 on, so the stricter check over
            // the button states does not apply to them.
            if (cupertinoOrRedmond && start == white)
            {
                EXPECT_EQ (result, white);
                EXPECT_GE (theme::contrastRatio (white, fill), 3.0f);
                continue;
            }

            // The fill at rest, hovered, pressed, and both at once, then the same four under the
            // strongest veil: eight backgrounds. On some of them not even black or white reaches
            // the target, hence the comparison with reachable().
            const auto backgrounds = withVeil ({fill,
                                                theme::buttonFill (fill, true, true, false, start),
                                                theme::buttonFill (fill, true, false, true, start),
                                                theme::buttonFill (fill, true, true, true, start)},
                                               theme::overlayColour (true, clear, clear));
            EXPECT_GE (weakestContrast (result, backgrounds), reachable (backgrounds));
        } });
}

TEST (ThemeColours, ReadableAccentIsReadableOnTheCommonFills)
{
    for (auto accentRole : {role::mauve, role::teal})
    {
        SCOPED_TRACE (accentRole);
        theme::getState().accentRole = accentRole;
        forEachAppearance ([]
                           {
            // The accent is first made readable on the normal backgrounds; outside mocha it is
            // then adjusted further for the fills of hovered and pressed controls.
            const auto result = theme::readableAccent();
            const auto start = theme::readableOnBackground (juce::Colour (theme::getState().accentColour));
            if (juce::String (theme::currentAppearance().id) == "catppuccin-mocha")
            {
                EXPECT_EQ (result, start);
                return;
            }

            const auto surface0 = c (role::surface0);
            const auto veil = theme::overlayColour (false, clear, clear);
            // Guarded tints take the accent as their reference, while the towardText entries below
            // are plain blends. The list needs both, since a guarded tint can stop short of, or
            // turn away from, the plain one.
            const auto t8 = theme::tintTowardText (surface0, start, false, 0.08f);
            // Hovered and pressed together with a clear reference, so this is the plain 8% blend
            // followed by the 16% one.
            const auto press = theme::buttonFill (surface0, false, true, true, clear);
            const std::vector<juce::Colour> backgrounds{surface0, t8, theme::tintTowardText (surface0, start, false, 0.16f),
                                                        theme::tintTowardText (t8, start, false, 0.16f), c (role::surface1),
                                                        towardText (surface0, 0.06f), surface0.overlaidWith (veil),
                                                        towardText (surface0, 0.08f), towardText (surface0, 0.08f).overlaidWith (veil),
                                                        towardText (surface0, 0.16f), towardText (surface0, 0.16f).overlaidWith (veil),
                                                        press, press.overlaidWith (veil)};
            EXPECT_GE (weakestContrast (result, backgrounds), reachable (backgrounds)); });
    }
}

TEST (ThemeColours, ReadableTextOnPrefersBaseThenTextThenTheStrongerExtreme)
{
    showAppearance ("catppuccin-mocha");
    // Base is tried first and is readable on mauve. On surface0 it is not, so text is the next
    // choice.
    EXPECT_EQ (theme::readableTextOn (c (role::mauve), 4.5f), c (role::base));
    EXPECT_EQ (theme::readableTextOn (c (role::surface0), 4.5f), c (role::text));
    // On this grey white reaches about 4.48 and black about 4.69, so of the two extremes black
    // alone passes 4.5.
    const auto onMidGrey = theme::readableTextOn (juce::Colour (0xff777777), 4.5f);
    EXPECT_GE (theme::contrastRatio (onMidGrey, juce::Colour (0xff777777)), 4.5f);

    // Cupertino writes white on any fill where white reaches 3.
    showAppearance ("cupertino-light");
    EXPECT_EQ (theme::readableTextOn (c (role::mauve), 4.5f), white);
    EXPECT_EQ (theme::textOnFilledButton (c (role::mauve)), white);
}

TEST (ThemeColours, ButtonFillTintsTowardTextByState)
{
    forEachAppearance ([]
                       {
        const auto fill = c (role::surface0);
        // The flags after the colour are filled, hovered and pressed. Without hover or press the
        // fill stays as it is, filled or not.
        EXPECT_EQ (theme::buttonFill (fill, false, false, false, c (role::text)), fill);
        EXPECT_EQ (theme::buttonFill (fill, true, false, false, c (role::text)), fill);
        EXPECT_EQ (theme::buttonFill (fill, false, true, false, clear), towardText (fill, 0.08f));
        EXPECT_EQ (theme::buttonFill (fill, false, false, true, clear), towardText (fill, 0.16f));
        // The steps are chained, not added: 8% and then 16% leave 0.92 * 0.84 = 0.7728 of the
        // fill, a blend of about 22.7% instead of 24%.
        EXPECT_EQ (theme::buttonFill (fill, false, true, true, clear), towardText (towardText (fill, 0.08f), 0.16f));
        // A filled button moves 12% on hover, where an ordinary one moves 8%.
        EXPECT_EQ (theme::buttonFill (fill, true, true, false, clear), towardText (fill, 0.12f)); });
}

TEST (ThemeColours, OverlayAlphaBytes)
{
    showAppearance ("catppuccin-mocha");
    // A filled button gets twice the alpha of a plain one, 0x24 against 0x12. Mocha lays its text
    // colour over the fill; latte uses its base colour.
    EXPECT_EQ (theme::overlayColour (false, clear, clear), c (role::text).withAlpha ((juce::uint8)0x12));
    for (int fillRole = 0; fillRole < theme::roleCount; ++fillRole)
        EXPECT_EQ (theme::overlayColour (true, c (fillRole), c (role::base)).getAlpha(), 0x24);

    showAppearance ("catppuccin-latte");
    EXPECT_EQ (theme::overlayColour (false, clear, clear), c (role::base).withAlpha ((juce::uint8)0x12));
    EXPECT_EQ (theme::overlayColour (true, clear, clear), c (role::base).withAlpha ((juce::uint8)0x24));
    // A translucent fill has no fixed contrast of its own, so the veil keeps its full level.
    EXPECT_EQ (theme::overlayColour (true, c (role::mauve).withAlpha ((juce::uint8)0x80), c (role::base)).getAlpha(), 0x24);

    // On a fill with readable text the veil is the strongest level that keeps every state readable.
    const juce::uint8 levels[] = {0x24, 0x1f, 0x1a, 0x14, 0x0f, 0x0a, 0x05, 0x00};
    forEachAppearance ([&]
                       {
        if (juce::String (theme::currentAppearance().id) == "catppuccin-mocha")
            return;
        for (int fillRole = 0; fillRole < theme::roleCount; ++fillRole)
        {
            SCOPED_TRACE (fillRole);
            const auto fill = c (fillRole);
            const auto text = theme::textOnFilledButton (fill);
            const auto veil = theme::overlayColour (true, fill, text);
            // Tells whether the text stays readable at this veil level in the four combinations of
            // hover and press. Only the alpha is swapped; the veil's own colour stays.
            const auto keeps = [&] (juce::uint8 alpha)
            {
                for (auto over : {false, true})
                    for (auto down : {false, true})
                        if (theme::contrastRatio (text, theme::buttonFill (fill, true, over, down, text).overlaidWith (veil.withAlpha (alpha))) < target)
                            return false;
                return true;
            };

            const auto* level = std::find (std::begin (levels), std::end (levels), veil.getAlpha());
            ASSERT_NE (level, std::end (levels));
            // Level zero need not pass: it is also the answer when the text falls short without a
            // veil.
            if (veil.getAlpha() != 0)
            {
                EXPECT_TRUE (keeps (veil.getAlpha()));
            }
            // Proves that the chosen level is the strongest possible. If it is 0x1a, then 0x24 and
            // 0x1f must both fail.
            for (auto* stronger = std::begin (levels); stronger != level; ++stronger)
                EXPECT_FALSE (keeps (*stronger));
        } });
}

TEST (ThemeColours, TintTowardTextKeepsTheReferenceReadable)
{
    // Counts the tints that differ from the plain blend. Were it zero, the guard would not have
    // been exercised and the checks below would show little.
    int turnedAway = 0;
    forEachAppearance ([&]
                       {
        const auto mocha = juce::String (theme::currentAppearance().id) == "catppuccin-mocha";
        for (int fillRole = 0; fillRole < theme::roleCount; ++fillRole)
            for (auto reference : {c (role::text), c (role::base), white})
                for (auto amount : {0.08f, 0.12f, 0.16f})
                {
                    const auto fill = c (fillRole);
                    const auto tinted = theme::tintTowardText (fill, reference, true, amount);
                    if (mocha)
                    {
                        EXPECT_EQ (tinted, towardText (fill, amount));
                        continue;
                    }
                    const auto threshold = reference == white ? 3.0f : target;
                    // A tint may lower the contrast down to the threshold but not past it, and
                    // where the fill starts below the threshold it may not get worse. Text at 7.0
                    // may drop to 4.485; text at 3.9 must keep 3.9.
                    EXPECT_GE (theme::contrastRatio (tinted, reference), juce::jmin (threshold, theme::contrastRatio (fill, reference)))
                        << fillRole << " " << vexla::test::argbText (reference) << " " << amount;
                    if (tinted != towardText (fill, amount))
                        ++turnedAway;
                } });
    EXPECT_GT (turnedAway, 0);

    // No guard for a transparent reference or a translucent fill.
    showAppearance ("dracula");
    EXPECT_EQ (theme::tintTowardText (c (role::text), clear, true, 0.2f), towardText (c (role::text), 0.2f));
    const auto translucent = c (role::subtext0).withAlpha ((juce::uint8)0x80);
    EXPECT_EQ (theme::tintTowardText (translucent, c (role::text), true, 0.2f), towardText (translucent, 0.2f));
}

TEST (ThemeColours, AccentTintsAndFocusRing)
{
    showAppearance ("catppuccin-mocha");
    // The two ends of the blend: no accent leaves surface1, full accent is the accent itself.
    // Redmond ignores the amount and keeps surface1.
    EXPECT_EQ (theme::surfaceTintedWithAccent (0.0f), c (role::surface1));
    EXPECT_EQ (theme::surfaceTintedWithAccent (1.0f), c (role::mauve));
    showAppearance ("redmond-dark");
    EXPECT_EQ (theme::surfaceTintedWithAccent (0.5f), c (role::surface1));

    forEachAppearance ([]
                       {
        const auto ring = towardText (c (role::surface1), 0.16f);
        const auto focus = theme::focusOutlineColour();
        // 217 is 85% of 255, rounded up.
        EXPECT_GE (focus.getAlpha(), 217);
        // The outline is laid over the tinted surface first, because its alpha lowers the contrast
        // that is seen. For an opaque outline the limit of 1 asks nothing, as no contrast is below
        // 1.
        EXPECT_GE (theme::contrastRatio (ring.overlaidWith (focus), ring), focus.getAlpha() == 255 ? 1.0f : 3.25f); });
}

TEST (ThemeColours, DistinctHighlightIsCachedPerAppearance)
{
    showAppearance ("catppuccin-mocha");
    EXPECT_EQ (theme::distinctHighlightColour(), juce::Colour (0xff74c7ec));

    // Its colours change under it, but the appearance does not: the cached colour stays.
    auto& colours = theme::getState().palette.colours;
    // Written straight into the live palette, without showing another appearance, so nothing tells
    // the cache to start over.
    colours[role::sapphire] = 0xff94e2d5;
    EXPECT_EQ (theme::distinctHighlightColour(), juce::Colour (0xff74c7ec));

    showAppearance ("catppuccin-latte");
    // For a candidate the distance to the nearer of teal and mauve counts. Sapphire is just 10.2
    // away and too close; blue at 35.2 beats sky at 34.3 and is the colour expected below.
    EXPECT_NEAR (juce::jmin (theme::deltaE76 (c (role::sapphire), c (role::teal)), theme::deltaE76 (c (role::sapphire), c (role::mauve))), 10.2f, 0.1f);
    EXPECT_NEAR (juce::jmin (theme::deltaE76 (c (role::blue), c (role::teal)), theme::deltaE76 (c (role::blue), c (role::mauve))), 35.2f, 0.1f);
    EXPECT_NEAR (juce::jmin (theme::deltaE76 (c (role::sky), c (role::teal)), theme::deltaE76 (c (role::sky), c (role::mauve))), 34.3f, 0.1f);
    EXPECT_EQ (theme::distinctHighlightColour(), juce::Colour (0xff1e66f5));

    showAppearance ("catppuccin-mocha");
    EXPECT_EQ (theme::distinctHighlightColour(), juce::Colour (0xff74c7ec));
}

TEST (ThemeColours, StyleTextEditorRecoloursExistingText)
{
    showAppearance ("dracula");
    juce::TextEditor editor;
    // Set before the text, so the existing characters carry red themselves. Changing the editor's
    // text colour alone would affect later typing and leave these as they are.
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::red);
    editor.setText ("already here");
    theme::styleTextEditor (editor);

    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), c (role::mantle));
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), c (role::text));
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), c (role::overlay2));
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), theme::focusOutlineColour());
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), juce::Colour (theme::getState().accentColour).withAlpha ((juce::uint8)0x3d));
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightedTextColourId), c (role::text));
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), c (role::text));

    // Text typed in the old colour is re-coloured: render it and look for red.
    editor.setBounds (0, 0, 200, 30);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    int redPixels = 0, lightPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Strong red with little green finds leftovers of the old colour without matching the
            // light text.
            redPixels += pixel.getRed() > 200 && pixel.getGreen() < 60 ? 1 : 0;
            lightPixels += pixel.getPerceivedBrightness() > 0.8f ? 1 : 0;
        }
    EXPECT_EQ (redPixels, 0);
    // Guards the check above: an image without drawn text would have no red pixels either.
    EXPECT_GT (lightPixels, 0);
}
