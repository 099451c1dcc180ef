#include "trovik/files/FileClipboard.h"

#include "trovik/core/SafeFiles.h"
#include "trovik/files/SystemFilePasteboard.h"

#include <cstdio>

namespace trovik
{
namespace
{
// A level that already exists is used only when it is this user's own real folder: the
// temporary folder is shared, and another user's folder or a link would redirect the export.
bool makePrivateLevel (const juce::File& level)
{
    if (files::isSymbolicLink (level))
        return false;

    if (level.exists() && !(files::isRealDirectory (level) && files::isOwnedByCurrentUser (level)))
        return false;

    return files::createPrivateFolder (level).wasOk() && files::isOwnedByCurrentUser (level);
}
// $TMPDIR as JUCE reads it, or /tmp when that is unset or not an absolute path.
juce::File temporaryFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    return juce::File (folder.startsWithChar ('/') ? folder : "/tmp");
}
} // namespace

juce::String FileClipboard::Result::message (const juce::String& label) const
{
    if (ok)
        return label + " MIDI file copied to clipboard.";
    return "Could not copy " + label + " MIDI file. " + detail + " Use Save to Disk.";
}

juce::File FileClipboard::createExportDirectory (const juce::String& productName)
{
    const auto exports = temporaryFolder().getChildFile ("Trovik MIDI Exports");
    const auto product = files::directChild (exports, juce::File::createLegalFileName (productName));
    const auto folder = product.getChildFile (juce::Uuid().toString());

    for (const auto& level : {exports, product, folder})
        if (!makePrivateLevel (level))
            return {};

    return folder;
}

juce::String FileClipboard::fileUri (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

void FileClipboard::copyFile (const juce::File& file, juce::Component*, std::function<void (const Result&)> completion)
{
    if (file.existsAsFile() && file.getSize() > 0)
        complete (copyFileToSystemPasteboard (file), std::move (completion));
    else
        complete ({false, "validation", "The MIDI file is missing or empty."}, std::move (completion));
}

void FileClipboard::complete (const Result& result, std::function<void (const Result&)> completion)
{
    std::fprintf (stderr, "MIDI file clipboard [%s]: %s\n", result.source.toRawUTF8(),
                  (result.ok ? juce::String ("file published") : result.detail).toRawUTF8());
    std::fflush (stderr);

    if (completion)
        juce::MessageManager::callAsync ([result, completion = std::move (completion)]
                                         { completion (result); });
}
} // namespace trovik
