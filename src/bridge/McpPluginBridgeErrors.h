#pragma once

#include "bridge/McpPluginBridge.h"

/** Error answers that more than one of the bridge's operations give. */
namespace trovik::mcp_errors
{
inline constexpr McpPluginBridge::ErrorText transactionBusy{"TRANSACTION_BUSY", "Another MCP transaction is active"};
inline constexpr McpPluginBridge::ErrorText duplicateChange{"DUPLICATE_CHANGE", "changeId has already been used"};
inline constexpr McpPluginBridge::ErrorText revisionConflict{"REVISION_CONFLICT", "Project revision has changed"};
} // namespace trovik::mcp_errors
