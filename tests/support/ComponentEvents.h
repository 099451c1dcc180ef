#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** A left-button mouse event at a point of the component, as its handlers
 * receive it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component,
                                      juce::Point<int> position,
                                      int numberOfClicks = 1)
{
    const auto point = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), point,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
        juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, point,
        now, numberOfClicks, false);
}
} // namespace vexla::test
