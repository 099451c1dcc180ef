#include "trovik/files/SystemFilePasteboard.h"

#include "trovik/files/X11ClipboardOwner.h"

namespace trovik
{
namespace
{
const juce::String refusedDetail ("The system pasteboard refused the MIDI file URL.");

FileClipboard::Result copyUriAsText (const juce::String& uri)
{
    const juce::String source ("juce::SystemClipboard");

    // JUCE's Linux clipboard dereferences its display without checking it: with no X server
    // at all there is no clipboard to take the text.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return {false, source, refusedDetail};

    juce::SystemClipboard::copyTextToClipboard (uri);
    return {true, source, {}};
}
} // namespace

FileClipboard::Result copyFileToSystemPasteboard (const juce::File& file)
{
    const auto uri = FileClipboard::fileUri (file);

    switch (X11ClipboardOwner::getInstance().publishFileUri (uri))
    {
        case X11ClipboardOwner::Outcome::published:
            return {true, X11ClipboardOwner::sourceName, {}};
        case X11ClipboardOwner::Outcome::refused:
            return {false, X11ClipboardOwner::sourceName, refusedDetail};
        case X11ClipboardOwner::Outcome::noDisplay:
            break;
    }

    return copyUriAsText (uri);
}
} // namespace trovik
