/*
 * Draws a fixed-size bubble holding a percentage text that setChance supplies. The colours come
 * from the current theme and are set at construction and again on each look-and-feel change, while
 * the text colour is looked up on every paint.
 */
#include "editing/GateChanceBubble.h"

#include "trovik/ui/ThemeState.h"

namespace
{
constexpr float textHeight = 13.0f;
}

GateChanceBubble::GateChanceBubble()
{
    setName ("Gate chance");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    applyTheme();
}

GateChanceBubble::~GateChanceBubble() = default;

void GateChanceBubble::applyTheme()
{
    using namespace trovik::theme;
    setColour (juce::BubbleComponent::backgroundColourId, roleColour (role::base));
    setColour (juce::BubbleComponent::outlineColourId, roleColour (role::overlay2));
}

void GateChanceBubble::setChance (int chance)
{
    text = juce::String (chance) + "%";
    // The title is built from the stored text, so text has to be assigned first.
    setTitle ("Chance: " + text);
    repaint();
}

void GateChanceBubble::lookAndFeelChanged()
{
    applyTheme();
    juce::BubbleComponent::lookAndFeelChanged();
}

void GateChanceBubble::getContentSize (int& width, int& height)
{
    // The size does not depend on the text, so a change from "5%" to "100%" needs only a repaint.
    width = contentWidth;
    height = contentHeight;
}

void GateChanceBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (trovik::theme::roleColour (trovik::theme::role::text));
    g.setFont (juce::Font (textHeight, juce::Font::bold));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}
