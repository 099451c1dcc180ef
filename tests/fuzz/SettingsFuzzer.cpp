// settings.json as another program or a damaged disk left it.

#include "fuzz/support/FuzzEnvironment.h"
#include "trovik/ui/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const trovik::SettingsStore store ("TROVIK/Vexla");
    vexla::fuzz::writeBytes (store.getSettingsFile(), data, size);
    store.getSection ("ui");
    store.getProperty ("ui", "scale");
    return 0;
}
