#pragma once

#include <JuceHeader.h>

#include <memory>

namespace trovik
{
class X11SelectionConnection;

/** Holds the process's X11 clipboard connection and serves its requests from the message loop.
    One per process; message thread only. */
class X11ClipboardOwner : private juce::DeletedAtShutdown
{
public:
    enum class Outcome
    {
        published,
        refused,  ///< the server did not give the selection to this connection
        noDisplay ///< no X server could be reached
    };

    static constexpr const char* sourceName = "X11 CLIPBOARD";

    static X11ClipboardOwner& getInstance();

    /** Takes the clipboard and offers the file URI until another client takes it. */
    Outcome publishFileUri (const juce::String& uri);

    ~X11ClipboardOwner() override;

private:
    X11ClipboardOwner();

    std::unique_ptr<X11SelectionConnection> connection;
    static X11ClipboardOwner* instance;

    JUCE_DECLARE_NON_COPYABLE (X11ClipboardOwner)
};
} // namespace trovik
