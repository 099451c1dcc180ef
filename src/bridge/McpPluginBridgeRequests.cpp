/*
 * Turns request files into response files. pollRequests lists the folder and hands each file to
 * processRequestFile, which reads it, has parseRequest check it and executeRequest run it, and
 * writes the answer. The answer is cached before it is written, and the request file is deleted
 * only after the write has worked. A failed write is therefore retried from the cache on a later
 * poll, without running the operation again while the entry is still held. Handlers can rely on
 * the fields that the operations table marks as needed, because parseRequest has checked them.
 */
#include "bridge/McpPluginBridge.h"

#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

#include <algorithm>
#include <cstring>

namespace trovik
{
namespace
{
constexpr int requestsPerTick = 32;
// 4 x 1048576 bytes, the "4 MB" named in the error message; a file of exactly this size is still
// accepted.
constexpr juce::int64 requestMaxBytes = 4194304;
constexpr juce::int64 responseMaxBytes = 8388608;
constexpr juce::int64 futureToleranceMs = 5000;
constexpr size_t responseCacheMaxEntries = 256;
// Room for exactly two answers of the largest size, as 2 x 8388608 = 16777216; a third one pushes
// out the oldest.
constexpr size_t responseCacheMaxBytes = 16777216;
constexpr auto unsupportedOperation = "Unsupported MCP operation";

// The flags name the fields parseRequest insists on for an operation. A field that is not needed
// may still be present, and most are checked even then.
struct OperationNeeds
{
    const char* name;
    bool project, expectedRevision, transactionId, changeId, productPayload;
};

// An operation with productPayload set goes to the product's callback under the name given here.
// Any other needs an entry in the handlers table of executeRequest as well, or it passes parsing
// and is then answered as unsupported.
constexpr OperationNeeds operations[] = {
    {"get_json", false, false, false, false, false},
    {"validate_json", true, false, false, false, false},
    {"set_json", true, true, false, true, false},
    {"undo", false, true, false, true, false},
    {"prepare_set", true, true, true, true, false},
    {"commit", false, false, true, false, false},
    {"finalize", false, false, true, false, false},
    {"rollback", false, false, true, false, false},
    {"get_transaction_status", false, false, false, false, false},
    {"abort_transaction", false, false, true, false, false},
    {"vexla_list_output_profiles", false, false, false, false, true},
    {"vexla_get_output_profile", false, false, false, false, true},
    {"vexla_validate_output_profile", false, false, false, false, true},
    {"vexla_create_output_profile", false, false, false, false, true},
    {"vexla_update_output_profile", false, false, false, false, true},
    {"vexla_delete_output_profile", false, false, false, false, true},
    {"vexla_set_active_output_profile", false, false, false, false, true},
};

// Matches the exact name, including case. The result points into the constant table, so it stays
// valid; it is null for an unknown name.
const OperationNeeds* findOperation (const juce::String& name)
{
    for (auto& operation : operations)
        if (name == operation.name)
            return &operation;
    return nullptr;
}

bool isProductOperation (const juce::String& name)
{
    auto* operation = findOperation (name);
    return operation != nullptr && operation->productPayload;
}

// False for void, arrays, strings and numbers, so a true result also means that getDynamicObject()
// can be used without a null check.
bool isPlainObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// Compares the UTF-8 bytes of the names, so the order does not depend on the locale or on how the
// file system lists them. Digits are not read as numbers: "10.json" comes before "2.json".
bool byteOrder (const juce::File& a, const juce::File& b)
{
    return std::strcmp (a.getFileName().toRawUTF8(), b.getFileName().toRawUTF8()) < 0;
}

// Reads a request file without ever opening anything but a regular file, and never more than
// the size limit plus one byte. Returns false with an empty code when the file has gone.
bool readRequestJson (const juce::File& file, juce::var& parsed, juce::String& code, juce::String& message)
{
    // Returns false, so a caller can set the error and leave in a single return statement.
    auto fail = [&] (const char* errorCode, const char* errorMessage)
    {
        code = errorCode;
        message = errorMessage;
        return false;
    };
    auto notRegular = [&]
    { return fail ("INVALID_REQUEST", "Request file is not a regular file"); };
    auto empty = [&]
    { return fail ("INVALID_REQUEST", "Request file is empty"); };
    auto tooLarge = [&]
    { return fail ("MESSAGE_TOO_LARGE", "Request exceeds the 4 MB limit"); };

    // Something that exists but is not a regular file gets an error answer; a file that has
    // vanished returns false with the code still empty, which tells the caller to drop the matter
    // silently.
    if (!files::isRegularFile (file))
        return file.exists() ? notRegular() : false;

    // The size is checked first so a file above the limit is never read at all.
    const auto size = file.getSize();
    if (size <= 0)
        return empty();
    if (size > requestMaxBytes)
        return tooLarge();

    juce::MemoryBlock contents;
    // The file can grow, vanish or be replaced after the checks above, so the read reports these
    // cases again for itself.
    switch (files::readRegularFile (file, requestMaxBytes, contents))
    {
        case files::ReadStatus::ok:
            break;
        case files::ReadStatus::missing:
            return false;
        case files::ReadStatus::tooLarge:
            return tooLarge();
        case files::ReadStatus::notRegular:
            return notRegular();
        case files::ReadStatus::failed:
            return fail ("INVALID_REQUEST", "Request file could not be read");
    }

    if (contents.isEmpty())
        return empty();

    auto* bytes = static_cast<const char*> (contents.getData());
    const auto numBytes = (int)contents.getSize();

    // Unreadable text (bad UTF-8, bad JSON, nesting too deep) stays void and is answered as not
    // being a JSON object.
    if (juce::CharPointer_UTF8::isValidString (bytes, numBytes))
        if (json::parse (juce::String::fromUTF8 (bytes, numBytes), parsed).failed())
            parsed = juce::var();

    return true;
}
} // namespace

// The id becomes part of a path, and getChildFile follows ".." and absolute paths, so pass only
// ids that satisfy isSafeIdentifier.
juce::File McpPluginBridge::responseFileFor (const juce::String& requestId) const
{
    return responsesFolder.getChildFile (requestId + ".json");
}

// With no slash or backslash allowed and no leading dot, an accepted text stays a plain file name:
// "..", "a/b" and ".hidden" all fail, while "a..b" passes.
bool McpPluginBridge::isSafeIdentifier (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 128 || text[0] == '.')
        return false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

// A missing property reads as void, so it fails just like one of the wrong type, and value keeps
// what it held before.
bool McpPluginBridge::readStringProperty (const juce::var& object, const juce::Identifier& key, juce::String& value)
{
    const auto& property = object[key];
    if (!property.isString())
        return false;
    value = property.toString();
    return true;
}

// Doubles and booleans are refused rather than converted, so a revision or time is never silently
// rounded.
bool McpPluginBridge::readIntegerProperty (const juce::var& object, const juce::Identifier& key, juce::int64& value)
{
    const auto& property = object[key];
    if (!property.isInt() && !property.isInt64())
        return false;
    value = (juce::int64)property;
    return true;
}

void McpPluginBridge::pollRequests()
{
    // A requests folder swapped for a link would make the bridge read and delete files elsewhere.
    if (!files::isRealDirectory (requestsFolder))
        return;

    juce::Array<juce::File> requestFiles;
    // Directories are listed too so that a link to one is not overlooked: it stays in the list and
    // is answered as an error, while real subfolders are skipped.
    for (auto& entry : requestsFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.json", juce::File::FollowSymlinks::no))
        if (!files::isRealDirectory (entry))
            requestFiles.add (entry);

    // Sorting before the limit is applied makes the names decide which requests run first.
    std::sort (requestFiles.begin(), requestFiles.end(), byteOrder);

    // Bounds the work done on the message thread in one call. With 40 files waiting, 32 are
    // handled now and the other 8 are left for a later poll.
    for (int i = 0; i < juce::jmin (requestsPerTick, requestFiles.size()); ++i)
        processRequestFile (requestFiles.getReference (i));
}

void McpPluginBridge::processRequestFile (const juce::File& requestFile)
{
    // Refreshed first so that error answers also carry an up-to-date revision. The result is
    // ignored here because executeRequest refreshes again and reports a failure for the operations
    // that need the snapshot.
    refreshCurrentSnapshot();

    const auto stem = requestFile.getFileNameWithoutExtension();
    // A file name that cannot serve as an id still gets an answer, under a newly made one.
    const auto responseId = isSafeIdentifier (stem) ? stem : newIdentifier();

    Request request;
    request.requestId = responseId;
    request.instanceId = instanceId;

    // Checked before the contents are touched, so a link's target is never read as a request.
    if (files::isSymbolicLink (requestFile))
    {
        auto response = makeErrorResponse (request, "INVALID_REQUEST", "Request files cannot be symbolic links");
        if (writeJsonAtomically (responseFileFor (responseId), response, responseMaxBytes).wasOk())
            requestFile.deleteFile();
        return;
    }

    // The answer is already on disk, for example because deleting the request failed last time.
    // Running it again could apply a change twice, so only the request file is removed.
    if (isSafeIdentifier (stem) && responseFileFor (stem).existsAsFile())
    {
        requestFile.deleteFile();
        return;
    }

    // Answered before, but the response file is not there, as after a failed write. The stored
    // answer is sent again without executing anything; if this write fails too, the request file
    // stays for the next poll.
    if (auto* cached = findCachedResponse (responseId))
    {
        if (auto written = writeJsonAtomically (responseFileFor (responseId), *cached, responseMaxBytes); written.failed())
        {
            setLastError (written.getErrorMessage());
            return;
        }
        requestFile.deleteFile();
        clearLastError();
        return;
    }

    juce::var response;
    juce::var json;
    juce::String code, message;

    if (!readRequestJson (requestFile, json, code, message))
    {
        // The file disappeared before it could be read, so there is nobody to answer.
        if (code.isEmpty())
            return;
        response = makeErrorResponse (request, code, message);
    }
    else if (parseRequest (json, stem, request, code, message))
    {
        response = executeRequest (request);
    }
    else
    {
        // A request naming another id never replaces that id's answer.
        if (request.requestId != responseId && (responseFileFor (request.requestId).exists() || findCachedResponse (request.requestId) != nullptr))
            request.requestId = responseId;

        response = makeErrorResponse (request, code, message);
    }

    // Serialised once here, so the text that is measured is the same text that gets written.
    auto text = toJsonText (response);
    if ((juce::int64)text.getNumBytesAsUTF8() > responseMaxBytes)
    {
        // Such an answer could never be written: send a small one instead of retrying forever.
        response = makeErrorResponse (request, "MESSAGE_TOO_LARGE", describeOutputLimit (responseMaxBytes));
        text = toJsonText (response);
    }

    // The cache is keyed by the file's own id, so a mismatched request leaves no entry under the
    // id it names.
    cacheResponse (responseId, response, text.getNumBytesAsUTF8());

    // On failure the request file is left where it is, and the next poll finds the cached answer
    // and tries only the write again.
    if (auto written = writeJsonText (responseFileFor (request.requestId), text, responseMaxBytes); written.failed())
    {
        setLastError (written.getErrorMessage());
        return;
    }

    // Deleted last: if the program stops just before this, the next run finds the response file
    // and merely removes the request.
    requestFile.deleteFile();
    clearLastError();
}

// Fills request step by step and stops at the first problem, so the error answer carries whatever
// was accepted up to then. On entry request.requestId already holds a usable id, which stays in
// place until the file's own id has been checked.
bool McpPluginBridge::parseRequest (const juce::var& json, const juce::String& stem, Request& request, juce::String& errorCode,
                                    juce::String& errorMessage) const
{
    auto fail = [&] (const juce::String& code, const juce::String& message)
    {
        errorCode = code;
        errorMessage = message;
        return false;
    };
    auto invalid = [&] (const juce::String& message)
    { return fail ("INVALID_REQUEST", message); };

    if (!json.isObject() || json.isArray())
        return invalid ("Request is not a JSON object");
    if (!isPlainObject (json))
        return invalid ("Request object is invalid");

    juce::String text;
    juce::int64 number = 0;

    if (!readStringProperty (json, "format", text) || text != "trovik-mcp-request")
        return fail ("UNSUPPORTED_FORMAT", "Unsupported MCP request format");

    if (!readIntegerProperty (json, "version", number) || number != 1)
        return fail ("UNSUPPORTED_VERSION", "Unsupported MCP request version");

    if (!readStringProperty (json, "requestId", text) || !isSafeIdentifier (text))
    {
        if (!isSafeIdentifier (request.requestId))
            request.requestId = isSafeIdentifier (stem) ? stem : newIdentifier();
        return invalid ("Request ID is invalid");
    }
    // Stored before the comparison with the file name, so for a.json naming id "b" the refusal
    // goes to b.json, unless processRequestFile finds that "b" already has an answer.
    request.requestId = text;

    if (request.requestId != stem)
        return invalid ("Request filename must match requestId");

    if (!readStringProperty (json, "instanceId", text) || text != instanceId)
        return fail ("WRONG_INSTANCE", "Request targets a different plugin instance");
    request.instanceId = text;

    // request.operation stays empty for an unknown name, so the error answer does not echo it. The
    // lookup below cannot return null after this check.
    if (!readStringProperty (json, "operation", text) || findOperation (text) == nullptr)
        return fail ("UNSUPPORTED_OPERATION", unsupportedOperation);
    request.operation = text;
    const auto& needs = *findOperation (text);

    if (!readIntegerProperty (json, "createdAtMs", request.createdAtMs) || !readIntegerProperty (json, "expiresAtMs", request.expiresAtMs) || request.createdAtMs <= 0 || request.createdAtMs >= request.expiresAtMs)
        return invalid ("Request timestamps are invalid");

    // Creation may lie up to 5 s ahead to allow for differing clocks, but expiry has no such
    // margin. With now at 100000, a createdAtMs of 105000 passes and 105001 is refused, while an
    // expiresAtMs of 100000 has already expired.
    const auto now = nowMs();
    if (request.createdAtMs > now + futureToleranceMs)
        return invalid ("Request creation time is in the future");
    if (now >= request.expiresAtMs)
        return fail ("REQUEST_EXPIRED", "Request has expired");

    auto* object = json.getDynamicObject();

    // Checked whenever it is present, even if the operation does not use it: "get_json" with an
    // expectedRevision of 0 is refused.
    if (object->hasProperty ("expectedRevision"))
    {
        if (!readIntegerProperty (json, "expectedRevision", request.expectedRevision) || request.expectedRevision <= 0)
            return invalid ("expectedRevision is invalid");
        request.hasExpectedRevision = true;
    }

    // Its type is checked further down, and only for operations that need a project; a payload
    // must be an object whenever it is given.
    if (object->hasProperty ("project"))
        request.project = json["project"].clone();

    if (object->hasProperty ("payload"))
    {
        request.payload = json["payload"].clone();
        if (!isPlainObject (request.payload))
            return invalid ("payload must be a JSON object");
    }

    if (object->hasProperty ("transactionId"))
        if (!readStringProperty (json, "transactionId", request.transactionId) || !isSafeIdentifier (request.transactionId))
            return invalid ("transactionId is invalid");

    if (object->hasProperty ("changeId"))
    {
        if (!readStringProperty (json, "changeId", text) || !isSafeIdentifier (text))
            return invalid ("changeId is invalid");
        request.changeId = text;
    }

    // The fields are compared with the table only after all of them have been read. For the two
    // ids empty means absent, since an empty text never passes isSafeIdentifier.
    if (needs.project && !isPlainObject (request.project))
        return invalid ("This operation requires a project object");
    if (needs.expectedRevision && !request.hasExpectedRevision)
        return invalid ("This operation requires expectedRevision");
    if (needs.transactionId && request.transactionId.isEmpty())
        return invalid ("This operation requires transactionId");
    if (needs.changeId && request.changeId.isEmpty())
        return invalid ("This operation requires changeId");
    if (needs.productPayload && !isPlainObject (request.payload))
        return invalid ("This operation requires a payload object");

    return true;
}

// Product operations branch off before the refresh, so they can still be answered when the project
// cannot be exported.
juce::var McpPluginBridge::executeRequest (const Request& request)
{
    if (isProductOperation (request.operation))
        return executeProductResource (request);

    // Picks up edits made in the product since the last request; without it the handlers would
    // compare revisions against an old project.
    if (auto refreshed = refreshCurrentSnapshot(); refreshed.failed())
        return makeSnapshotErrorResponse (request, refreshed, "EXPORT_FAILED");

    using Handler = juce::var (McpPluginBridge::*) (const Request&);
    // "rollback" and "abort_transaction" share one handler; the response still shows the name that
    // was asked for.
    static const std::pair<const char*, Handler> handlers[] = {
        {"get_json", &McpPluginBridge::executeGetJson},
        {"validate_json", &McpPluginBridge::executeValidateJson},
        {"set_json", &McpPluginBridge::executeSetJson},
        {"undo", &McpPluginBridge::executeUndo},
        {"prepare_set", &McpPluginBridge::executePrepareSet},
        {"commit", &McpPluginBridge::executeCommit},
        {"finalize", &McpPluginBridge::executeFinalize},
        {"rollback", &McpPluginBridge::executeRollback},
        {"abort_transaction", &McpPluginBridge::executeRollback},
        {"get_transaction_status", &McpPluginBridge::executeGetTransactionStatus},
    };

    for (auto& [name, handler] : handlers)
        if (request.operation == name)
            return (this->*handler) (request);

    return makeErrorResponse (request, "UNSUPPORTED_OPERATION", unsupportedOperation);
}

// An oversized project is recognised by the words "4 MB" in the failure message, so rewording such
// a message would change the error code sent to the tool.
juce::var McpPluginBridge::makeSnapshotErrorResponse (const Request& request, const juce::Result& failure, const juce::String& errorCode) const
{
    const auto& message = failure.getErrorMessage();
    return makeErrorResponse (request, message.contains ("4 MB") ? juce::String ("MESSAGE_TOO_LARGE") : errorCode, message);
}

juce::var McpPluginBridge::executeProductResource (const Request& request)
{
    if (!config.productResource)
        return makeErrorResponse (request, "UNSUPPORTED_OPERATION", "Product resource operations are not supported by this plugin");

    ProductResourceResponse answer;
    const auto result = config.productResource (request.operation, request.payload, answer);

    // Checked before the callback's result, so a payload of the wrong type is reported even when
    // the operation itself failed.
    if (!answer.payload.isVoid() && !isPlainObject (answer.payload))
        return makeErrorResponse (request, "INVALID_PRODUCT_RESOURCE_RESPONSE", "Product resource response payload must be a JSON object");

    if (result.failed())
    {
        // The product's code is used only if it has the form of an identifier; an empty one falls
        // back to the general code. The payload is sent along with a failure too, so it can carry
        // details.
        const auto code = isSafeIdentifier (answer.errorCode) ? answer.errorCode : juce::String ("PRODUCT_RESOURCE_FAILED");
        const auto message = result.getErrorMessage().isNotEmpty() ? result.getErrorMessage() : juce::String ("Product resource operation failed");
        return makeResponse (request, false, false, {}, {}, code, message, answer.payload);
    }

    return makeResponse (request, true, answer.contentChanged, {}, {}, {}, {}, answer.payload);
}

// Takes the revision and content revision from the bridge's state at the moment of the call, so a
// handler must build its response after the change is in place, not before.
juce::var McpPluginBridge::makeResponse (const Request& request, bool ok, bool contentChanged, const juce::String& changeId,
                                         const juce::var& project, const juce::String& errorCode, const juce::String& errorMessage,
                                         const juce::var& payload) const
{
    auto* response = new juce::DynamicObject();
    // The var takes over the reference-counted object at once, so it is released on every way out.
    juce::var result (response);
    response->setProperty ("format", "trovik-mcp-response");
    response->setProperty ("version", 1);
    response->setProperty ("requestId", request.requestId);
    response->setProperty ("instanceId", instanceId);
    response->setProperty ("operation", request.operation);
    response->setProperty ("ok", ok);
    response->setProperty ("revision", revisionCounter);
    response->setProperty ("contentRevision", currentSnapshot.contentRevision);
    response->setProperty ("contentChanged", contentChanged);
    response->setProperty ("changeId", changeId);
    // Cloned so that the response shares no objects with the live snapshot. Without a project this
    // is void, whereas payload below is always an object, if need be an empty one.
    response->setProperty ("project", project.clone());
    response->setProperty ("payload", isPlainObject (payload) ? payload.clone() : juce::var (new juce::DynamicObject()));
    response->setProperty ("errorCode", errorCode);
    response->setProperty ("errorMessage", errorMessage);
    return result;
}

// Echoes the request's changeId, so the tool can tell which change was refused.
juce::var McpPluginBridge::makeErrorResponse (const Request& request, const juce::String& errorCode, const juce::String& errorMessage) const
{
    return makeResponse (request, false, false, request.changeId, {}, errorCode, errorMessage, {});
}

juce::var McpPluginBridge::makeErrorResponse (const Request& request, const ErrorText& error) const
{
    return makeErrorResponse (request, error.code, error.message);
}

// The first answer for an id is kept. The bytes are those of the JSON text, not the memory the var
// takes up.
void McpPluginBridge::cacheResponse (const juce::String& requestId, const juce::var& response, size_t bytes)
{
    if (findCachedResponse (requestId) != nullptr)
        return;

    responseCache.push_back ({requestId, response.clone(), bytes});
    responseCacheBytes += bytes;

    // Bounded in entries and in bytes; the newest entry stays so a failed write can be retried.
    while (responseCache.size() > 1 && (responseCache.size() > responseCacheMaxEntries || responseCacheBytes > responseCacheMaxBytes))
    {
        responseCacheBytes -= responseCache.front().bytes;
        responseCache.erase (responseCache.begin());
    }
}

// The pointer leads into responseCache, so use it before the next call of cacheResponse, which may
// move or erase entries.
const juce::var* McpPluginBridge::findCachedResponse (const juce::String& requestId) const
{
    for (auto& entry : responseCache)
        if (entry.requestId == requestId)
            return &entry.response;
    return nullptr;
}
} // namespace trovik
