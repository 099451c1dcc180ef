/*
 * Checks the kit overlay from outside: which controls each mode shows, which keys it takes, and
 * which hooks it calls when a draft is left, hidden or destroyed. Mode 0 edits a draft and mode 1
 * browses the kits. CountingOverlay supplies hooks that only count, and KitOverlayTestAccess
 * reaches the overlay's inner state, so a test can set up a pending capture or a held key without
 * playing anything. The last tests read colours from a rendered snapshot and from the row table.
 */
#include "profile_editor/KitOverlayTestAccess.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

#include <map>

using Access = KitOverlayTestAccess;
namespace role = trovik::theme::role;

namespace
{
/** An overlay whose hooks count their calls. */
struct CountingOverlay
{
    // An entry appears when a hook first runs, so comparing the whole map also catches a hook that
    // should not have run. Reading a missing name with [] adds it with a count of 0.
    std::map<juce::String, int> calls;
    std::vector<std::uint64_t> cancelledTokens;
    // Declared last and so destroyed first. The overlay calls its hooks while being destroyed, and
    // they write to the two members above.
    std::unique_ptr<DeviceProfileOverlay> overlay;

    // The hooks capture this, so the object has to stay at the same address for as long as the
    // overlay lives.
    CountingOverlay()
    {
        DeviceProfileOverlay::Callbacks callbacks;
        callbacks.listProfiles = []
        { return std::vector<DeviceProfiles::DeviceProfile>(); };
        callbacks.activeProfileId = []
        { return juce::String ("gm_standard"); };
        callbacks.releaseHeldAudition = [this]
        { ++calls["release"]; };
        callbacks.cancelNoteCaptureToken = [this] (std::uint64_t token)
        {
            ++calls["cancel"];
            cancelledTokens.push_back (token);
        };
        callbacks.clearRowPreviews = [this]
        { ++calls["clear"]; };
        callbacks.stopAuditions = [this]
        { ++calls["stop"]; };
        overlay = std::make_unique<DeviceProfileOverlay> (std::move (callbacks));
        overlay->setBounds (0, 0, 960, 518);
    }
};

juce::KeyPress key (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
} // namespace

TEST (DeviceProfileOverlay, IsBuiltHiddenAndEditing)
{
    CountingOverlay o;
    EXPECT_FALSE (o.overlay->isVisible());
    EXPECT_EQ (Access::mode (*o.overlay), 0);
    EXPECT_EQ (Access::closeButton (*o.overlay).getButtonText(), "Cancel");
    EXPECT_FALSE (Access::browser (*o.overlay).isVisible());
    // isVisible reports a component's own flag, so it can be true here although the overlay around
    // it is hidden.
    EXPECT_TRUE (Access::soundViewport (*o.overlay).isVisible());
    EXPECT_EQ (Access::tooltipWindow (*o.overlay).getComponentID(), "kit-tooltips");
    EXPECT_EQ (Access::undoButton (*o.overlay).getComponentID(), "profile-undo");
    EXPECT_EQ (Access::undoButton (*o.overlay).getTitle(), "Undo");
}

TEST (DeviceProfileOverlay, ModesSwitchControlsAndTexts)
{
    CountingOverlay o;
    auto& overlay = *o.overlay;
    overlay.setMode (1);
    EXPECT_EQ (Access::closeButton (overlay).getButtonText(), "Close");
    EXPECT_EQ (Access::closeButton (overlay).getTooltip(), "Close MIDI Kits");
    EXPECT_TRUE (Access::browser (overlay).isVisible());
    EXPECT_TRUE (Access::newKitButton (overlay).isVisible());
    EXPECT_FALSE (Access::undoButton (overlay).isVisible());
    EXPECT_FALSE (Access::nameEditor (overlay).isVisible());
    EXPECT_EQ (o.calls["stop"], 1) << "leaving the draft stops auditions";

    overlay.setMode (1);
    EXPECT_EQ (o.calls["stop"], 1) << "the same mode again runs no housekeeping";

    overlay.setMode (0);
    EXPECT_EQ (Access::closeButton (overlay).getTooltip(), "Return to MIDI Kits without saving changes");
    EXPECT_FALSE (Access::browser (overlay).isVisible());
    EXPECT_TRUE (Access::octaveUpButton (overlay).isVisible());
}

TEST (DeviceProfileOverlay, KeysUsedOnlyWhileEditing)
{
    CountingOverlay o;
    auto& overlay = *o.overlay;
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        const char* what;
        int mode;
        juce::KeyPress press;
        bool used;
    };
    // Each case sets its mode again, so the rows do not depend on each other. Undo and redo are
    // taken only with exactly their modifiers, and Escape is left for others to handle while there
    // is nothing to cancel.
    for (const auto& c : {Case{"Ctrl+Z while browsing", 1, key ('z', ctrl), false},
                          Case{"Ctrl+Z", 0, key ('z', ctrl), true},
                          Case{"Ctrl+Shift+Z", 0, key ('Z', ctrl | shift), true},
                          Case{"Ctrl+Alt+Z", 0, key ('z', ctrl | alt), false},
                          Case{"Shift+Escape", 0, key (juce::KeyPress::escapeKey, shift), false},
                          Case{"Ctrl+Escape", 0, key (juce::KeyPress::escapeKey, ctrl), false},
                          Case{"Escape with nothing pending", 0, key (juce::KeyPress::escapeKey, 0), false},
                          Case{"plain Z", 0, key ('z', 0), false}})
    {
        overlay.setMode (c.mode);
        EXPECT_EQ (overlay.keyPressed (c.press), c.used) << c.what;
    }

    // A row and a token together make a capture pending, and now the same plain Escape is used. It
    // cancels exactly that token and sets the row back to -1.
    Access::recordingRow (overlay) = 2;
    Access::captureToken (overlay) = 9;
    EXPECT_TRUE (overlay.keyPressed (key (juce::KeyPress::escapeKey, 0)));
    EXPECT_EQ (o.cancelledTokens, std::vector<std::uint64_t> ({9}));
    EXPECT_EQ (Access::recordingRow (overlay), -1);
    EXPECT_EQ (Access::statusLabel (overlay).getText(), "Adding a sound cancelled. Your sounds are unchanged.");

    // A text field would normally handle this key itself, so the draft's undo has to work while
    // the name has the focus.
    EXPECT_TRUE (Access::nameEditor (overlay).keyPressed (key ('z', ctrl))) << "the name field asks the overlay";
}

TEST (DeviceProfileOverlay, HidingEndsEverythingThatSoundsOrWaitsOnce)
{
    CountingOverlay o;
    auto& overlay = *o.overlay;
    overlay.setVisible (true);
    // Drops whatever was counted while the overlay was built and shown, so the map below holds the
    // effects of hiding alone.
    o.calls.clear();

    Access::keyboard (overlay).heldNote = 60;
    Access::recordingRow (overlay) = 1;
    Access::captureToken (overlay) = 5;
    Access::rowPreviewActive (overlay)[3] = true;
    overlay.setVisible (false);

    // Each of the four hooks has to run exactly once, even though a held key, a capture and a row
    // preview all end together.
    EXPECT_EQ (o.calls, (std::map<juce::String, int>{{"release", 1}, {"cancel", 1}, {"clear", 1}, {"stop", 1}}));
    EXPECT_EQ (Access::keyboard (overlay).heldNote, -1);
    EXPECT_FALSE (Access::rowPreviewActive (overlay)[3]);
    EXPECT_EQ (Access::captureToken (overlay), 0u);
}

TEST (DeviceProfileOverlay, DestructionCancelsThePendingCaptureAndStops)
{
    CountingOverlay o;
    // Row 0 is a valid row, so this capture counts as pending; only a negative row means none.
    Access::recordingRow (*o.overlay) = 0;
    Access::captureToken (*o.overlay) = 12;
    o.calls.clear();
    // Only the overlay goes. The counters belong to the surrounding object and can still be read
    // afterwards.
    o.overlay.reset();
    EXPECT_EQ (o.cancelledTokens, std::vector<std::uint64_t> ({12}));
    EXPECT_EQ (o.calls["stop"], 1);
    EXPECT_EQ (o.calls["clear"], 1);
}

TEST (DeviceProfileOverlay, SnapshotShowsTheCardHeaderAndSelectedRow)
{
    CountingOverlay o;
    auto& overlay = *o.overlay;
    Access::selectedRow (overlay) = 1;
    // The selected row was written directly, without the overlay noticing, so the layout is run
    // again before the picture is taken. At scale 1 a pixel in the image has the same coordinates
    // as in the component.
    overlay.resized();
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);

    const auto mantle = trovik::theme::roleColour (role::mantle);
    const auto base = trovik::theme::roleColour (role::base);
    EXPECT_EQ (image.getPixelAt (400, 30).getARGB(), mantle.getARGB()) << "header band";
    EXPECT_EQ (image.getPixelAt (90, 115).getARGB(), base.getARGB()) << "card base";
    const auto keys = Access::keyboard (overlay).getBounds();
    // The right and bottom edges of a JUCE rectangle lie just outside it, so 1 is subtracted to
    // reach the last pixel inside.
    for (const auto corner : {keys.getTopLeft(), keys.getBottomLeft() - juce::Point<int> (0, 1), keys.getBottomRight() - juce::Point<int> (1, 1)})
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getARGB(), base.getARGB()) << "the card shows through the keyboard's rounded corner " << corner.toString();

    const auto selected = Access::rowBounds (overlay, 1);
    // The selected row is its accent colour at alpha 0x21, which is 33 of 255 or about 13%, laid
    // over the header colour. Blending may round differently when painted, so each channel may be
    // off by 2.
    const auto tint = mantle.overlaidWith (Access::rowAccentColour (overlay, 1).withAlpha ((juce::uint8)0x21));
    const auto inSelected = image.getPixelAt (selected.getRight() - 3, selected.getCentreY());
    EXPECT_NEAR (inSelected.getRed(), tint.getRed(), 2);
    EXPECT_NEAR (inSelected.getGreen(), tint.getGreen(), 2);
    EXPECT_NEAR (inSelected.getBlue(), tint.getBlue(), 2);
    const auto other = Access::rowBounds (overlay, 0);
    // A row that is not selected has no tint, so its colour has to match exactly.
    EXPECT_EQ (image.getPixelAt (other.getRight() - 3, other.getCentreY()).getARGB(), mantle.getARGB());
}

TEST (DeviceProfileOverlay, RowColoursFollowTheRowTableAndClamp)
{
    CountingOverlay o;
    auto& overlay = *o.overlay;
    // Rows 2 and 3 belong to one group and share a colour. Rows run from 0 to 5, and an index
    // outside takes the nearest end: 7 gives row 5 and -1 gives row 0.
    EXPECT_EQ (Access::rowAccentColour (overlay, 2), Access::rowAccentColour (overlay, 3));
    EXPECT_EQ (Access::rowAccentColour (overlay, 7), Access::rowAccentColour (overlay, 5));
    EXPECT_EQ (Access::rowAccentColour (overlay, -1), Access::rowAccentColour (overlay, 0));
}
