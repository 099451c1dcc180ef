/*
 * Hands the tests references to the JSON overlay's private controls, so they can read bounds,
 * colours and text. It keeps no state of its own.
 */
#pragma once

#include "library/SongJsonOverlay.h"

struct SongJsonOverlayTestAccess
{
    static juce::TextEditor& field (SongJsonOverlay& o) { return o.jsonEditor; }
    static juce::TextButton& applyButton (SongJsonOverlay& o) { return o.applyButton; }
    static juce::TextButton& closeButton (SongJsonOverlay& o) { return o.closeButton; }
    static juce::DrawableButton& pasteButton (SongJsonOverlay& o) { return o.pasteButton; }
    static juce::Label& pasteHint (SongJsonOverlay& o) { return o.pasteHint; }
    static juce::Label& errorLabel (SongJsonOverlay& o) { return o.errorLabel; }
};
