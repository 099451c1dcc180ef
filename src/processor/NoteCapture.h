#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <optional>

/** Note capture for the kit editor's note learning: one 64-bit word shared by the message
    thread and the audio thread, changed only by compare-and-swap so neither side overwrites the
    other's transition. Bits 8..63 hold a 56-bit token, bits 0..7 the state: 0 idle, 1 armed,
    2 + note a captured note. A newer capture replaces an older one, whose token then neither
    polls nor cancels. */

/** Message thread: arms a new capture and returns its token (never 0). */
std::uint64_t beginNoteCapture (std::atomic<std::uint64_t>& word) noexcept;

/** Message thread: back to idle when the word still belongs to this token. */
void cancelNoteCaptureToken (std::atomic<std::uint64_t>& word, std::uint64_t token) noexcept;

/** Message thread: the captured note, taken (the word goes idle), when this token has one. */
std::optional<int> pollCapturedNote (std::atomic<std::uint64_t>& word, std::uint64_t token) noexcept;

/** Audio thread: when armed, the first host note-on of the block (velocity 1..127, any channel)
    is captured. Call with the host's input before the block adds events of its own. */
void captureHostNote (std::atomic<std::uint64_t>& word, const juce::MidiBuffer& incoming) noexcept;
