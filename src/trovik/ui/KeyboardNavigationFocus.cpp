/*
 * Turns focus outlines on at Tab and off at a mouse-down through one shared flag. A Tracker
 * listens on the component it is given and unregisters in its destructor, so that component must
 * outlive it.
 */
#include "trovik/ui/KeyboardNavigationFocus.h"

namespace trovik::KeyboardNavigationFocus
{
bool active = false;

namespace
{
constexpr int tabKeyCode = 9;

// Outlines are often drawn by a container around the focused control, so its ancestors repaint too.
void repaintFocusedAndAncestors()
{
    for (auto* component = juce::Component::getCurrentlyFocusedComponent(); component != nullptr;
         component = component->getParentComponent())
        component->repaint();
}
} // namespace

Tracker::Tracker (juce::Component& componentToTrack) : tracked (componentToTrack)
{
    // True includes clicks on nested children. Key presses need no such flag, since JUCE passes
    // unconsumed ones up from the focused component through its parents.
    tracked.addMouseListener (this, true);
    tracked.addKeyListener (this);
}

Tracker::~Tracker()
{
    tracked.removeKeyListener (this);
    tracked.removeMouseListener (this);
}

bool Tracker::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Further Tabs find the flag set and skip the repaint.
    if (key.getKeyCode() == tabKeyCode && !active)
    {
        active = true;
        repaintFocusedAndAncestors();
    }
    return false;
}

void Tracker::mouseDown (const juce::MouseEvent&)
{
    if (active)
    {
        active = false;
        repaintFocusedAndAncestors();
    }
}
} // namespace trovik::KeyboardNavigationFocus
