/*
 * Turns an outcome's tone into a theme colour at each call, so nothing stored goes stale when the
 * theme changes.
 */
#include "library/ProjectOutcome.h"

#include "trovik/ui/ThemeColours.h"

juce::Colour ProjectOutcome::colour() const
{
    switch (tone)
    {
        case Tone::refusal:
            return trovik::theme::readablePeach();
        case Tone::failure:
            return trovik::theme::readableRed();
        case Tone::success:
            break;
    }
    return trovik::theme::readableGreen();
}
