#include "trovik/ui/PopupMenuPlacement.h"

namespace trovik::PopupMenuPlacement
{
namespace
{
constexpr int margin = 4;

// Below this the chosen side is too cramped for a menu; the host then covers the whole window
// and the menu finds its own room.
constexpr int minimumRegionHeight = 48;
} // namespace

Host* findHostAbove (juce::Component* component)
{
    for (; component != nullptr; component = component->getParentComponent())
        for (auto* child : component->getChildren())
            if (auto* host = dynamic_cast<Host*> (child))
                return host;
    return nullptr;
}

Host::Host()
{
    setInterceptsMouseClicks (false, true);
    setAlwaysOnTop (true);
}

juce::PopupMenu::Options adjustOptions (const juce::PopupMenu::Options& options)
{
    auto* host = findHostAbove (options.getTargetComponent());
    if (host == nullptr)
        return options;

    auto& parent = *host->getParentComponent();
    const auto usableWidth = juce::jmax (0, parent.getWidth() - 2 * margin);
    const auto usableHeight = juce::jmax (0, parent.getHeight() - 2 * margin);

    // The window's content may be scaled as a whole: convert through its transforms.
    const auto target = parent.getLocalArea (nullptr, options.getTargetScreenArea());
    const auto width = juce::jmin (target.getWidth(), usableWidth);
    const auto height = juce::jmin (target.getHeight(), usableHeight);
    const auto x = juce::jlimit (margin, margin + juce::jmax (0, usableWidth - target.getWidth()), target.getX());
    const auto y = juce::jlimit (margin, margin + juce::jmax (0, usableHeight - target.getHeight()), target.getY());

    const bool opensUpwards = y + height / 2 > usableHeight / 2 + margin;
    const auto regionTop = opensUpwards ? margin : y + height;
    const auto regionBottom = opensUpwards ? y : usableHeight + margin;
    const auto regionHeight = regionBottom - regionTop;

    // JUCE keeps a hosted menu's target inside the host less the menu border: the host reaches
    // that far towards the control, or the strip beside the control would be cut away and the
    // menu would open at the host's corner.
    const auto border = options.getTargetComponent()->getLookAndFeel().getPopupMenuBorderSizeWithOptions (options);
    if (regionHeight >= minimumRegionHeight)
        host->setBounds (juce::Rectangle<int> (margin, regionTop, usableWidth, regionHeight)
                             .withTrimmedTop (opensUpwards ? 0 : -border)
                             .withTrimmedBottom (opensUpwards ? -border : 0));
    else
        host->setBounds (margin, margin, usableWidth, usableHeight);
    host->toFront (false);

    const juce::Rectangle<int> strip (x, opensUpwards ? y - 1 : y + height, juce::jmax (1, width), 1);

    using Direction = juce::PopupMenu::Options::PopupDirection;
    return options.withParentComponent (host)
        .withTargetScreenArea (parent.localAreaToGlobal (strip))
        .withPreferredPopupDirection (opensUpwards ? Direction::upwards : Direction::downwards)
        .withItemThatMustBeVisible (0);
}
} // namespace trovik::PopupMenuPlacement
