#pragma once

#include "trovik/ui/ThemeListener.h"

#include <cstddef>
#include <vector>

namespace trovik::theme
{
/** Theme listeners, called in the order they were added. A listener may add or remove
    listeners (itself included) from inside its callback: removed ones that have not been
    called yet are skipped, and ones added during a call wait for the next call. */
class OrderedListenerList
{
public:
    OrderedListenerList() = default;
    OrderedListenerList (const OrderedListenerList&) = delete;
    OrderedListenerList& operator= (const OrderedListenerList&) = delete;

    /** Adds the listener at the end unless it is already present. */
    void add (Listener* listener);
    void remove (Listener* listener);
    bool contains (const Listener* listener) const;
    int size() const { return (int)listeners.size(); }

    void callThemeChanged();

private:
    struct Iteration
    {
        std::size_t next = 0;
        std::size_t end = 0;
    };

    std::vector<Listener*> listeners;
    std::vector<Iteration*> activeIterations;
};
} // namespace trovik::theme
