#pragma once

#include <memory>
#include <string>

namespace trovik
{
/** A display connection of its own that owns the CLIPBOARD selection and answers requests for
    one file URI: "TARGETS", "text/uri-list" (the URI and "\r\n"), "x-special/gnome-copied-files"
    ("copy\n" and the URI) and the URI as text. Plain C++ so that Xlib's names stay out of JUCE's. */
class X11SelectionConnection
{
public:
    /** Null when no X server can be reached under that display name. */
    static std::unique_ptr<X11SelectionConnection> open (const std::string& displayName);

    ~X11SelectionConnection();

    /** The connection's socket: readable when requests wait. */
    int fileDescriptor() const;

    /** Takes the selection for the URI; false when the server did not grant it. */
    bool offer (const std::string& uri);

    /** Answers every request waiting on the connection. */
    void processEvents();

private:
    struct Impl;
    explicit X11SelectionConnection (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};
} // namespace trovik
