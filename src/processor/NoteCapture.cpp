/*
 * Passes one host note from the audio thread to the message thread through a single atomic word.
 * Arming stores a fresh token, the audio thread swaps a note in under that token, and polling
 * takes it out again, so a caller holding an outdated token changes nothing.
 */
#include "processor/NoteCapture.h"

namespace
{
constexpr std::uint64_t stateMask = 0xFF;
constexpr std::uint64_t idle = 0;
constexpr std::uint64_t armed = 1;
constexpr std::uint64_t capturedBase = 2;
// Tokens run from 1; a word that starts at 0 is idle and belongs to no capture.
constexpr std::uint64_t largestToken = (std::uint64_t (1) << 56) - 1;

std::uint64_t tokenOf (std::uint64_t word) noexcept { return word >> 8; }
} // namespace

std::uint64_t beginNoteCapture (std::atomic<std::uint64_t>& word) noexcept
{
    auto current = word.load();
    for (;;)
    {
        const auto previous = tokenOf (current);
        const auto token = previous == largestToken ? 1 : previous + 1;
        if (word.compare_exchange_weak (current, (token << 8) | armed))
            return token;
    }
}

void cancelNoteCaptureToken (std::atomic<std::uint64_t>& word, std::uint64_t token) noexcept
{
    if (token == 0)
        return;

    auto current = word.load();
    // A failed swap reloads current, so the loop ends as soon as a newer token appears.
    while (tokenOf (current) == token)
        if (word.compare_exchange_weak (current, (token << 8) | idle))
            return;
}

std::optional<int> pollCapturedNote (std::atomic<std::uint64_t>& word, std::uint64_t token) noexcept
{
    if (token == 0)
        return std::nullopt;

    auto current = word.load();
    const auto state = current & stateMask;
    if (tokenOf (current) != token || state < capturedBase)
        return std::nullopt;

    if (!word.compare_exchange_strong (current, (token << 8) | idle))
        return std::nullopt;
    // Word 0x53E holds token 5 and state 62, which is note 60.
    return (int)(state - capturedBase);
}

void captureHostNote (std::atomic<std::uint64_t>& word, const juce::MidiBuffer& incoming) noexcept
{
    auto current = word.load();
    if ((current & stateMask) != armed)
        return;

    for (const auto event : incoming)
    {
        // Velocity 0 is skipped because MIDI treats such a note-on as a note-off.
        if (event.numBytes >= 3 && (event.data[0] & 0xF0) == 0x90 && event.data[1] < 128 && event.data[2] >= 1 && event.data[2] <= 127)
        {
            // A capture re-armed or cancelled since the load makes this fail: nothing is taken.
            word.compare_exchange_strong (current, (current & ~stateMask) + event.data[1] + capturedBase);
            return;
        }
    }
}
