/*
 * Derives the colours the interface draws with from the current palette and accent, mostly by
 * moving a colour until it contrasts enough with what lies behind it. tintTowardText() and
 * buttonFill() produce the hover and pressed fills, and overlayColour() the veil laid over them.
 * textOnFilledButton() and readableAccent() then collect those results as possible backgrounds and
 * fit one colour to the whole set, so a changed tint amount shifts the text colours too. A
 * reference with alpha 0 means that nothing particular is drawn on the fill, which switches the
 * contrast guards off. Palette and state are read at each call; only distinctHighlightColour()
 * keeps a result.
 */
#include "trovik/ui/ThemeColours.h"

#include "trovik/ui/ThemeState.h"

#include <cstring>
#include <iterator>

namespace trovik::theme
{
namespace
{
constexpr float readableRatio = 4.5f;
constexpr auto allTarget = readableContrastTarget;

// These appearances accept white text from a ratio of 3, guard even unchecked tints and leave
// surfaces free of accent.
bool isCupertinoOrRedmond() { return appearanceIdStartsWith ("cupertino") || appearanceIdStartsWith ("redmond"); }

// Matches this one id exactly; it skips the strict tint check, the veil search and the accent's
// fit to the many backgrounds.
bool isMocha() { return std::strcmp (currentAppearance().id, "catppuccin-mocha") == 0; }

juce::Colour towardText (juce::Colour c, float amount) { return blendToward (c, roleColour (role::text), amount); }

juce::Colour readableRole (int colourRole, int referenceRole)
{
    return adjustForContrast (roleColour (colourRole), roleColour (referenceRole), readableRatio);
}

// Tries start itself, then 20, 40, 60 and 80 % of the way to extreme, and takes the first that
// reaches minRatio. If none does, extreme is returned untested, so callers must compare the result
// themselves. Each step is measured from start, so the steps do not compound.
juce::Colour movedUntilReadable (juce::Colour start, juce::Colour extreme, juce::Colour fill, float minRatio)
{
    auto candidate = start;
    for (int i = 1; i <= 5; ++i)
    {
        if (contrastRatio (candidate, fill) >= minRatio)
            break;
        candidate = start.interpolatedWith (extreme, 0.2f * (float)i);
    }
    return candidate;
}

// Checks the veil over all four hover and press combinations, since the veil can lie on any of
// them; one failure rejects it.
bool overlayKeepsContrast (juce::Colour fill, juce::Colour reference, juce::Colour veil)
{
    for (auto isOver : {false, true})
        for (auto isDown : {false, true})
            if (contrastRatio (reference, buttonFill (fill, true, isOver, isDown, reference).overlaidWith (veil)) < allTarget)
                return false;
    return true;
}
} // namespace

juce::Colour readableOnBackground (juce::Colour c)
{
    const auto base = roleColour (role::base);
    const auto surface0 = roleColour (role::surface0);
    // Picks the harder background: with 5.0 on surface0 and 3.9 on base, the reference is base.
    const auto reference = contrastRatio (c, surface0) >= contrastRatio (c, base) ? base : surface0;
    return adjustForContrast (c, reference, readableRatio);
}

juce::Colour readableRed() { return readableRole (role::red, role::surface0); }
juce::Colour readablePeach() { return readableRole (role::peach, role::surface0); }
juce::Colour readableGreen() { return readableRole (role::green, role::surface0); }
juce::Colour readableSubtext1() { return readableRole (role::subtext1, role::surface0); }
juce::Colour readableSubtext0() { return readableRole (role::subtext0, role::surface0); }
juce::Colour readableTextOnSurface1() { return readableRole (role::text, role::surface1); }

juce::Colour readableTextOn (juce::Colour fill, float minRatio)
{
    // This comes before minRatio is looked at: white at 3.4 is returned even when the caller asks
    // for 4.5.
    if (isCupertinoOrRedmond() && contrastRatio (white, fill) >= 3.0f)
        return white;

    const auto base = roleColour (role::base);
    const auto text = roleColour (role::text);
    if (contrastRatio (base, fill) >= minRatio)
        return base;
    if (contrastRatio (text, fill) >= minRatio)
        return text;

    // Neither palette colour is readable as it stands, so the lighter one moves toward white and
    // the darker one toward black. The better of the two is returned even if it falls short of
    // minRatio.
    const auto baseIsLighter = relativeLuminance (base) > relativeLuminance (text);
    const auto lighter = movedUntilReadable (baseIsLighter ? base : text, white, fill, minRatio);
    const auto darker = movedUntilReadable (baseIsLighter ? text : base, black, fill, minRatio);
    return contrastRatio (lighter, fill) >= contrastRatio (darker, fill) ? lighter : darker;
}

juce::Colour tintTowardText (juce::Colour c, juce::Colour reference, bool checkContrast, float amount)
{
    const auto tinted = towardText (c, amount);
    // A strict check applies allTarget, or 3 for an opaque white reference. Without it, only
    // Cupertino and Redmond are guarded, at 3. A translucent c is tinted unguarded, since its
    // contrast would depend on what shows through.
    const auto strict = checkContrast && !isMocha();
    if (!(isCupertinoOrRedmond() || strict) || reference.getAlpha() == 0 || c.getAlpha() != 255)
        return tinted;

    const auto threshold = strict ? (reference.getARGB() == 0xffffffff ? 3.0f : allTarget) : 3.0f;
    const auto tintedContrast = contrastRatio (tinted, reference);
    // A tint that misses the threshold still passes if it does not lower the contrast. With a
    // threshold of 3, going from 2.7 to 2.8 keeps the tint, while going from 3.6 to 2.8 reverses
    // it.
    if (tintedContrast >= threshold || tintedContrast >= contrastRatio (c, reference))
        return tinted;

    // Toward text would wash the reference out: move away from the reference instead.
    return c.interpolatedWith (relativeLuminance (reference) > relativeLuminance (c) ? black : white, amount);
}

juce::Colour buttonFill (juce::Colour fill, bool emphasised, bool isOver, bool isDown, juce::Colour reference)
{
    auto result = fill;
    // Hover and press stack: the press tint starts from the hover result, here and in the
    // unguarded path below.
    if (emphasised && reference.getAlpha() != 0)
    {
        if (isOver)
            result = tintTowardText (result, reference, true, 0.12f);
        if (isDown)
            result = tintTowardText (result, reference, true, 0.16f);
        return result;
    }

    if (isOver)
        result = towardText (result, emphasised ? 0.12f : 0.08f);
    if (isDown)
        result = towardText (result, 0.16f);
    return result;
}

juce::Colour overlayColour (bool onFill, juce::Colour fill, juce::Colour reference)
{
    const auto veil = roleColour (getState().palette.isDark ? role::text : role::base);
    if (!onFill)
        return veil.withAlpha ((juce::uint8)0x12);

    // Strongest veil first, so the hover stays as visible as the reference allows; if even the
    // weakest spoils the contrast, the veil is fully transparent.
    if (reference.getAlpha() != 0 && fill.getAlpha() == 255 && !isMocha())
    {
        // Alpha 0.14 down to 0.02 in steps of 0.02, as 8-bit values.
        for (auto alpha : {0x24, 0x1f, 0x1a, 0x14, 0x0f, 0x0a, 0x05})
        {
            const auto candidate = veil.withAlpha ((juce::uint8)alpha);
            if (overlayKeepsContrast (fill, reference, candidate))
                return candidate;
        }
        return veil.withAlpha ((juce::uint8)0);
    }

    return veil.withAlpha ((juce::uint8)0x24);
}

juce::Colour textOnFilledButton (juce::Colour fill)
{
    const auto text = readableTextOn (fill, readableRatio);
    if (isCupertinoOrRedmond() && text == white)
        return text;

    // Transparent arguments skip the search and yield the full 0x24 veil, the strongest one
    // overlayColour() can return, so the text is fitted to the worst case.
    const auto veil = overlayColour (true, transparentBlack, transparentBlack);
    const auto over = buttonFill (fill, true, true, false, text);
    const auto down = buttonFill (fill, true, false, true, text);
    const auto both = buttonFill (fill, true, true, true, text);
    const juce::Colour backgrounds[] = {fill, over, down, both, fill.overlaidWith (veil), over.overlaidWith (veil), down.overlaidWith (veil), both.overlaidWith (veil)};
    return adjustForContrastAgainstAll (text, backgrounds, (int)std::size (backgrounds));
}

juce::Colour readableAccent()
{
    const auto accent = readableOnBackground (juce::Colour (getState().accentColour));
    if (isMocha())
        return accent;

    const auto surface0 = roleColour (role::surface0);
    const auto veil = overlayColour (false, transparentBlack, transparentBlack);
    // These repeat the fills an accent-coloured label or icon may lie on: plain, tinted toward
    // text at several strengths, and veiled. A new surface shade that carries the accent belongs
    // in the list below.
    const auto s8 = towardText (surface0, 0.08f);
    const auto s16 = towardText (surface0, 0.16f);
    const auto t8 = tintTowardText (surface0, accent, false, 0.08f);
    const auto press = buttonFill (surface0, false, true, true, transparentBlack);
    const juce::Colour backgrounds[] = {
        surface0,
        t8,
        tintTowardText (surface0, accent, false, 0.16f),
        tintTowardText (t8, accent, false, 0.16f),
        roleColour (role::surface1),
        towardText (surface0, 0.06f),
        surface0.overlaidWith (veil),
        s8,
        s8.overlaidWith (veil),
        s16,
        s16.overlaidWith (veil),
        press,
        press.overlaidWith (veil),
    };
    return adjustForContrastAgainstAll (accent, backgrounds, (int)std::size (backgrounds));
}

juce::Colour surfaceTintedWithAccent (float amount)
{
    const auto surface1 = roleColour (role::surface1);
    if (isCupertinoOrRedmond())
        return surface1;
    return surface1.interpolatedWith (juce::Colour (getState().accentColour), amount);
}

juce::Colour focusOutlineColour()
{
    // The outline is measured against surface1 already moved 16 % toward text, not against
    // surface1 itself.
    const auto ring = towardText (roleColour (role::surface1), 0.16f);
    return ensureMinimumContrast (adjustForContrast (juce::Colour (getState().accentColour), ring, 3.5f), ring, 0.85f);
}

juce::Colour distinctHighlightColour()
{
    // Painters call this constantly; the choice only changes with the appearance.
    static int cachedAppearance = -1;
    static juce::Colour cachedColour;

    // The index alone is the cache key, so the choice may depend on palette roles but not on the
    // accent, which could change without a refresh. The initial -1 forces the first computation.
    const auto appearance = getState().appearanceIndex;
    if (appearance != cachedAppearance)
    {
        const auto teal = roleColour (role::teal);
        const auto mauve = roleColour (role::mauve);
        // The nearer of the two colours counts: 30 from teal but 14 from mauve gives 14, which
        // rules sapphire out below. Blue at 25 then beats sky at 18, and blue also wins a tie.
        const auto distance = [&] (juce::Colour x)
        { return juce::jmin (deltaE76 (x, teal), deltaE76 (x, mauve)); };

        const auto sapphire = roleColour (role::sapphire);
        const auto blue = roleColour (role::blue);
        const auto sky = roleColour (role::sky);
        cachedColour = distance (sapphire) >= 20.0f ? sapphire : (distance (blue) >= distance (sky) ? blue : sky);
        cachedAppearance = appearance;
    }

    return cachedColour;
}

void styleTextEditor (juce::TextEditor& editor)
{
    const auto text = roleColour (role::text);
    editor.setColour (juce::TextEditor::backgroundColourId, roleColour (role::mantle));
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, roleColour (role::overlay2));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, focusOutlineColour());
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (getState().accentColour).withAlpha ((juce::uint8)0x3d));
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::CaretComponent::caretColourId, text);
    // Setting textColourId affects only text added later; what the editor already holds needs this
    // call.
    editor.applyColourToAllText (text);
    editor.setColour (juce::TextEditor::textColourId, text);
}
} // namespace trovik::theme
