/*
 * Counts a menu as open from before it is shown until its callback runs, and lowers the count
 * before calling the handler, so a handler may show another menu at once.
 */
#include "trovik/ui/PopupMenuGuard.h"

namespace trovik
{
PopupMenuGuard::~PopupMenuGuard()
{
    dismiss();
}

void PopupMenuGuard::show (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> handler)
{
    ++*openMenus;
    menu.showMenuAsync (options, [openMenus = openMenus, handler = std::move (handler)] (int result)
                        {
                            --*openMenus;
                            if (handler)
                                handler (result); });
}

void PopupMenuGuard::dismiss()
{
    if (isOpen())
        juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace trovik
