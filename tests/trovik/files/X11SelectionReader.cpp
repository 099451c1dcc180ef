/*
 * Reads the X11 clipboard by asking the selection's owner to place its answer in a property of a
 * tiny window that is never mapped, then collecting that property. The owner may live in this same
 * process and thread, so the wait alternates between a look at the event queue and a call of
 * `pump`; blocking for the event would keep such an owner from answering.
 */
#include "trovik/files/X11SelectionReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace vexla::test
{
namespace
{
std::string propertyText (Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 20 allows 4 MiB in one read. True deletes the
    // property once it has been read to its end.
    if (XGetWindowProperty (display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &remaining, &data) != Success)
        return {};

    std::string text;
    if (type == XA_ATOM)
    {
        // Xlib hands over 32-bit items as longs, the size of an Atom, so the data can be read as
        // an array of atoms.
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        for (unsigned long i = 0; i < count; ++i)
        {
            char* name = XGetAtomName (display, atoms[i]);
            text += std::string (name) + "\n";
            XFree (name);
        }
    }
    else if (format == 8)
    {
        text.assign (reinterpret_cast<const char*> (data), count);
    }
    XFree (data);
    return text;
}
} // namespace

std::optional<std::string> readClipboard (const std::string& target, const std::function<void()>& pump)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom (display, "VEXLA_TEST_SELECTION", False);
    XConvertSelection (display, XInternAtom (display, "CLIPBOARD", False), XInternAtom (display, target.c_str(), False),
                       property, window, CurrentTime);
    // The request is only buffered until now; flushing sends it before the first pump().
    XFlush (display);

    std::optional<std::string> result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < deadline)
    {
        XEvent event;
        if (XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
        {
            // None as the property is a refusal. It ends the wait at once and leaves the result
            // empty, whereas an empty property gives an empty string.
            if (event.xselection.property != None)
                result = propertyText (display, window, property);
            break;
        }
        pump();
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return result;
}
} // namespace vexla::test
