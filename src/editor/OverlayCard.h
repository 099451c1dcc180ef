#pragma once

#include <JuceHeader.h>

/** The look shared by the editor's in-window cards (confirmation, name prompt, unsaved project):
    the dimmed backdrop, the card with its header and outline, and the colours of their controls. */
namespace OverlayCard
{
/** One side of a card: the fallback when the overlay is small, else the overlay less 80, never
    above the maximum. */
int extent (int overlaySize, int smallThreshold, int smallSize, int maximum);

/** A card of the given size centred in an overlay of the given size. */
juce::Rectangle<int> centred (int overlayWidth, int overlayHeight, int cardWidth, int cardHeight);

/** Backdrop, card, header (top corners rounded), title and outline. */
void paint (juce::Graphics& g, juce::Rectangle<int> card, int headerHeight, float titleHeight, const juce::String& title);

/** A button's fill, its pressed fill (the fill tinted toward text) and both text colours. */
void styleButton (juce::TextButton& button, juce::Colour fill, juce::Colour text);

/** The same with a pressed fill of its own. */
void styleButton (juce::TextButton& button, juce::Colour fill, juce::Colour text, juce::Colour onFill);

/** The accented action of a card: surface0 with the readable accent, surface1 when pressed. */
void styleAccentButton (juce::TextButton& button);

/** A plain action of a card: surface0 with the text colour. */
void stylePlainButton (juce::TextButton& button);

/** A red, destructive button: red fill, the text-on-red colour and the destructive marker. */
void styleRedButton (juce::TextButton& button);

/** The text colour for red buttons, readable on red and on red's hover and press tints. */
juce::Colour textOnRed();

/** A card's text field: mantle background, text colours, outlines and the accent highlight. */
void styleTextEditor (juce::TextEditor& editor);

/** A bold label of the given height, centred left. */
void setUpLabel (juce::Label& label, float height);

/** Shows the overlay over its whole parent, in front, laid out, with the keyboard focus on
    focusTarget (the overlay itself or one of its children). */
void present (juce::Component& overlay, juce::Component& focusTarget);

/** Stacks rectangles of one width downward, each cut to the room that is left. */
struct Column
{
    int x = 0, y = 0, width = 0, room = 0;

    /** The next rectangle, at most this high. */
    juce::Rectangle<int> take (int height);

    /** Moves down by at most this much. */
    void skip (int gap);
};

/** The pointing-hand cursor on each button. */
void setPointingHand (std::initializer_list<juce::Button*> buttons);
} // namespace OverlayCard
