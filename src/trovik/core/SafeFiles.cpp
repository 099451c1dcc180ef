/*
 * Works on files through POSIX calls and reports failure as a false, a ReadStatus or a Result with
 * the system's error text. The path checks share one lstat helper, so they judge a link as a link.
 * Creating a private folder and writing a file both test for a link before they change anything.
 * Text is written through the byte writer, which fills a temporary sibling and renames it over the
 * target.
 */
#include "trovik/core/SafeFiles.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik::files
{
namespace
{
bool lstatPath (const juce::File& path, struct stat& info)
{
    // An empty path counts as nothing there, so the checks built on this answer false for it.
    return path.getFullPathName().isNotEmpty() && ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
}

// Call this straight after the failing call: errno holds only the latest error.
juce::String systemError (const juce::String& what, const juce::File& file)
{
    return what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
}

bool writeAll (int fd, const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        // write may take fewer bytes than asked: with 10 left and 4 taken, the next round offers
        // the other 6.
        auto written = ::write (fd, bytes, numBytes);
        if (written < 0)
        {
            // A signal came before any byte was taken, so the same bytes are offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        numBytes -= (size_t) written;
    }
    return true;
}

// The characters juce::File::createLegalFileName removes.
constexpr const char* illegalFileNameCharacters = "\"#@,;:<>*^|?\\/";

// What the temporary file's name adds to the target's: a dot, a dot and at most 16 hex digits,
// ".tmp".
constexpr int temporaryNameExtraBytes = 1 + 1 + 16 + 4;

juce::File temporarySibling (const juce::File& target)
{
    // A leading dot and a ".tmp" ending keep the file out of every "*.json" folder scan.
    auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    // It must be in the target's folder because rename cannot cross file systems. "a.json" gives a
    // name such as ".a.json.1f2e.tmp".
    return target.getSiblingFile ("." + target.getFileName() + "." + suffix + ".tmp");
}

/** The longest start of the text that holds at most maxBytes bytes of UTF-8, whole characters only. */
juce::String utf8Prefix (const juce::String& text, int maxBytes)
{
    const auto start = text.getCharPointer();
    auto end = start;
    for (int bytes = 0; ! end.isEmpty(); ++end)
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        // Stopping here leaves end before the character that did not fit: "aé€" with a limit of 4
        // counts 1, 3, then 6, and gives "aé".
        if (bytes > maxBytes)
            break;
    }
    return juce::String (start, end);
}
} // namespace

juce::String legalFileStem (const juce::String& name, const juce::String& ending)
{
    // Not createLegalFileName itself: it also cuts names to 128 characters, dropping their middle
    // when a dot ends them, so names differing only there shared a file. The byte limit is the
    // only cut here.
    const auto legal = name.removeCharacters (illegalFileNameCharacters).trimCharactersAtStart (".");
    // For ".json" this is 255 - 22 - 5 = 228 bytes; an ending longer than 233 bytes leaves no room
    // and gives an empty stem.
    const auto room = maxFileNameBytes - temporaryNameExtraBytes - (int) ending.getNumBytesAsUTF8();
    return utf8Prefix (legal, juce::jmax (0, room));
}

bool isSymbolicLink (const juce::File& path)
{
    // A path that cannot be examined also gives false, so false does not mean that something else
    // is there.
    struct stat info {};
    return lstatPath (path, info) && S_ISLNK (info.st_mode);
}

bool isRegularFile (const juce::File& path)
{
    struct stat info {};
    return lstatPath (path, info) && S_ISREG (info.st_mode);
}

bool isRealDirectory (const juce::File& path)
{
    struct stat info {};
    return lstatPath (path, info) && S_ISDIR (info.st_mode);
}

bool isOwnedByCurrentUser (const juce::File& path)
{
    struct stat info {};
    return lstatPath (path, info) && info.st_uid == ::geteuid();
}

bool setMode (const juce::File& path, int mode)
{
    // chmod follows links, so check the path first, as createPrivateFolder does.
    return ::chmod (path.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
}

juce::File directChild (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);
}

namespace
{
// Another process may make the same folders at the same moment: one that exists by the time
// ours is made counts as made.
juce::Result createMissingFolders (const juce::File& folder)
{
    // This follows links: a parent may be a link to a folder, while the private folder itself may
    // not.
    if (folder.isDirectory())
        return juce::Result::ok();

    auto parent = folder.getParentDirectory();
    // The root is its own parent, which ends the recursion. Parents come first, since mkdir makes
    // one level only.
    if (parent != folder)
        if (auto made = createMissingFolders (parent); made.failed())
            return made;

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) != 0 && errno != EEXIST)
        return juce::Result::fail (systemError ("Could not create folder", folder));
    return juce::Result::ok();
}
} // namespace

juce::Result createPrivateFolder (const juce::File& folder, int mode)
{
    // Tested before exists(), which follows links and would report a dangling one as absent.
    if (isSymbolicLink (folder))
        return juce::Result::fail ("Refusing symbolic link folder: " + folder.getFullPathName());

    if (! folder.exists())
    {
        auto parent = folder.getParentDirectory();
        if (parent != folder)
            if (auto made = createMissingFolders (parent); made.failed())
                return made;

        if (::mkdir (folder.getFullPathName().toRawUTF8(), (mode_t) mode) != 0 && errno != EEXIST)
            return juce::Result::fail (systemError ("Could not create folder", folder));
    }

    // Repeated after mkdir because EEXIST was let through: what holds the name may be a file or a
    // link.
    if (! isRealDirectory (folder))
        return juce::Result::fail ("Not a folder: " + folder.getFullPathName());

    // The umask may have cut the mode given to mkdir, and a folder that was already there has its
    // own.
    if (! setMode (folder, mode))
        return juce::Result::fail (systemError ("Could not set the mode of", folder));

    return juce::Result::ok();
}

ReadStatus readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents)
{
    contents.reset();

    struct stat info {};
    // ENOTDIR means that a parent in the path is a file, so nothing can exist below it.
    if (! lstatPath (file, info))
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::failed;
    if (! S_ISREG (info.st_mode))
        return ReadStatus::notRegular;

    // O_NONBLOCK: should the path be swapped for a FIFO after the check, opening it must not hang.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW, ELOOP is the answer for a link put there since the lstat.
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::missing : (errno == ELOOP ? ReadStatus::notRegular : ReadStatus::failed);

    struct stat opened {};
    // Asks about the opened file itself, which stays the same whatever happens to the path.
    if (::fstat (fd, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (fd);
        return ReadStatus::notRegular;
    }

    char buffer[16384];
    juce::int64 total = 0;
    auto status = ReadStatus::ok;

    // The stream lives only as long as the loop: its destructor trims the block to the bytes
    // written, and that must happen before contents is used again.
    for (juce::MemoryOutputStream out (contents, false);;)
    {
        // With maxBytes 100 the first read asks for 101. A file of exactly 100 bytes then gets a
        // read of 1 that returns 0 and ends as ok; a longer one fills all 101, wanted becomes 0
        // and it is too large.
        auto wanted = (size_t) juce::jmin<juce::int64> ((juce::int64) sizeof (buffer), maxBytes + 1 - total);
        if (wanted == 0)
        {
            status = ReadStatus::tooLarge;
            break;
        }
        auto got = ::read (fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            status = ReadStatus::failed;
            break;
        }
        if (got == 0)
            break;
        out.write (buffer, (size_t) got);
        total += got;
    }

    ::close (fd);
    // A partial read is dropped, so the caller gets bytes only together with ok.
    if (status != ReadStatus::ok)
        contents.reset();
    return status;
}

juce::Result writeAtomically (const juce::File& target, const void* data, size_t numBytes, int mode)
{
    if (isSymbolicLink (target))
        return juce::Result::fail ("Refusing to replace symbolic link: " + target.getFullPathName());
    if (target.exists() && ! isRegularFile (target))
        return juce::Result::fail ("Refusing to replace a non-regular file: " + target.getFullPathName());

    auto temporary = temporarySibling (target);
    // O_EXCL makes open fail when the name is taken, so an existing file is never written into.
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t) mode);
    if (fd < 0)
        return juce::Result::fail (systemError ("Could not create", temporary));

    // fchmod restores bits the umask took from open's mode. fsync comes before the rename, so that
    // after a crash the target's name does not stand for data that never reached the disk.
    bool ok = writeAll (fd, data, numBytes) && ::fchmod (fd, (mode_t) mode) == 0 && ::fsync (fd) == 0;
    auto error = ok ? juce::String() : systemError ("Could not write", temporary);
    // close stands on the left so that it runs after a failed write too; the error text is already
    // made, as close may change errno.
    ok = (::close (fd) == 0) && ok;

    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ok = false;
        error = systemError ("Could not replace", target);
    }

    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return juce::Result::fail (error.isNotEmpty() ? error : systemError ("Could not write", temporary));
    }

    return juce::Result::ok();
}

juce::String textFromBytes (const void* data, size_t size)
{
    constexpr size_t byteOrderMarkSize = 3;
    if (size == byteOrderMarkSize && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};
    return juce::String::createStringFromData (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
}

juce::String textFromBytes (const juce::MemoryBlock& contents) { return textFromBytes (contents.getData(), contents.getSize()); }

juce::Result writeTextAtomically (const juce::File& target, const juce::String& text, int mode)
{
    const char* utf8 = text.toRawUTF8();
    // The length is in bytes and leaves out the terminating null.
    return writeAtomically (target, utf8, std::strlen (utf8), mode);
}
} // namespace trovik::files
