#pragma once

#include <JuceHeader.h>

#include <memory>

namespace trovik
{
/** Shows one component's popup menus and, when it goes, dismisses any of them still open. An open
    menu draws with the look-and-feel it was given, so the guard must go before that look-and-feel:
    declare it after it. JUCE can only dismiss every open menu at once; the guard does so only while
    one of its own is open. */
class PopupMenuGuard
{
public:
    PopupMenuGuard() = default;
    ~PopupMenuGuard();

    /** Shows the menu asynchronously; the handler gets the result once the guard counts the menu
        closed. A handler that outlives the guard's owner must hold the owner weakly. */
    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> handler);

    bool isOpen() const noexcept { return *openMenus > 0; }

    /** Closes every open menu and detaches it from its look-and-feel, when one of this guard's is
        open. Their handlers then run later with 0. */
    void dismiss();

private:
    // Shared with the handlers, which may run after the guard is gone.
    std::shared_ptr<int> openMenus = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (PopupMenuGuard)
};
} // namespace trovik
