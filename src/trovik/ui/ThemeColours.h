#pragma once

#include "trovik/ui/ColourContrast.h"

#include <JuceHeader.h>

namespace trovik::theme
{
/** Readable colours derived from the current palette; none of these changes the theme state. */

/** c made readable (4.5) against whichever of base and surface0 it shows less on. */
juce::Colour readableOnBackground (juce::Colour c);

juce::Colour readableRed();
juce::Colour readablePeach();
juce::Colour readableGreen();
juce::Colour readableSubtext1();
juce::Colour readableSubtext0();
juce::Colour readableTextOnSurface1();

/** A text colour for writing on fill. */
juce::Colour readableTextOn (juce::Colour fill, float minRatio);

/** The accent colour made readable on the common button and surface fills. */
juce::Colour readableAccent();

/** c tinted toward text, guarded so that the reference colour drawn on it stays readable. */
juce::Colour tintTowardText (juce::Colour c, juce::Colour reference, bool checkContrast, float amount);

/** A button's fill in its hover and pressed states; the reference is what is drawn on it. */
juce::Colour buttonFill (juce::Colour fill, bool emphasised, bool isOver, bool isDown, juce::Colour reference);

/** The translucent hover veil, laid over a fill or over the window. */
juce::Colour overlayColour (bool onFill, juce::Colour fill, juce::Colour reference);

/** Text for an emphasised (filled) button that stays readable in every state. */
juce::Colour textOnFilledButton (juce::Colour fill);

juce::Colour surfaceTintedWithAccent (float amount);
juce::Colour focusOutlineColour();

/** A blue that differs visibly from teal and mauve; cached until the appearance changes. */
juce::Colour distinctHighlightColour();

/** Gives a text editor the standard colours and re-colours the text it already holds. */
void styleTextEditor (juce::TextEditor& editor);
} // namespace trovik::theme
