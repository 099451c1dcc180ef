#pragma once

namespace trovik::theme
{
/** Told on the message thread after the current appearance changed. */
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void themeChanged() = 0;
};
} // namespace trovik::theme
