#pragma once

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** One reading of the shared auto-advance file. Only a valid text fills the other fields. */
struct SharedAutoAdvanceState
{
    bool valid = false;
    bool autoAdvance = false;
    bool hasSections = false; ///< the text held a "sections" array
    int section = -1;         ///< the selected section, -1 when the text names none
    juce::int64 changedAtMs = 0;
    juce::String source;
    juce::StringArray sectionNames;
};

/** The shared file's text: empty when the path is empty, nothing or no regular file is there,
    or the file cannot be read or is implausibly large. */
juce::String readSharedText (const juce::File& file);

/** Reads a text of the shared file: valid when it is a JSON object with both "autoAdvance" and
    "changedAtMs". Values of another JSON type are converted as juce::var converts them, except
    that numbers outside the target's range are clamped to it. */
SharedAutoAdvanceState parseSharedAutoAdvanceState (const juce::String& text);

/** The names trimmed at both ends and in lower case, for comparing section lists. */
juce::StringArray normaliseSectionNames (juce::StringArray names);

/** Shares the auto-advance switch and section choices between the user's plug-in instances
    through one small JSON file. Every 250 ms on the message thread it re-reads the file and
    applies a state that is newer than any it has seen, was written by another instance and
    names the same sections; publish() writes this instance's changes. */
class SharedAutoAdvance : public juce::Timer
{
public:
    /** The file that every instance of the user shares. */
    static juce::File sharedFile();

    /** Binds to the file and starts reading it every 250 ms (unless the path is empty). What the
        file holds now is remembered, not applied. */
    explicit SharedAutoAdvance (juce::File fileToShare);
    ~SharedAutoAdvance() override;

    void timerCallback() override;

    /** Writes a new state: the switch, the section choice (-1 for none) and this instance's
        section names. Failures leave the file and this object as they were. */
    void publish (bool autoAdvance, int section);

    /** This instance's section names (optional; without it, states are not matched by names). */
    std::function<juce::StringArray()> getSectionNames;
    /** Applies a shared auto-advance switch (optional). */
    std::function<void (bool autoAdvance)> setAutoAdvance;
    /** Applies a shared section choice (optional). */
    std::function<void (int section, bool autoAdvance)> selectSection;

private:
    juce::File file;
    juce::String sourceId;
    juce::String lastText;
    juce::int64 lastChangedAtMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedAutoAdvance)
};
} // namespace trovik
