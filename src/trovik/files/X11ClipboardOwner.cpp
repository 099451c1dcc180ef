/*
 * Opens an X11 connection on the first publish and keeps it for later ones, while JUCE's message
 * loop calls back whenever its socket has requests to answer. A failed open leaves nothing behind,
 * so the next publish tries again.
 */
#include "trovik/files/X11ClipboardOwner.h"

#include "trovik/files/X11SelectionConnection.h"

namespace trovik
{
X11ClipboardOwner* X11ClipboardOwner::instance = nullptr;

X11ClipboardOwner::X11ClipboardOwner() = default;

X11ClipboardOwner::~X11ClipboardOwner()
{
    // Unregistered first: the descriptor can only be read from a live connection, and the callback
    // uses that connection.
    if (connection != nullptr)
        juce::LinuxEventLoop::unregisterFdCallback (connection->fileDescriptor());
    connection.reset();
    // Cleared so that no pointer to the deleted object remains.
    if (instance == this)
        instance = nullptr;
}

X11ClipboardOwner& X11ClipboardOwner::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new X11ClipboardOwner();
    return *instance;
}

X11ClipboardOwner::Outcome X11ClipboardOwner::publishFileUri (const juce::String& uri)
{
    if (connection == nullptr)
    {
        // The display JUCE would use: DISPLAY, else the first local one.
        const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        connection = X11SelectionConnection::open ((name.isNotEmpty() ? name : ":0.0").toStdString());
        if (connection == nullptr)
            return Outcome::noDisplay;

        juce::LinuxEventLoop::registerFdCallback (connection->fileDescriptor(), [this] (int)
                                                  { connection->processEvents(); });
    }

    return connection->offer (uri.toStdString()) ? Outcome::published : Outcome::refused;
}
} // namespace trovik
