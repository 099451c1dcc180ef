#include "profile_editor/DeviceProfileBrowser.h"

DeviceProfileBrowser::DeviceProfileBrowser() = default;

DeviceProfileBrowser::~DeviceProfileBrowser() = default;
