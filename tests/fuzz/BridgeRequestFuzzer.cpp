// A request file in a processor's bridge folder: read, checked and carried out as the bridge's
// timer would. "@INSTANCE@" in the input stands for the instance's id and "@REQUEST@" for a
// request id new with each input (the bridge answers a repeated id from its cache), which also
// names the file, so seeds reach past those checks. One processor serves the whole run (building
// one per input would allow a few inputs a second); requests that change the project change it
// for later inputs too, as in a session.

#include "fuzz/support/FuzzEnvironment.h"
#include "processor/VexlaAudioProcessor.h"

#include <string>

namespace
{
void replaceAll (std::string& text, const std::string& token, const std::string& replacement)
{
    for (auto at = text.find (token); at != std::string::npos; at = text.find (token, at + replacement.size()))
        text.replace (at, token.size(), replacement);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The clock the seeds' request times are written for.
    constexpr juce::int64 bridgeClockMs = 1000000000000;

    static VexlaAudioProcessor processor;
    auto& bridge = *processor.mcpBridge;
    bridge.setClock ([]
                     { return bridgeClockMs; });

    static int requestCount = 0;
    const auto requestId = "r" + std::to_string (++requestCount);

    std::string bytes (reinterpret_cast<const char*> (data), size);
    replaceAll (bytes, "@INSTANCE@", bridge.getInstanceId().toStdString());
    replaceAll (bytes, "@REQUEST@", requestId);

    const auto request = bridge.getInstanceFolder().getChildFile ("requests").getChildFile (requestId + ".json");
    vexla::fuzz::writeBytes (request, reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    bridge.pollRequests();
    bridge.getInstanceFolder().getChildFile ("responses").deleteRecursively();
    return 0;
}
