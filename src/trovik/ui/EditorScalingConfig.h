#pragma once

namespace trovik
{
/** How an editor window zooms: its content size at zoom 1.0, the zoom range and default, and
    whether the resize corner changes the content size (keeping the zoom) or the zoom (keeping the
    aspect ratio). */
struct EditorScalingConfig
{
    int logicalWidth = 0;
    int logicalHeight = 0;
    double minimumScale = 0.5;
    double maximumScale = 2.0;
    double defaultScale = 1.0;
    bool resizableLogicalSize = false;
    int minimumLogicalWidth = 0;
    int minimumLogicalHeight = 0;
    int maximumLogicalWidth = 0;
    int maximumLogicalHeight = 0;
};
} // namespace trovik
