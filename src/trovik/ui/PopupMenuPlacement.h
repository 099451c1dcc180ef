#pragma once

#include <JuceHeader.h>

/** Keeps the product's popup menus inside its window: each menu opens as a child of an invisible
    host, above or below the control that opened it, within a 4-pixel margin of the window. */
namespace trovik::PopupMenuPlacement
{
/** The in-window parent of popup menus. Placed once in the window's content; it stays on top of
    its siblings and takes no clicks itself, only its menus do. */
class Host : public juce::Component
{
public:
    Host();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Host)
};

/** The host among the children of the component or of its nearest ancestor that has one, else
    null. Popups other than menus open in that host's parent. */
Host* findHostAbove (juce::Component* component);

/** Options that open the menu inside the nearest host among the target component's ancestors
    (or their children): upwards for a control in the lower half of the host's parent, downwards
    otherwise. Options without a target component, or with no host above it, come back unchanged. */
juce::PopupMenu::Options adjustOptions (const juce::PopupMenu::Options& options);
} // namespace trovik::PopupMenuPlacement
