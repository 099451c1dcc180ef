/*
 * Keeps listener pointers in order and walks them by index, so callbacks may change the list. Each
 * running walk registers its cursor in activeIterations, where remove corrects it, nested walks
 * included.
 */
#include "trovik/ui/ThemeListenerList.h"

#include <algorithm>

namespace trovik::theme
{
void OrderedListenerList::add (Listener* listener)
{
    if (listener != nullptr && !contains (listener))
        listeners.push_back (listener);
}

void OrderedListenerList::remove (Listener* listener)
{
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;

    const auto position = (std::size_t) (found - listeners.begin());
    listeners.erase (found);

    // Keep every running call loop pointing at the same remaining listeners.
    for (auto* iteration : activeIterations)
    {
        // With next = 2 and end = 4, removing position 1 gives 1 and 3, so the same listener is
        // still next. Removing position 3 lowers only end.
        if (position < iteration->next)
            --iteration->next;
        if (position < iteration->end)
            --iteration->end;
    }
}

bool OrderedListenerList::contains (const Listener* listener) const
{
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

void OrderedListenerList::callThemeChanged()
{
    Iteration iteration{0, listeners.size()};
    activeIterations.push_back (&iteration);

    // The entry lives on the stack, so it must leave the list even when a callback throws.
    struct Unregister
    {
        std::vector<Iteration*>& active;
        Iteration* entry;
        ~Unregister() { active.erase (std::find (active.begin(), active.end(), entry)); }
    } unregister{activeIterations, &iteration};

    while (iteration.next < iteration.end)
        listeners[iteration.next++]->themeChanged();
}
} // namespace trovik::theme
