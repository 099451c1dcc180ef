/*
 * Loads the built VST3 through JUCE's hosting and drives it from a test. Parameters are set
 * directly on the hosted instance, while songs go through JSON files in the folder that the
 * running plug-in keeps under the user's application data. BridgeClient::connect must succeed
 * first, because it fills in the folder and id that every request uses. Waits go through
 * runMessageLoopUntil.
 */
#include "Vst3PluginHost.h"

#include "support/MessageLoop.h"

namespace vexla::test
{

// The module sits in Contents/<architecture> inside the bundle.
juce::File builtVexlaVst3() { return juce::File (VEXLA_VST3_BUNDLE).getLinkedTarget(); }

std::unique_ptr<juce::AudioPluginInstance> loadVst3Plugin (const juce::File& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "No VST3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    // Rates and sizes are set again by prepareToPlay.
    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The first match wins, and names are compared as cut to 100 characters.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

bool setHostedParameter (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
{
    auto* parameter = findHostedParameter (instance, name);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

bool BridgeClient::connect (int timeoutMs)
{
    const auto instances = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TROVIK/MCP/bridge/v1/instances");
    return runMessageLoopUntil ([&]
                                {
                        // Each poll lists the folders afresh, so one that appears during the wait
                        // is found.
                        for (const auto& folder : instances.findChildFiles (juce::File::findDirectories, false))
                        {
                            if (folder.getChildFile ("presence.json").existsAsFile())
                            {
                                instanceFolder = folder;
                                instanceId = folder.getFileName();
                                return true;
                            }
                        }
                        return false; },
                                timeoutMs);
}

juce::var BridgeClient::request (const juce::String& operation, const juce::NamedValueSet& fields, int timeoutMs)
{
    // The id names both the request and the response file, so each call on this client waits for
    // its own answer.
    const auto id = "host-test-" + juce::String (++requestCounter);
    const auto now = juce::Time::currentTimeMillis();

    auto* body = new juce::DynamicObject();
    body->setProperty ("format", "trovik-mcp-request");
    body->setProperty ("version", 1);
    body->setProperty ("requestId", id);
    body->setProperty ("instanceId", instanceId);
    body->setProperty ("operation", operation);
    // With now at 100000, the request is valid from 99000 to 160000, well beyond the default
    // 10-second wait.
    body->setProperty ("createdAtMs", now - 1000);
    body->setProperty ("expiresAtMs", now + 60000);
    // Set after the envelope, so a field with an envelope name replaces that value.
    for (const auto& field : fields)
        body->setProperty (field.name, field.value);

    // Written aside and renamed, so the bridge never reads half a request.
    const auto requests = instanceFolder.getChildFile ("requests");
    const auto partial = requests.getChildFile (id + ".partial");
    if (!partial.replaceWithText (juce::JSON::toString (juce::var (body))) || !partial.moveFileTo (requests.getChildFile (id + ".json")))
        return {};

    const auto response = instanceFolder.getChildFile ("responses").getChildFile (id + ".json");
    // The file existing is not enough: polling goes on until its text parses as a JSON object, so
    // a half-written response is not taken.
    if (!runMessageLoopUntil ([&]
                              { return response.existsAsFile() && juce::JSON::parse (response.loadFileAsString()).isObject(); },
                              timeoutMs))
        return {};
    return juce::JSON::parse (response.loadFileAsString());
}

juce::Result BridgeClient::setProject (const juce::var& project, int timeoutMs)
{
    // The revision read here goes back as expectedRevision. Each request has its own timeout, so
    // the whole call can wait twice timeoutMs.
    const auto current = request ("get_json", {}, timeoutMs);
    // A request that failed or timed out returns a void var, whose "ok" reads as false, so it ends
    // here too.
    if (!(bool)current["ok"])
        return juce::Result::fail ("get_json failed: " + juce::JSON::toString (current, true));

    juce::NamedValueSet fields;
    fields.set ("project", project);
    fields.set ("expectedRevision", current["revision"]);
    // The counter still holds the get_json number: on a new client that is 1, giving
    // host-test-change-1, and set_json then goes out as host-test-2.
    fields.set ("changeId", "host-test-change-" + juce::String (requestCounter));
    const auto applied = request ("set_json", fields, timeoutMs);
    if (!(bool)applied["ok"])
        return juce::Result::fail ("set_json failed: " + juce::JSON::toString (applied, true));
    return juce::Result::ok();
}
} // namespace vexla::test
