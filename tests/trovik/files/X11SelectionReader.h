#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vexla::test
{
/** Asks the CLIPBOARD owner for one target as another X client would, on a connection of its
    own, running `pump` (the test's message loop) while it waits up to two seconds. The bytes of
    the answer; for "TARGETS" the atom names, one per line. Empty when nobody answered or the
    owner refused. Plain C++ so that Xlib's names stay out of JUCE's. */
std::optional<std::string> readClipboard (const std::string& target, const std::function<void()>& pump);
} // namespace vexla::test
