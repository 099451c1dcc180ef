/*
 * Offers one file URI on the X11 clipboard by owning the CLIPBOARD selection. X11 stores no
 * clipboard contents: offer() only claims ownership, and the text is handed over when another
 * client asks. Those requests arrive as events, which processEvents() drains and passes to
 * Impl::answer(), so pasting works only while the connection stays open and its events are
 * processed.
 */
#include "trovik/files/X11SelectionConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <iterator>

namespace trovik
{
namespace
{
::Display* ownDisplay = nullptr;
// Xlib has one error handler for the whole process, so the earlier one is kept for errors of other
// connections.
XErrorHandler previousErrorHandler = nullptr;
bool errorHandlerInstalled = false;

// A requestor may close its window before the answer arrives. Xlib's default handler would end
// the process on that error, so errors of this connection are dropped and others passed on.
int ignoreOwnErrors (::Display* display, XErrorEvent* error)
{
    if (display == ownDisplay)
        return 0;
    return previousErrorHandler != nullptr ? previousErrorHandler (display, error) : 0;
}
} // namespace

struct X11SelectionConnection::Impl
{
    ::Display* display = nullptr;
    ::Window window = 0;
    Atom clipboard = 0, targets = 0, uriList = 0, gnomeCopiedFiles = 0, utf8String = 0, textPlain = 0, textPlainUtf8 = 0;
    // Whether this connection holds the clipboard: set by offer(), cleared by SelectionClear.
    // Without it answer() refuses every request.
    bool owner = false;
    std::string uri;

    explicit Impl (::Display* d) : display (d)
    {
        // A selection must be owned by a window. This one is never mapped, so it does not appear
        // on screen.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);

        auto atom = [this] (const char* name)
        { return XInternAtom (display, name, False); };
        clipboard = atom ("CLIPBOARD");
        targets = atom ("TARGETS");
        uriList = atom ("text/uri-list");
        gnomeCopiedFiles = atom ("x-special/gnome-copied-files");
        utf8String = atom ("UTF8_STRING");
        textPlain = atom ("text/plain");
        textPlainUtf8 = atom ("text/plain;charset=utf-8");
    }

    ~Impl()
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
        if (ownDisplay == display)
            ownDisplay = nullptr;
    }

    std::string textFor (Atom target) const
    {
        if (target == uriList)
            return uri + "\r\n";
        if (target == gnomeCopiedFiles)
            return "copy\n" + uri;
        if (target == utf8String || target == XA_STRING || target == textPlain || target == textPlainUtf8)
            return uri;
        return {};
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that it was refused. It is replaced only after data has been
        // written, and the reply goes out either way, so the requestor is not left waiting.
        reply.xselection.property = None;

        // Clients from before ICCCM 2 name no property: the answer then goes into the target's.
        const auto property = request.property != None ? request.property : request.target;

        if (owner && request.selection == clipboard)
        {
            if (request.target == targets)
            {
                const Atom offered[] = {targets, uriList, gnomeCopiedFiles, utf8String, textPlainUtf8, textPlain, XA_STRING};
                // Format 32 makes Xlib read an array of C longs, which matches Atom even where a
                // long has 64 bits.
                XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (offered), (int)std::size (offered));
                reply.xselection.property = property;
            }
            else if (const auto text = textFor (request.target); !text.empty())
            {
                // Format 8 counts bytes, so the text goes out without a terminating zero.
                XChangeProperty (display, request.requestor, property, request.target, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (text.data()), (int)text.size());
                reply.xselection.property = property;
            }
        }

        // With an empty event mask the event goes to the client that created the requestor window.
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
    }
};

std::unique_ptr<X11SelectionConnection> X11SelectionConnection::open (const std::string& displayName)
{
    auto* display = XOpenDisplay (displayName.c_str());
    if (display == nullptr)
        return nullptr;

    ownDisplay = display;
    // Installed once per process. A second call would save ignoreOwnErrors as its own predecessor,
    // and a foreign error would then recurse without end.
    if (!errorHandlerInstalled)
    {
        previousErrorHandler = XSetErrorHandler (ignoreOwnErrors);
        errorHandlerInstalled = true;
    }
    return std::unique_ptr<X11SelectionConnection> (new X11SelectionConnection (std::make_unique<Impl> (display)));
}

X11SelectionConnection::X11SelectionConnection (std::unique_ptr<Impl> implToUse) : impl (std::move (implToUse)) {}

X11SelectionConnection::~X11SelectionConnection() = default;

int X11SelectionConnection::fileDescriptor() const
{
    return ConnectionNumber (impl->display);
}

bool X11SelectionConnection::offer (const std::string& uri)
{
    // Stored before ownership is claimed, so the first request already gets the new URI.
    impl->uri = uri;
    XSetSelectionOwner (impl->display, impl->clipboard, impl->window, CurrentTime);
    // XSetSelectionOwner() reports no outcome, so the owner is read back from the server to learn
    // whether the claim held.
    impl->owner = XGetSelectionOwner (impl->display, impl->clipboard) == impl->window;
    // Waiting for that reply may have moved requests from the socket into Xlib's queue, where the
    // message loop would not notice them.
    processEvents();
    return impl->owner;
}

// Xlib may already have read waiting events into its queue during our own requests, so the
// queue is drained, not only the socket.
void X11SelectionConnection::processEvents()
{
    while (XPending (impl->display) > 0)
    {
        XEvent event;
        XNextEvent (impl->display, &event);

        if (event.type == SelectionClear && event.xselectionclear.selection == impl->clipboard)
            impl->owner = false;
        else if (event.type == SelectionRequest)
            impl->answer (event.xselectionrequest);
    }
    XFlush (impl->display);
}
} // namespace trovik
