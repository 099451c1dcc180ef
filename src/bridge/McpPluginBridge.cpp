/*
 * Makes a running plugin instance reachable through JSON files in a private folder of its own,
 * with a presence file and subfolders for requests and responses. The constructor sets the folder
 * up at once when it can; otherwise the timer retries. After that, each tick ends lapsed
 * transactions, polls for requests and renews the presence file when it is due. Every presence
 * write refreshes the current snapshot first and goes through one checked JSON writer. Failures
 * are kept as a text in lastError, which a spin lock guards.
 */
#include "bridge/McpPluginBridge.h"

#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/ui/UserDataFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace trovik
{
namespace
{
constexpr int timerIntervalMs = 100;
constexpr juce::int64 initialiseRetryMs = 1000;
constexpr juce::int64 presenceIntervalMs = 5000;
// Three times the rewrite interval: a presence written at 0 ms is valid until 15000 ms, so the
// rewrites due at 5000 and 10000 ms can both be missed before it lapses.
constexpr juce::int64 presenceLeaseMs = 15000;
constexpr juce::int64 presenceMaxBytes = 4194304;

juce::Result restrictMode (const juce::File& path, int mode, const juce::String& what)
{
    if (::chmod (path.getFullPathName().toRawUTF8(), (mode_t)mode) == 0)
        return juce::Result::ok();

    return juce::Result::fail ("Could not restrict MCP bridge " + what + " permissions: " + path.getFullPathName() + " (" + juce::String (std::strerror (errno)) + ")");
}

// Creates the folder's parents as needed and the folder itself already private, so it is
// never visible to others between creation and the mode change.
juce::Result createFolder (const juce::File& folder)
{
    // Whatever already stands at the path is let through, even a file or a link; initialise()
    // refuses anything but a real directory straight afterwards.
    if (folder.exists() || files::isSymbolicLink (folder))
        return juce::Result::ok();

    // The root folder is its own parent, hence the comparison before looking further up.
    if (auto parent = folder.getParentDirectory(); parent != folder && !parent.isDirectory())
        if (auto made = parent.createDirectory(); made.failed())
            return made;

    // EEXIST counts as success, since another process may have made the folder after the check
    // above. The umask can only take bits away from this mode; the later chmod sets it exactly.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), (mode_t)files::privateFolderMode) != 0 && errno != EEXIST)
        return juce::Result::fail (std::strerror (errno));

    return juce::Result::ok();
}
} // namespace

// The initialisers build on one another: instancesFolder reads the member config, since the
// parameter has been moved from, and the paths need instancesFolder and instanceId. Members are
// initialised in the order the class declares them, so that order has to match.
McpPluginBridge::McpPluginBridge (Config configToUse)
    : config (std::move (configToUse)),
      instancesFolder (config.folder != juce::File() ? config.folder : getDefaultInstancesDirectory()),
      instanceId (newIdentifier()),
      instanceFolder (instancesFolder.getChildFile (instanceId)),
      presenceFile (instanceFolder.getChildFile ("presence.json")),
      requestsFolder (instanceFolder.getChildFile ("requests")),
      responsesFolder (instanceFolder.getChildFile ("responses"))
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // Off the message thread, or with no message manager yet, setup is left to the timer, whose
    // callbacks run on the message thread.
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        auto result = initialise();
        initialised = result.wasOk();

        if (!initialised)
        {
            setLastError (result.getErrorMessage());
            nextInitialiseAttemptMs = nowMs() + initialiseRetryMs;
        }
    }

    // Started even when setup failed, because timerCallback() is what tries again.
    startTimer (timerIntervalMs);
}

McpPluginBridge::~McpPluginBridge()
{
    stopTimer();

    // A guard on the recursive delete: it goes ahead only for the direct child of instancesFolder
    // that bears this instance's id. Passing false keeps the delete from following symbolic links.
    if (instanceFolder.getParentDirectory() == instancesFolder && instanceFolder.getFileName() == instanceId)
        instanceFolder.deleteRecursively (false);
}

juce::File McpPluginBridge::getDefaultInstancesDirectory()
{
    return resolveUserDataFolder ("TROVIK/MCP/bridge/v1/instances");
}

juce::String McpPluginBridge::newIdentifier()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

// Can be run again after a partial failure: folders that already exist are accepted and their
// permissions set anew. The callbacks are checked first, so an incomplete config creates nothing
// on disk.
juce::Result McpPluginBridge::initialise()
{
    if (!config.exportJson)
        return juce::Result::fail ("Missing MCP exportJson callback");
    if (!config.validateJson)
        return juce::Result::fail ("Missing MCP validateJson callback");
    if (!config.applyJson)
        return juce::Result::fail ("Missing MCP applyJson callback");
    if (!config.describe)
        return juce::Result::fail ("Missing MCP describe callback");

    // Parents come before children, so each folder is verified and made private before anything is
    // created inside it.
    for (auto& folder : {instancesFolder, instanceFolder, requestsFolder, responsesFolder})
    {
        if (auto created = createFolder (folder); created.failed())
            return juce::Result::fail ("Could not create MCP bridge folder: " + folder.getFullPathName() + " (" + created.getErrorMessage() + ")");

        if (!files::isRealDirectory (folder))
            return juce::Result::fail ("MCP bridge path is not a real directory: " + folder.getFullPathName());

        if (auto restricted = restrictDirectoryToCurrentUser (folder); restricted.failed())
            return restricted;
    }

    if (auto refreshed = refreshCurrentSnapshot(); refreshed.failed())
        return refreshed;

    writePresenceNow();

    // writePresenceNow() returns nothing and reports through lastError alone. It clears that text
    // on success, so a message left by an earlier attempt cannot fail this one.
    if (auto error = getLastError(); error.isNotEmpty())
        return juce::Result::fail (error);

    if (!presenceFile.existsAsFile())
        return juce::Result::fail ("Could not publish MCP instance presence");

    return juce::Result::ok();
}

// An empty function brings back the system time. Deadlines already stored are not recalculated:
// after a switch to a clock that reads earlier, the next presence write or setup retry waits until
// that clock catches up.
void McpPluginBridge::setClock (std::function<juce::int64()> newClock)
{
    clock = std::move (newClock);
}

juce::int64 McpPluginBridge::nowMs() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

void McpPluginBridge::timerCallback()
{
    const auto now = nowMs();

    if (!initialised)
    {
        // Ticks come every 100 ms but setup is tried about once a second: after a failure at 2000
        // ms, ticks before 3000 ms return here.
        if (now < nextInitialiseAttemptMs)
            return;

        if (auto result = initialise(); result.failed())
        {
            setLastError (result.getErrorMessage());
            nextInitialiseAttemptMs = now + initialiseRetryMs;
            return;
        }

        // A successful retry carries on into the rest of this tick, so requests are polled without
        // waiting for the next one.
        initialised = true;
        clearLastError();
    }

    // Lapses run before requests, so a request never acts on a transaction whose lease has ended.
    expireFinalizedTransactions (now);
    expireTransactionIfNeeded (now);
    pollRequests();

    // initialise() has already moved nextPresenceMs on by 5 s, so a tick that has just completed
    // setup need not write the presence again.
    if (now >= nextPresenceMs)
        writePresenceNow();
}

void McpPluginBridge::writePresenceNow()
{
    // Refreshed first so that the revisions written below describe the present content. Returning
    // here leaves nextPresenceMs as it was, so an overdue write is tried again on the next tick,
    // whereas a failed file write waits the full interval.
    if (auto refreshed = refreshCurrentSnapshot(); refreshed.failed())
    {
        setLastError (refreshed.getErrorMessage());
        return;
    }

    const auto d = getDescription();
    const auto now = nowMs();

    // Reference counted: the juce::var made for the write below takes ownership and frees it.
    auto* presence = new juce::DynamicObject();
    presence->setProperty ("format", "trovik-mcp-instance");
    presence->setProperty ("version", 1);
    presence->setProperty ("instanceId", instanceId);
    presence->setProperty ("product", d.product);
    presence->setProperty ("pluginVersion", d.pluginVersion);
    presence->setProperty ("displayName", d.displayName);
    presence->setProperty ("instanceName", d.instanceName);
    presence->setProperty ("roleId", d.roleId);
    presence->setProperty ("instrumentId", d.instrumentId);
    presence->setProperty ("activeSectionName", d.activeSectionName);
    presence->setProperty ("sectionCount", d.sectionCount);
    presence->setProperty ("writable", d.writable);
    presence->setProperty ("readOnlyReason", d.readOnlyReason);
    presence->setProperty ("revision", revisionCounter);
    presence->setProperty ("contentRevision", currentSnapshot.contentRevision);
    presence->setProperty ("updatedAtMs", now);
    presence->setProperty ("leaseUntilMs", now + presenceLeaseMs);

    auto written = writeJsonAtomically (presenceFile, juce::var (presence), presenceMaxBytes);

    if (written.failed())
        setLastError (written.getErrorMessage());
    else
        clearLastError();

    nextPresenceMs = now + presenceIntervalMs;
}

McpPluginBridge::Description McpPluginBridge::getDescription() const
{
    if (!config.describe)
    {
        Description none;
        none.readOnlyReason = "MCP describe callback is unavailable";
        return none;
    }

    auto d = config.describe();
    d.sectionCount = juce::jmax (0, d.sectionCount);

    // Without a name of its own the instance gets one from product, section and the first eight
    // characters of its id: "Synth", "Chorus" and an id starting 3f2a9c1e give "Synth - Chorus -
    // 3f2a9c1e". With product and section blank it is "Plugin - 3f2a9c1e".
    if (d.displayName.trim().isEmpty())
    {
        auto name = d.product.trim();
        if (name.isEmpty())
            name = "Plugin";
        if (auto section = d.activeSectionName.trim(); section.isNotEmpty())
            name << " - " << section;
        d.displayName = name + " - " + instanceId.substring (0, 8);
    }

    // Keeps the two fields consistent for readers: a writable instance carries no reason, and a
    // read-only one has a non-empty reason.
    if (d.writable)
        d.readOnlyReason = {};
    else if (d.readOnlyReason.isEmpty())
        d.readOnlyReason = "INSTANCE_READ_ONLY";

    return d;
}

juce::Result McpPluginBridge::writeJsonAtomically (const juce::File& target, const juce::var& json, juce::int64 maxBytes) const
{
    return writeJsonText (target, toJsonText (json), maxBytes);
}

juce::String McpPluginBridge::toJsonText (const juce::var& json)
{
    return json::toText (json, json::Layout::multiLine, 15);
}

juce::String McpPluginBridge::describeOutputLimit (juce::int64 maxBytes)
{
    // Whole mebibytes, rounded down: 4194304 gives 4.
    return "MCP JSON output exceeds the " + juce::String (maxBytes / 1048576) + " MB limit";
}

// The checks all come before the write, so a refused path or an oversized text leaves an existing
// target file untouched.
juce::Result McpPluginBridge::writeJsonText (const juce::File& target, const juce::String& text, juce::int64 maxBytes) const
{
    if (files::isSymbolicLink (target))
        return juce::Result::fail ("MCP output path cannot be a symbolic link: " + target.getFullPathName());

    const auto parent = target.getParentDirectory();
    if (auto created = parent.createDirectory(); created.failed())
        return juce::Result::fail ("Could not create MCP output folder: " + created.getErrorMessage());

    if (!files::isRealDirectory (parent))
        return juce::Result::fail ("MCP output folder is not a real directory: " + parent.getFullPathName());

    // Repeated on every write, so a folder whose mode was changed in the meantime becomes private
    // again before new content goes in.
    if (auto restricted = restrictDirectoryToCurrentUser (parent); restricted.failed())
        return restricted;

    // Counted in UTF-8 bytes, as stored on disk, not in characters: "é" counts as two. A text of
    // exactly maxBytes passes.
    if ((juce::int64)text.getNumBytesAsUTF8() > maxBytes)
        return juce::Result::fail (describeOutputLimit (maxBytes));

    // The text already has "\r\n" line ends. The temporary file is created with mode 0600 and
    // does not end in ".json", so no folder scan picks it up before the rename.
    if (target.exists() && !files::isRegularFile (target))
        return juce::Result::fail ("Could not publish MCP JSON file: " + target.getFullPathName());

    if (files::writeTextAtomically (target, text, files::privateFileMode).failed())
        return juce::Result::fail ("Could not stage MCP JSON file: " + target.getFullPathName());

    // By now the new content is in place, so a failure returned from here does not mean that the
    // old file was kept.
    return restrictFileToCurrentUser (target);
}

juce::Result McpPluginBridge::restrictDirectoryToCurrentUser (const juce::File& folder)
{
    return restrictMode (folder, files::privateFolderMode, "folder");
}

juce::Result McpPluginBridge::restrictFileToCurrentUser (const juce::File& file)
{
    return restrictMode (file, files::privateFileMode, "file");
}

void McpPluginBridge::setLastError (const juce::String& text)
{
    // juce::SpinLock is not re-entrant, so nothing that calls back into these accessors may run
    // while it is held; clearLastError() therefore takes no lock itself.
    const juce::SpinLock::ScopedLockType lock (lastErrorLock);
    lastError = text;
}

juce::String McpPluginBridge::getLastError() const
{
    const juce::SpinLock::ScopedLockType lock (lastErrorLock);
    // Returns a copy made under the lock, so the caller's text stays unchanged when a later error
    // replaces the member.
    return lastError;
}

void McpPluginBridge::clearLastError()
{
    setLastError ({});
}
} // namespace trovik
