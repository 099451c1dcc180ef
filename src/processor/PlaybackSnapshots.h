#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** What the audio thread tells the editor about the transport after each block. */
struct TransportSnapshot
{
    bool playing = false;        ///< the block played the song
    double scaledPpq = 0.0;      ///< host beats times the speed factor at the block's start
    double beatsPerSecond = 0.0; ///< scaled tempo / 60
    double blockSeconds = 0.0;   ///< block length in seconds; 0 without a sample rate
    double hostTimeMs = 0.0;     ///< high-resolution millisecond counter when written
};

/** Where the loaded pattern is playing, in host beats. */
struct SectionPlayheadSnapshot
{
    int sectionIndex = -1; ///< section of the loaded pattern; -1 none
    int patternIndex = -1; ///< chain index of the loaded pattern; -1 none
    double offsetInPattern = 0.0;
    double patternLength = 0.0;
    double offsetInSection = 0.0;
    double sectionLength = 0.0;
    double beatsPerSecond = 0.0; ///< host tempo / 60 (unscaled)
    double blockSeconds = 0.0;
    double hostTimeMs = 0.0;
};

/** A value that one writer publishes and other threads read without locks, under a sequence
    counter that is odd while a write is under way. The fields travel as whole 64-bit atomic
    words, so a reader never races a writer; it retries a torn copy a few times and then gives
    up for that read. */
template <typename Value>
class PublishedSnapshot
{
public:
    static_assert (std::is_trivially_copyable_v<Value>, "snapshots are copied as raw words");
    static constexpr int maxReadAttempts = 8;

    PublishedSnapshot() noexcept { storeWords (Value{}, std::memory_order_relaxed); }

    /** The single writer: the audio thread, or prepareToPlay while no block runs. */
    void publish (const Value& value) noexcept
    {
        // Release stores for the words: a reader that sees any word of this write also sees the
        // odd counter that came before it (no fences, which the thread sanitizer cannot follow).
        // One writer: plain stores of the next counts, no read-modify-write.
        const auto count = sequenceCounter.load (std::memory_order_relaxed);
        sequenceCounter.store (count + 1, std::memory_order_relaxed);
        storeWords (value, std::memory_order_release);
        sequenceCounter.store (count + 2, std::memory_order_release);
    }

    /** Publishes the default value: nothing playing, indices -1, numbers 0. */
    void publishReset() noexcept { publish (Value{}); }

    /** A consistent copy, or false when every attempt met a write in progress. */
    bool read (Value& out) const noexcept
    {
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
        {
            const auto before = sequenceCounter.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            Words copy{};
            for (size_t i = 0; i < wordCount; ++i)
                copy[i] = words[i].load (std::memory_order_acquire);

            if (sequenceCounter.load (std::memory_order_relaxed) == before)
            {
                std::memcpy (static_cast<void*> (&out), copy.data(), sizeof (Value));
                return true;
            }
        }
        return false;
    }

    std::atomic<std::uint32_t> sequenceCounter{0};

private:
    static constexpr size_t wordCount = (sizeof (Value) + 7) / 8;
    using Words = std::array<std::uint64_t, wordCount>;

    void storeWords (const Value& value, std::memory_order order) noexcept
    {
        Words copy{};
        std::memcpy (copy.data(), static_cast<const void*> (&value), sizeof (Value));
        for (size_t i = 0; i < wordCount; ++i)
            words[i].store (copy[i], order);
    }

    std::array<std::atomic<std::uint64_t>, wordCount> words{};
};
