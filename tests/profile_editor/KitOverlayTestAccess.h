/*
 * Lets tests read, change and drive a DeviceProfileOverlay through static functions that keep no
 * state of their own. Accessors that return a reference hand out the live member, so a write
 * through one takes effect at once without running the overlay's handlers, and the reference is
 * good only while the overlay exists. Accessors that return by value give a snapshot. The action
 * functions forward to the overlay's own methods, so its real logic runs.
 */
#pragma once

#include "profile_editor/DeviceProfileOverlay.h"

/** Reaches the kit overlay's private members from tests. */
struct KitOverlayTestAccess
{
    using Overlay = DeviceProfileOverlay;

    /* The saving tests expect 0 while a kit is being edited and 1 while the kit list shows. */
    static int& mode (Overlay& o) { return o.mode; }
    static int& selectedRow (Overlay& o) { return o.selectedRow; }
    static int& recordingRow (Overlay& o) { return o.recordingRow; }
    static std::uint64_t& captureToken (Overlay& o) { return o.captureToken; }
    static std::array<bool, 6>& rowPreviewActive (Overlay& o) { return o.rowPreviewActive; }
    static Overlay::AuditionKeyboard& keyboard (Overlay& o) { return o.auditionKeyboard; }
    /* Check isVisible as well as the text: the harness's status() counts a hidden label as no
       status. */
    static juce::Label& statusLabel (Overlay& o) { return o.statusLabel; }
    /* k is not range checked here, and the cast turns a negative row into a huge index. */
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
    /* The same member as browser() returns, but with its own type, which calls such as
       getSelectedKitId need. */
    static DeviceProfileBrowser& kitBrowser (Overlay& o) { return o.browser; }
    /** Opens the kit list's menu on the kit selected there. */
    static void showKitMenu (Overlay& o) { o.showKitContextMenu (o.browser.getSelectedKitId(), o.getScreenBounds().withSize (1, 1)); }
    static DeviceProfiles::DeviceProfile& draft (Overlay& o) { return o.draft; }
    static DeviceProfiles::DeviceProfile& loadedProfile (Overlay& o) { return o.loadedProfile; }
    /* May be empty, so test it before dereferencing. */
    static std::optional<DeviceProfiles::DeviceProfile>& selectedProfile (Overlay& o) { return o.selectedProfile; }
    static Overlay::RowControls& row (Overlay& o, int k) { return o.rows[(size_t)k]; }
    static bool& isNewKit (Overlay& o) { return o.isNewKit; }
    static int& recordingSoundIndex (Overlay& o) { return o.recordingSoundIndex; }
    static bool statusIsError (Overlay& o) { return o.statusIsError; }
    static juce::TextButton& loadButton (Overlay& o) { return o.loadButton; }
    static juce::TextButton& editButton (Overlay& o) { return o.editButton; }
    static juce::TextButton& deleteButton (Overlay& o) { return o.deleteButton; }
    static juce::Label& recordProgressLabel (Overlay& o) { return o.recordProgressLabel; }
    static juce::Label& channelLabel (Overlay& o) { return o.channelLabel; }
    static juce::Label& variantsLabel (Overlay& o) { return o.variantsLabel; }
    static juce::Label& addPromptLabel (Overlay& o) { return o.addPromptLabel; }
    static void selectKit (Overlay& o, const juce::String& id) { o.selectKit (id); }
    static void loadOrEditSelectedKit (Overlay& o, bool edit) { o.loadOrEditSelectedKit (edit); }
    static void closeOrCancel (Overlay& o) { o.closeOrCancel(); }
    static void loadProfileIntoDraft (Overlay& o, const DeviceProfiles::DeviceProfile& kit) { o.loadProfileIntoDraft (kit); }
    /* Hands over a menu result directly, so a choice can be tested without a menu on screen. */
    static void kitMenuChosen (Overlay& o, const juce::String& id, int result) { o.kitMenuChosen (id, result); }
    static void setStartupFavorite (Overlay& o, const juce::String& id) { o.setStartupFavorite (id); }
    /* Call this after setting a control with dontSendNotification, since no change callback has
       told the overlay about the new value. */
    static void refreshControls (Overlay& o) { o.refreshControls(); }
    static juce::Colour rowBackdropColour (Overlay& o, juce::Colour c) { return o.rowBackdropColour (c); }
    static std::array<int, 6>& rowPreviewNote (Overlay& o) { return o.rowPreviewNote; }
    static std::array<int, 6>& rowPreviewChannel (Overlay& o) { return o.rowPreviewChannel; }
    /* Cast to int so that it compares with the signed historyIndex without mixing signedness. */
    static int historySize (Overlay& o) { return (int)o.history.size(); }
    static int historyIndex (Overlay& o) { return o.historyIndex; }
    static void save (Overlay& o) { o.save(); }
    static void newKit (Overlay& o) { o.newKit(); }
    static void deleteSelectedProfile (Overlay& o) { o.deleteSelectedProfile(); }
    /* A direction of -1 steps back to the state before the last edit. */
    static void stepKitHistory (Overlay& o, int direction) { o.stepKitHistory (direction); }
    static void chooseKit (Overlay& o, const juce::String& id, bool edit) { o.chooseKit (id, edit); }
    /* Unlike a write through selectedRow(), this runs the overlay's own row selection code. */
    static void selectRow (Overlay& o, int k) { o.selectInstrumentRow (k); }
};
