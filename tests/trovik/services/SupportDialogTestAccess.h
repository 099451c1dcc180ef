/*
 * Hands tests references to the support dialog's private controls and status, so they can type,
 * click and inspect as a user would. It keeps no state of its own, and the references live only as
 * long as the dialog.
 */
#pragma once

#include "trovik/services/SupportDialog.h"

namespace trovik
{
/** Reaches the support dialog's private parts. */
struct SupportDialogTestAccess
{
    static juce::TextEditor& email (SupportDialog& d) { return d.emailEditor; }
    static juce::TextEditor& message (SupportDialog& d) { return d.messageEditor; }
    static juce::ToggleButton& attach (SupportDialog& d) { return d.attachProjectToggle; }
    static juce::TextButton& cancel (SupportDialog& d) { return d.cancelButton; }
    static juce::TextButton& send (SupportDialog& d) { return d.sendButton; }
    static const juce::String& status (SupportDialog& d) { return d.statusText; }
    static bool statusIsError (SupportDialog& d) { return d.statusIsError; }
    // Reads the client's worker thread, not the status text, so it can stay true after a cancel
    // until the thread has exited.
    static bool sending (SupportDialog& d) { return d.client.isThreadRunning(); }
};
} // namespace trovik
