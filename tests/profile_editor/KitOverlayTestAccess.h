#pragma once

#include "profile_editor/DeviceProfileOverlay.h"

/** Reaches the kit overlay's private members from tests. */
struct KitOverlayTestAccess
{
    using Overlay = DeviceProfileOverlay;

    static int& mode (Overlay& o) { return o.mode; }
    static int& selectedRow (Overlay& o) { return o.selectedRow; }
    static int& recordingRow (Overlay& o) { return o.recordingRow; }
    static std::uint64_t& captureToken (Overlay& o) { return o.captureToken; }
    static std::array<bool, 6>& rowPreviewActive (Overlay& o) { return o.rowPreviewActive; }
    static Overlay::AuditionKeyboard& keyboard (Overlay& o) { return o.auditionKeyboard; }
    static juce::Label& statusLabel (Overlay& o) { return o.statusLabel; }
    static juce::Rectangle<int> rowBounds (Overlay& o, int k) { return o.rowBounds[(size_t)k]; }
    static Overlay::IconButton& undoButton (Overlay& o) { return o.undoButton; }
    static Overlay::IconButton& redoButton (Overlay& o) { return o.redoButton; }
    static juce::TextButton& saveButton (Overlay& o) { return o.saveButton; }
    static juce::TextButton& closeButton (Overlay& o) { return o.closeButton; }
    static juce::TextButton& octaveUpButton (Overlay& o) { return o.octaveUpButton; }
    static juce::TextButton& newKitButton (Overlay& o) { return o.newKitButton; }
    static Overlay::KitTooltipWindow& tooltipWindow (Overlay& o) { return o.tooltipWindow; }
    static juce::Component& browser (Overlay& o) { return o.browser; }
    static juce::Component& soundViewport (Overlay& o) { return o.soundViewport; }
    static Overlay::DraftNameEditor& nameEditor (Overlay& o) { return o.nameEditor; }
    static juce::Colour rowAccentColour (Overlay& o, int k) { return o.rowAccentColour (k); }
};
