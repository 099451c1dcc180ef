#pragma once

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** A product's "settings.json": a JSON object of named sections, shared by every instance in
    every process. Every read and write goes to the file under a process-wide lock and the
    per-user inter-process lock of that file; nothing is cached. */
class SettingsStore
{
public:
    /** relativeFolder: the file's folder below the user application-data folder, or below
        baseFolder when that is not the default File. An empty relativeFolder disables the store. */
    SettingsStore (juce::String relativeFolder, juce::File baseFolder = {});

    juce::File getSettingsFile() const;

    /** "trovik-settings-" + the 64-bit hash of the settings file's path in lower-case hex. */
    juce::String getLockName() const;

    /** The file's whole text; empty when it is missing, not a regular file (a link, a folder, a
        FIFO) or far too large for a settings file. Takes no locks: the file is only ever replaced
        whole, so the text is always one complete version. */
    juce::String readSettingsText() const;

    /** The file's root object; an empty object when the file is missing, unreadable, too deeply
        nested, not JSON or not an object. Takes no locks. */
    juce::var loadSettings() const;

    /** Sets "schema" to 1 in root, writes it on one line and replaces the file atomically, then
        removes the legacy files. Takes no locks. */
    bool saveSettings (const juce::var& root) const;

    juce::var getSection (const juce::Identifier& section) const;
    juce::var getProperty (const juce::Identifier& section, const juce::Identifier& key) const;
    double getDoubleProperty (const juce::Identifier& section, const juce::Identifier& key, double fallback) const;

    bool setSection (const juce::Identifier& section, const juce::var& value) const;
    bool setProperty (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value) const;

    /** What a section edit does with a file that exists but does not read as a settings object
        (not JSON, not an object, unreadable or too large). */
    enum class UnreadableFile
    {
        replace, ///< the file is ours: it is replaced by a fresh object
        keep     ///< the file may be another program's: it keeps its bytes and nothing is written
    };

    /** Edits one section in place with both locks held; the callback must only edit the object.
        Returns false, without calling the edit, when the file is unreadable and is to be kept. */
    bool updateSection (const juce::Identifier& section, const std::function<void (juce::DynamicObject&)>& edit,
                        UnreadableFile whenUnreadable = UnreadableFile::replace) const;

private:
    enum class FileContents
    {
        missing,
        settingsObject,
        unreadable
    };
    FileContents readRoot (juce::var& root) const;

    template <typename Operation>
    auto withLocks (Operation&& operation, decltype (operation()) whenUnavailable) const;

    juce::String relativeFolder;
    juce::File baseFolder;
};
} // namespace trovik
