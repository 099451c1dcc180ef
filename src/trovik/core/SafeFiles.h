#pragma once

#include <JuceHeader.h>

/** The file layer every writer of per-user data uses: link-refusing checks, private modes,
    bounded reads that never block on special files, and atomic replacement. */
namespace trovik::files
{
inline constexpr int privateFolderMode = 0700;
inline constexpr int privateFileMode = 0600;

/** True when the path itself is a symbolic link (it is not followed). */
bool isSymbolicLink (const juce::File& path);

/** True when the path itself is a regular file (a link to one is not). */
bool isRegularFile (const juce::File& path);

/** True when the path itself is a folder (a link to one is not). */
bool isRealDirectory (const juce::File& path);

/** True when the path itself (not what a link points to) belongs to this process's user. */
bool isOwnedByCurrentUser (const juce::File& path);

bool setMode (const juce::File& path, int mode);

/** The entry of that name directly inside the folder. Unlike getChildFile, a name that starts
    with "~" or holds ".." is taken as it is. */
juce::File directChild (const juce::File& folder, const juce::String& name);

/** Creates the folder and any missing parents; the folder itself is refused when it is a
    symbolic link or not a folder, and gets the given mode. */
juce::Result createPrivateFolder (const juce::File& folder, int mode = privateFolderMode);

enum class ReadStatus
{
    ok,
    missing,
    notRegular, ///< a link, folder, FIFO or other special file: never opened for reading
    tooLarge,
    failed
};

/** Reads a regular file of at most maxBytes. Reads maxBytes + 1 at most, so a larger file is
    reported without reading it whole. */
ReadStatus readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents);

/** The text of bytes read from a file, decoded as JUCE decodes them (UTF-8 after an optional
    byte-order mark, else Windows-1252). A file holding only the mark is empty text: JUCE would
    read one byte past the end of the block. */
juce::String textFromBytes (const void* data, size_t size);
juce::String textFromBytes (const juce::MemoryBlock& contents);

/** The longest file name, in UTF-8 bytes, that the folders we write into accept. */
inline constexpr int maxFileNameBytes = 255;

/** A file name stem made from a name: the characters a file name may not hold removed (those
    juce::File::createLegalFileName removes) and leading dots dropped, so the file is never
    hidden; then cut on a character boundary, and only so that the stem followed by `ending`
    fits in a file name, and so does the temporary file that writeAtomically puts beside it. */
juce::String legalFileStem (const juce::String& name, const juce::String& ending);

/** Replaces the target atomically: writes a temporary file in the same folder (created
    exclusively with the final mode, its name not ending in ".json"), flushes it, then renames
    it over the target. A target that is a symbolic link or not a regular file is refused. */
juce::Result writeAtomically (const juce::File& target, const void* data, size_t numBytes, int mode = privateFileMode);
juce::Result writeTextAtomically (const juce::File& target, const juce::String& text, int mode = privateFileMode);
} // namespace trovik::files
