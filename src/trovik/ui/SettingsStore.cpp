/*
 * Keeps named sections in one JSON file that several instances and processes share. The section
 * calls run inside withLocks(), and an edit reads, changes and writes the whole root within a
 * single hold, so that changes made by other instances in between are not lost. The file-level
 * calls take no locks, which lets the locked operations build on them; code that calls
 * loadSettings() and then saveSettings() directly has no such protection between the two.
 */
#include "trovik/ui/SettingsStore.h"

#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/core/UserLock.h"
#include "trovik/ui/UserDataFolder.h"

namespace trovik
{
namespace
{
constexpr const char* settingsFileName = "settings.json";
constexpr const char* lockNamePrefix = "trovik-settings-";
constexpr const char* legacyFileNames[] = {"telemetry.json", "update-check.json", "ui_scale.json"};

// The file holds a few hundred bytes; anything far larger is not ours and reads as unreadable.
constexpr juce::int64 maximumFileBytes = 4 * 1024 * 1024;

juce::CriticalSection& processWideLock()
{
    // Created on first use, so it does not depend on the initialisation order of other statics.
    // All stores in the process share it, whatever their file.
    static juce::CriticalSection lock;
    return lock;
}

juce::uint64 hashOfPath (const juce::String& path)
{
    // Wraps modulo 2^64; "ab" gives 101 * 97 + 98 = 9895. The result is part of the lock's name,
    // so processes that share a file must all compute it the same way.
    juce::uint64 hash = 0;
    for (auto p = path.getCharPointer(); !p.isEmpty();)
        hash = 101 * hash + (juce::uint64)p.getAndAdvance();
    return hash;
}
} // namespace

SettingsStore::SettingsStore (juce::String relativeFolderToUse, juce::File baseFolderToUse)
    : relativeFolder (std::move (relativeFolderToUse)), baseFolder (std::move (baseFolderToUse))
{
}

juce::File SettingsStore::getSettingsFile() const
{
    if (baseFolder == juce::File())
        return resolveUserDataFolder (relativeFolder).getChildFile (settingsFileName);
    return baseFolder.getChildFile (relativeFolder).getChildFile (settingsFileName);
}

juce::String SettingsStore::getLockName() const
{
    return lockNamePrefix + juce::String::toHexString (hashOfPath (getSettingsFile().getFullPathName()));
}

namespace
{
files::ReadStatus readFileText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock contents;
    const auto status = files::readRegularFile (file, maximumFileBytes, contents);
    // The text is assigned on failure too, so a caller never sees what the string held before.
    text = status == files::ReadStatus::ok ? files::textFromBytes (contents)
                                           : juce::String();
    return status;
}
} // namespace

juce::String SettingsStore::readSettingsText() const
{
    juce::String text;
    readFileText (getSettingsFile(), text);
    return text;
}

SettingsStore::FileContents SettingsStore::readRoot (juce::var& root) const
{
    juce::String text;
    const auto status = readFileText (getSettingsFile(), text);
    if (status == files::ReadStatus::missing)
        return FileContents::missing;

    // When this fails, root may still hold a parsed value that is not an object, so callers use it
    // only after settingsObject.
    if (status == files::ReadStatus::ok && json::parse (text, root).wasOk() && root.getDynamicObject() != nullptr)
        return FileContents::settingsObject;
    return FileContents::unreadable;
}

juce::var SettingsStore::loadSettings() const
{
    juce::var root;
    if (readRoot (root) == FileContents::settingsObject)
        return root;
    return new juce::DynamicObject();
}

bool SettingsStore::saveSettings (const juce::var& root) const
{
    // A var refers to its object rather than copying it, so "schema" also appears in the caller's
    // root although the parameter is const.
    auto* object = root.getDynamicObject();
    if (object == nullptr)
        return false;

    const auto file = getSettingsFile();
    const auto folder = file.getParentDirectory();
    if (files::createPrivateFolder (folder).failed())
        return false;

    object->setProperty ("schema", 1);

    if (files::writeTextAtomically (file, json::toText (root, json::Layout::oneLine)).failed())
        return false;

    // Done only once the new file is in place, so a failed write leaves the legacy files alone. A
    // failed deletion does not fail the save.
    for (auto* name : legacyFileNames)
        folder.getChildFile (name).deleteFile();
    return true;
}

template <typename Operation>
auto SettingsStore::withLocks (Operation&& operation, decltype (operation()) whenUnavailable) const
{
    if (relativeFolder.isEmpty())
        return whenUnavailable;

    // Each operation takes the two locks in this order, threads first and then processes, so two
    // callers cannot each hold the lock the other waits for.
    const juce::ScopedLock processWide (processWideLock());
    UserLock fileLock (getSettingsFile().getParentDirectory(), getLockName());
    const UserLock::ScopedHold held (fileLock);
    // The caller gets the same value as for a disabled store: a void var from getSection(), false
    // from the setters.
    if (!held.isLocked())
        return whenUnavailable;

    return operation();
}

juce::var SettingsStore::getSection (const juce::Identifier& section) const
{
    return withLocks ([&]() -> juce::var
                      {
        auto value = loadSettings().getProperty (section, {});
        return value.getDynamicObject() != nullptr ? value : juce::var(); },
                      juce::var());
}

juce::var SettingsStore::getProperty (const juce::Identifier& section, const juce::Identifier& key) const
{
    // The locks are released again by now, but the object was parsed for this call alone, so no
    // other thread can change it.
    const auto values = getSection (section);
    return values.getDynamicObject() != nullptr ? values.getProperty (key, {}) : juce::var();
}

double SettingsStore::getDoubleProperty (const juce::Identifier& section, const juce::Identifier& key, double fallback) const
{
    const auto value = getProperty (section, key);
    // Only real numbers pass: a stored string "1.5" or a boolean gives the fallback instead of
    // being converted.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double)value;
    return fallback;
}

bool SettingsStore::setSection (const juce::Identifier& section, const juce::var& value) const
{
    if (value.getDynamicObject() == nullptr)
        return false;

    return withLocks ([&]
                      {
        // Replaces the section as a whole, so keys absent from the new value are gone;
        // setProperty() keeps the others.
        auto root = loadSettings();
        root.getDynamicObject()->setProperty (section, value);
        return saveSettings (root); },
                      false);
}

bool SettingsStore::setProperty (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value) const
{
    return updateSection (section, [&] (juce::DynamicObject& values)
                          { values.setProperty (key, value); });
}

bool SettingsStore::updateSection (const juce::Identifier& section, const std::function<void (juce::DynamicObject&)>& edit,
                                   UnreadableFile whenUnreadable) const
{
    if (edit == nullptr)
        return false;

    return withLocks ([&]
                      {
        juce::var root;
        const auto contents = readRoot (root);
        // A missing file is not covered by keep: there are no bytes to preserve, so it is created
        // below.
        if (contents == FileContents::unreadable && whenUnreadable == UnreadableFile::keep)
            return false;
        if (contents != FileContents::settingsObject)
            root = new juce::DynamicObject();

        // An existing section is edited through its shared object. A missing one, or one that is
        // not an object, starts empty and joins the root only through the setProperty() call after
        // the edit.
        auto values = root.getProperty (section, {});
        if (values.getDynamicObject() == nullptr)
            values = new juce::DynamicObject();

        edit (*values.getDynamicObject());
        root.getDynamicObject()->setProperty (section, values);
        return saveSettings (root); },
                      false);
}
} // namespace trovik
