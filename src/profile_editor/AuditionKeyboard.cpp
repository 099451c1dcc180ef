/*
 * Turns mouse events on a piano keyboard into note-down, note-up and hover callbacks, and paints
 * group, selection and host marks over the framework's keys. A press or a drag onto a key sets
 * heldNote, and releaseHeldNote clears it and reports the end, whether the button goes up, the
 * pointer leaves or focus is lost. Painting and tooltips read the public mask, host and note
 * fields, which this code doesn't fill in itself.
 */
#include "profile_editor/AuditionKeyboard.h"

#include "profile_editor/RowAccentColour.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace KitEditorWidgets
{
namespace
{
// Bounds the loops that read rowMask and index groupNames, so it must not exceed the six names
// held there.
constexpr int groupBits = 6;

bool isBlackKey (int note)
{
    return juce::MidiMessage::isMidiNoteBlack (note);
}

juce::Colour accentColour()
{
    return juce::Colour (trovik::theme::getState().accentColour);
}

// Keeps the position and raises a negative size to 0: a 3 pixel wide key less a 4 pixel margin
// gives width 0, not -1.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return {x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f)};
}
} // namespace

AuditionKeyboard::AuditionKeyboard (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::KeyboardComponentBase::horizontalKeyboard)
{
}

AuditionKeyboard::~AuditionKeyboard() = default;

void AuditionKeyboard::applyThemeColours()
{
    namespace role = trovik::theme::role;
    using trovik::theme::roleColour;
    const bool dark = trovik::theme::getState().palette.isDark;
    // A changed colour makes the framework call colourChanged, which turns opacity off again.
    setColour (whiteNoteColourId, roleColour (dark ? role::text : role::base));
    setColour (blackNoteColourId, roleColour (dark ? role::surface0 : role::text));
    setColour (keySeparatorLineColourId, roleColour (role::surface2));
    // Alpha 0x33 is 20 % and 0x66 is 40 %, so the key stays visible under both overlays and a
    // press looks stronger than a hover.
    setColour (mouseOverKeyOverlayColourId, accentColour().withAlpha ((juce::uint8)0x33));
    setColour (keyDownOverlayColourId, accentColour().withAlpha ((juce::uint8)0x66));
}

void AuditionKeyboard::releaseHeldNote()
{
    if (heldNote < 0)
        return;
    // Cleared before the callback, so a nested call from onNoteUp returns at once and one held
    // note is reported as ended once.
    heldNote = -1;
    releasePressedKeys();
    if (onNoteUp)
        onNoteUp();
}

// The qualified call skips this class's focusLost override, so it can't run back into
// releaseHeldNote, and heldNote stays as it is.
void AuditionKeyboard::releasePressedKeys()
{
    // The framework's reset of the keys in use is private; its focusLost is the way in.
    juce::MidiKeyboardComponent::focusLost (focusChangedDirectly);
}

int AuditionKeyboard::noteAtPoint (juce::Point<float> position) const
{
    // Right and bottom edges are excluded, so a point on the border of two neighbouring white keys
    // belongs to the right one alone.
    const auto inside = [position] (juce::Rectangle<float> r)
    { return position.x >= r.getX() && position.x < r.getRight() && position.y >= r.getY() && position.y < r.getBottom(); };

    // A black key lies over parts of its white neighbours, so a point there is inside two
    // rectangles; the black pass must come first to win.
    for (const bool black : {true, false})
        for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
            if (isBlackKey (note) == black && inside (getRectangleForKey (note)))
                return note;
    return -1;
}

void AuditionKeyboard::reportHover (const juce::MouseEvent& event)
{
    if (!onHoverNote)
        return;
    const auto at = event.getEventRelativeTo (this).position;
    // A drag can deliver points beyond the component's edges; these report -1.
    const bool inside = at.x >= 0.0f && at.x < (float)getWidth() && at.y >= 0.0f && at.y < (float)getHeight();
    onHoverNote (inside ? noteAtPoint (at) : -1);
}

void AuditionKeyboard::mouseMove (const juce::MouseEvent& event)
{
    reportHover (event);
    // A move with the left button up ends a note still held, so a key can't stay stuck if its
    // mouseUp never arrived.
    if (!event.mods.isLeftButtonDown())
        releaseHeldNote();
    juce::MidiKeyboardComponent::mouseMove (event);
}

void AuditionKeyboard::mouseEnter (const juce::MouseEvent& event)
{
    reportHover (event);
    juce::MidiKeyboardComponent::mouseEnter (event);
    // Entering with the button already down counts as a drag, so the key under the pointer starts
    // through mouseDraggedToKey.
    if (event.mods.isLeftButtonDown())
        mouseDrag (event);
}

void AuditionKeyboard::mouseExit (const juce::MouseEvent& event)
{
    juce::MidiKeyboardComponent::mouseExit (event);
    releaseHeldNote();
    if (onHoverNote)
        onHoverNote (-1);
}

void AuditionKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    reportHover (event);
    // A drag to a point off the keys, or without the left button, ends the note here; the
    // framework's mouseDrag does not call back for such a point, and the last key would stay held.
    if (event.mods.isLeftButtonDown() && getNoteAndVelocityAtPosition (event.getEventRelativeTo (this).position).note >= 0)
        juce::MidiKeyboardComponent::mouseDrag (event);
    else
        releaseHeldNote();
}

void AuditionKeyboard::mouseUp (const juce::MouseEvent& event)
{
    juce::MidiKeyboardComponent::mouseUp (event);
    releaseHeldNote();
    // Reported last from the final position, so a button released outside the keyboard leaves the
    // hover at -1.
    reportHover (event);
}

void AuditionKeyboard::focusLost (FocusChangeType cause)
{
    juce::MidiKeyboardComponent::focusLost (cause);
    releaseHeldNote();
}

bool AuditionKeyboard::mouseDownOnKey (int note, const juce::MouseEvent& event)
{
    // Returning false keeps the framework from pressing the key in its own state, so a refused
    // press neither shows nor sounds.
    if (!event.mods.isLeftButtonDown() || !onNoteDown || note > 127)
        return false;
    if (onHoverNote)
        onHoverNote (note);
    heldNote = note;
    onNoteDown (note);
    return true;
}

bool AuditionKeyboard::mouseDraggedToKey (int note, const juce::MouseEvent& event)
{
    // A refused drag must also end the note from the previous key, which mouseDownOnKey needn't
    // do.
    if (!event.mods.isLeftButtonDown() || !onNoteDown || note > 127)
    {
        releaseHeldNote();
        if (onHoverNote)
            onHoverNote (-1);
        return false;
    }
    if (onHoverNote)
        onHoverNote (note);
    // Drag events repeat on the same key, so only a change of note is reported. Pressing 60,
    // moving within it and then onto 62 calls onNoteDown with 60 and 62 and, on release, onNoteUp
    // once: a new note-down replaces the one before without a note-up between.
    if (note != heldNote)
    {
        heldNote = note;
        onNoteDown (note);
    }
    return true;
}

void AuditionKeyboard::paint (juce::Graphics& g)
{
    const auto w = (float)juce::jmax (getWidth(), 0);
    const auto h = (float)juce::jmax (getHeight(), 0);
    {
        // The scope ends the rounded clip before the border is drawn, which would otherwise be cut
        // along its curve.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
        g.reduceClipRegion (clip);
        juce::MidiKeyboardComponent::paint (g);
    }
    g.setColour (trovik::theme::roleColour (trovik::theme::role::surface2));
    // The half-pixel inset keeps the one pixel line wholly inside the bounds.
    g.drawRoundedRectangle (nonNegative (0.5f, 0.5f, w - 1.0f, h - 1.0f), 5.0f, 1.0f);
}

void AuditionKeyboard::colourChanged()
{
    juce::MidiKeyboardComponent::colourChanged();
    // The framework turns opaque with opaque white keys, but the rounded corners stay unpainted:
    // the card behind must be drawn there.
    setOpaque (false);
}

void AuditionKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour)
{
    // The transparent text colour hides the framework's own label; decorateKey draws the visible
    // number for white and black keys alike.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, juce::Colours::transparentBlack);
    decorateKey (note, g, area, false);
}

void AuditionKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    decorateKey (note, g, area, true);
}

void AuditionKeyboard::decorateKey (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isBlack)
{
    // The flag arrays have 128 entries, so this check must precede any indexing by note.
    if (note < 0 || note > 127)
        return;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool highlighted = note == highlightedNote;
    const bool selected = note == selectedNote;
    const auto whiteKeyColour = findColour (whiteNoteColourId);

    // One colour per set bit, lowest first: a mask of 5 has bits 0 and 2 and gives two colours,
    // which share the key's width equally.
    juce::Array<juce::Colour> groups;
    const float opacity = highlighted ? 1.0f : (isBlack ? 0.18f : 0.14f);
    for (int bit = 0; bit < groupBits; ++bit)
        if ((rowMask[(size_t)note] >> bit) & 1)
            groups.add (RowAccentColour::forRow (bit).withAlpha ((juce::uint8)juce::roundToInt (opacity * 255.0f)));

    if (!groups.isEmpty())
    {
        const auto k = (float)groups.size();
        // A key 21 wide with two groups gets two marks of 10, starting at 0.5 and 10.5. The check
        // above keeps k at 1 or more.
        const float markWidth = juce::jmax ((w - 1.0f) / k, 0.0f);
        // On a key 60 high the marks are 43 high, or 59 when highlighted.
        const float markHeight = juce::jmax (h - 1.0f - (highlighted ? 0.0f : 16.0f), 0.0f);
        for (int i = 0; i < groups.size(); ++i)
        {
            g.setColour (groups[i]);
            g.fillRect (nonNegative (x + 0.5f + (float)i * markWidth, y + 0.5f, markWidth, markHeight));
        }

        const float stripeHeight = juce::jmin (h, selected ? 8.0f : 5.0f);
        const auto stripe = nonNegative (x + 2.0f, y + h - stripeHeight, w - 4.0f, stripeHeight);
        {
            // Clipping to the whole stripe rounds its outer corners while the borders between the
            // segments stay straight.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (stripe, 2.0f);
            g.reduceClipRegion (clip);
            const float segment = stripe.getWidth() / k;
            for (int i = 0; i < groups.size(); ++i)
            {
                g.setColour (groups[i]);
                g.fillRect (nonNegative (stripe.getX() + (float)i * segment, stripe.getY(), segment, stripe.getHeight()));
            }
        }
        // Frames the stripe, so a selected note without any group gets no frame.
        if (selected)
        {
            g.setColour (trovik::theme::readableTextOn (whiteKeyColour, 4.5f));
            g.drawRoundedRectangle (nonNegative (x + 2.5f, stripe.getY() + 0.5f, stripe.getWidth() - 1.0f, stripe.getHeight() - 1.0f), 1.5f, 1.0f);
        }
    }

    // Drawn after the group marks, so the accent bar and frame cover them where they overlap.
    if (hostActive[(size_t)note] != 0)
    {
        g.setColour (accentColour());
        g.fillRoundedRectangle (nonNegative (x + 1.5f, y + 1.0f, w - 3.0f, 14.0f), 2.0f);
        g.drawRoundedRectangle (nonNegative (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f), 2.0f, 2.0f);
    }

    if (highlighted)
    {
        // On a key 60 high the number's band runs from 36 to 51, which ends just above the 8 pixel
        // stripe of a selected note.
        const float d = juce::jmax (h - 9.0f, 0.0f);
        const float bandHeight = juce::jmin (d, 15.0f);
        // The marks of a highlighted key are opaque, so on a black key with groups its own colour
        // no longer lies behind the number.
        const auto reference = isBlack && groups.isEmpty() ? findColour (blackNoteColourId) : whiteKeyColour;
        g.setColour (trovik::theme::readableTextOn (reference, 4.5f));
        g.setFont (juce::Font (juce::jmin (0.55f * w, 12.0f), juce::Font::bold));
        g.drawText (juce::String (note), nonNegative (x, y + d - bandHeight, w, bandHeight), juce::Justification::centred, false);
    }
}

juce::String AuditionKeyboard::getWhiteNoteText (int note)
{
    return note == highlightedNote ? juce::String (note) : juce::String();
}

juce::String AuditionKeyboard::getTooltip()
{
    const auto at = getMouseXYRelative().toFloat();
    // Off the keys the note is -1, which gives an empty tooltip.
    return tooltipForNote (getNoteAndVelocityAtPosition (at).note);
}

juce::String AuditionKeyboard::tooltipForNote (int note) const
{
    if (note < 0 || note >= 128)
        return {};

    juce::StringArray names;
    for (int bit = 0; bit < groupBits; ++bit)
        if ((rowMask[(size_t)note] >> bit) & 1)
            names.add (groupNames[(size_t)bit]);

    // Note 36 with mask 5 and the host flag set reads "MIDI 36 (host input): " followed by names 0
    // and 2 with a comma between.
    return "MIDI " + juce::String (note) + (hostActive[(size_t)note] != 0 ? " (host input)" : "") + ": " + (names.isEmpty() ? juce::String ("Unassigned") : names.joinIntoString (", "));
}
} // namespace KitEditorWidgets
