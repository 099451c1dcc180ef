#pragma once

#include <JuceHeader.h>

#include <array>
#include <cstdint>
#include <functional>

namespace KitEditorWidgets
{
/** The kit editor's on-screen keyboard for auditioning notes, built on the overlay's keyboard
    state. A mouse press holds one key down (heldNote) until it is released; the keys show which
    rows use each note, the selected row's note, the hovered note and the notes arriving from the
    host. */
class AuditionKeyboard : public juce::MidiKeyboardComponent,
                         public juce::TooltipClient
{
public:
    /** One byte per MIDI note. */
    using NoteFlags = std::array<std::uint8_t, 128>;

    explicit AuditionKeyboard (juce::MidiKeyboardState& state);
    ~AuditionKeyboard() override;

    /** A key was pressed, or the pointer was dragged onto another key, with its note. */
    std::function<void (int note)> onNoteDown;
    /** The note under the pointer, or -1. */
    std::function<void (int note)> onHoverNote;
    /** The held key was released. */
    std::function<void()> onNoteUp;

    /** Per note, the groups that use it: bit 0 kick, 1 snare, 2 both drum rows, 4 closed hat,
        5 open hat. */
    NoteFlags rowMask{};
    /** Per note, 1 while it counts as arriving from the host. */
    NoteFlags hostActive{};
    /** The display name of each group bit 0..5. */
    std::array<juce::String, 6> groupNames;
    int selectedNote = -1;
    int highlightedNote = -1;
    int heldNote = -1;

    /** Ends the held note, if any: releases the keys the framework holds and calls onNoteUp. */
    void releaseHeldNote();
    /** Releases every key the framework shows pressed, without telling anyone. */
    void releasePressedKeys();
    /** The note whose drawn key contains the point (black keys first), or -1. */
    int noteAtPoint (juce::Point<float> position) const;
    /** The tooltip of a key: its note, whether the host plays it and the groups that use it. */
    juce::String tooltipForNote (int note) const;
    /** Key colours from the current theme. */
    void applyThemeColours();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void focusLost (FocusChangeType) override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour) override;
    bool mouseDownOnKey (int note, const juce::MouseEvent&) override;
    bool mouseDraggedToKey (int note, const juce::MouseEvent&) override;
    juce::String getWhiteNoteText (int note) override;
    juce::String getTooltip() override;

private:
    void reportHover (const juce::MouseEvent&);
    void decorateKey (int note, juce::Graphics&, juce::Rectangle<float> area, bool isBlack);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuditionKeyboard)
};
} // namespace KitEditorWidgets
