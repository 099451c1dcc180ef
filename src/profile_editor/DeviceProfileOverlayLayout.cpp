/*
 * Positions the overlay's controls, paints its card and applies the theme colours. resized()
 * gathers size, mode and label visibility, lets KitOverlayLayout::compute work out the rectangles
 * and hands them to the controls. It also stores the row, name and sound panel bounds that paint()
 * draws from, so those follow the last layout pass and not the current mode. Mode 1 shows the
 * browser and leaves both methods early; otherwise the keyboard, sound cards and row chips follow.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitOverlayLayout.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

// Where the overlay's controls sit, how its card is painted and which theme colours the
// controls get.

namespace
{
// An empty rectangle takes a control out of the layout without touching its visible flag, which
// resized() reads back for the status label.
const juce::Rectangle<int> nothing;
} // namespace

void DeviceProfileOverlay::resized()
{
    KitOverlayLayout::Inputs inputs;
    inputs.width = getWidth();
    inputs.height = getHeight();
    inputs.mode = mode;
    // The visibility of the two labels is an input, so showing or hiding one leaves the bounds
    // stale until resized() runs again.
    inputs.statusVisible = statusLabel.isVisible();
    inputs.addPromptVisible = addPromptLabel.isVisible();
    const auto l = KitOverlayLayout::compute (inputs);

    closeButton.setBounds (l.closeButton);
    titleLabel.setBounds (l.titleLabel);

    // The row, sound and keyboard controls get no new bounds in this mode and keep those of their
    // last pass.
    if (mode == 1)
    {
        saveButton.setBounds (nothing);
        deleteButton.setBounds (l.deleteButton);
        loadButton.setBounds (l.loadButton);
        editButton.setBounds (l.editButton);
        newKitButton.setBounds (l.newKitButton);
        namePanelBounds = {};
        nameEditor.setBounds (nothing);
        statusLabel.setBounds (l.statusLabel);
        browser.setBounds (l.browser);
        return;
    }

    saveButton.setBounds (l.saveButton);
    redoButton.setBounds (l.redoButton);
    undoButton.setBounds (l.undoButton);
    namePanelBounds = l.namePanel;
    nameEditor.setBounds (l.nameEditor);
    statusLabel.setBounds (nothing);

    octaveUpButton.setBounds (l.octaveUpButton);
    octaveDownButton.setBounds (l.octaveDownButton);
    // Hover is dropped when the keyboard moves or changes size, because the key under the pointer
    // may now be a different one. A pass that leaves its bounds alone keeps the hover.
    if (auditionKeyboard.getBounds() != l.auditionKeyboard)
    {
        auditionKeyboard.setBounds (l.auditionKeyboard);
        clearHover();
    }
    // The white keys share the full width: 700 pixels over 50 keys would give 14 pixels a key. The
    // tolerance below ignores float rounding, so an unchanged layout does not set the width again.
    const float keyWidth = (float)l.auditionKeyboard.getWidth() / (float)KitOverlayLayout::keyboardWhiteKeys;
    if (std::abs (auditionKeyboard.getKeyWidth() - keyWidth) > 1.0e-4f)
        auditionKeyboard.setKeyWidth (keyWidth);

    rowPanelBounds = l.rowPanel;
    soundPanelBounds = l.soundPanel;
    addPromptLabel.setBounds (l.addPromptLabel);
    // The label was collapsed above and gets its real place back when there is a message to show.
    if (statusLabel.isVisible())
        statusLabel.setBounds (l.statusLabel);
    recordProgressLabel.setBounds (l.recordProgressLabel);
    rows[(size_t)selectedRow].channelBox.setBounds (l.channelBox);
    channelLabel.setBounds (l.channelLabel);
    variantsLabel.setBounds (l.variantsLabel);
    soundViewport.setBounds (l.soundViewport);
    // The list is sized from the viewport's width, so this follows the viewport's own bounds.
    layOutSoundList (l.soundViewport.getWidth());

    instrumentsLabel.setBounds (l.instrumentsLabel);
    for (int k = 0; k < KitOverlayLayout::rowCount; ++k)
    {
        rowBounds[(size_t)k] = l.rows[(size_t)k];
        rows[(size_t)k].auditionButton.setBounds (l.rowAuditionButtons[(size_t)k]);
        rows[(size_t)k].selectButton.setBounds (l.rowSelectButtons[(size_t)k]);
        // The chips are fitted to the select button's width, so the button must have its new
        // bounds first.
        layOutRowChips (k);
    }
}

// Sizes the scrolled list to one pitch per sound plus the add row, which sits directly below the
// last sound: with three sounds it starts at three pitches. A row with no entry in the draft
// counts as zero sounds and shows the add row at the top.
void DeviceProfileOverlay::layOutSoundList (int viewportWidth)
{
    const auto found = draft.instruments.find (selectedRow);
    const int n = found == draft.instruments.end() ? 0 : (int)found->second.choices.size();
    const int lw = KitOverlayLayout::soundListWidth (viewportWidth);
    soundList.setSize (lw, n * KitOverlayLayout::soundCardPitch + KitOverlayLayout::addSoundRowHeight);
    addSoundRow.setBounds (0, n * KitOverlayLayout::soundCardPitch, lw, KitOverlayLayout::addSoundRowHeight);

    const auto parts = KitOverlayLayout::soundCardParts (lw);
    for (int i = 0; i < (int)soundCards.size(); ++i)
    {
        auto& card = *soundCards[(size_t)i];
        card.setBounds (0, i * KitOverlayLayout::soundCardPitch, lw, KitOverlayLayout::soundCardHeight);
        // The card's controls are children of soundList, not of the card, so the card-relative
        // rectangles are shifted by the card's position.
        const auto origin = card.getPosition();
        card.removeButton.setBounds (parts.removeButton + origin);
        card.recordButton.setBounds (parts.recordButton + origin);
        card.playButton.setBounds (parts.playButton + origin);
        card.defaultButton.setBounds (parts.defaultButton + origin);
        card.noteChip.setBounds (parts.noteChip + origin);
        // The name label and its editor share one rectangle; refreshSoundCards() shows the editor
        // during a rename and the label otherwise.
        card.nameLabel.setBounds (parts.name + origin);
        card.soundNameEditor.setBounds (parts.name + origin);
    }
}

// Hides the row's chips, then shows those that fit the select button and folds the rest into the
// overflow chip. Hiding first means that a note which left the row or no longer fits leaves no
// chip behind.
void DeviceProfileOverlay::layOutRowChips (int k)
{
    auto& row = rows[(size_t)k];
    const auto fitted = KitOverlayLayout::fitRowChips (row.selectButton.getWidth(), row.notes, row.currentNote);
    row.countLabel.setBounds (fitted.countLabel);
    for (auto& chip : row.noteChips)
        if (chip != nullptr)
            chip->setVisible (false);

    for (const auto& [note, bounds] : fitted.shown)
        if (auto* chip = row.chipFor (note))
        {
            // A chip joins its button the first time it is shown. It lets the mouse through, so a
            // click on it reaches the select button below.
            if (chip->getParentComponent() != &row.selectButton)
            {
                chip->setInterceptsMouseClicks (false, false);
                row.selectButton.addChildComponent (chip);
            }
            chip->setBounds (bounds);
            chip->setVisible (true);
        }

    // Hidden notes 40, 41 and 43 give the text "+3" and a description that lists all three. With
    // none hidden the old text stays, as the chip is invisible.
    const int hidden = (int)fitted.hidden.size();
    row.overflowChip.setVisible (hidden > 0);
    if (hidden == 0)
        return;
    row.overflowChip.setText ("+" + juce::String (hidden), juce::dontSendNotification);
    row.overflowChip.setTitle (juce::String (hidden) + " more MIDI notes");
    juce::StringArray notes;
    for (const auto note : fitted.hidden)
        notes.add (juce::String (note));
    row.overflowChip.setDescription ("MIDI notes: " + notes.joinIntoString (", ") + ".");
    row.overflowChip.setTooltip ("Select this instrument to explore " + juce::String (hidden) + " more notes");
    row.overflowChip.setBounds (fitted.overflowChip);
}

void DeviceProfileOverlay::paint (juce::Graphics& g)
{
    namespace role = trovik::theme::role;
    using trovik::theme::roleColour;
    const auto& palette = trovik::theme::getState().palette;

    // The backdrop lets the window show through: alpha 0xD9 is about 85 percent opaque in a dark
    // theme, and 0x6B about 42 percent in a light one.
    g.fillAll (palette.isDark ? roleColour (role::mantle).withAlpha ((juce::uint8)0xD9) : roleColour (role::text).withAlpha ((juce::uint8)0x6B));

    const auto card = KitOverlayLayout::cardBounds (getWidth(), getHeight(), mode).toFloat();
    g.setColour (roleColour (role::base));
    g.fillRoundedRectangle (card, 6.0f);

    g.setColour (roleColour (role::mantle));
    // The header is 55 pixels high. The plain rectangle below starts 6 pixels down and covers the
    // remaining 49, which squares the lower corners and leaves the top ones round.
    g.fillRoundedRectangle (card.withHeight (55.0f), 6.0f);
    g.fillRect (card.getX(), card.getY() + 6.0f, card.getWidth(), 49.0f);

    g.setColour (roleColour (role::overlay2));
    // The half-pixel inset puts the one-pixel stroke on whole pixels. The width of 799 matches a
    // card 800 pixels wide, while the height follows the card and is kept from going negative.
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, 799.0f, juce::jmax (card.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);

    if (mode == 1)
        return;

    // The name panel's outline takes the colour still set from the card's outline above.
    g.drawRoundedRectangle (namePanelBounds.toFloat(), 5.0f, 1.0f);
    g.setColour (roleColour (role::mantle));
    g.fillRoundedRectangle (soundPanelBounds.toFloat(), 5.0f);
    g.fillRoundedRectangle (rowPanelBounds.toFloat(), 5.0f);

    for (int k = 0; k < KitOverlayLayout::rowCount; ++k)
    {
        const auto r = rowBounds[(size_t)k].toFloat();
        if (k == selectedRow)
        {
            const auto accent = rowAccentColour (k);
            g.setColour (accent.withAlpha ((juce::uint8)0x21));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (accent);
        }
        else
        {
            g.setColour (roleColour (role::mantle));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (roleColour (role::surface2));
        }
        // Both branches leave the outline colour set: the row's accent when it is selected, the
        // neutral surface colour when it is not.
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }
}

// Sets theme colours on existing controls and repaints. The general button and label passes come
// first, so that the special colours for load, save, delete, the prompt and the status win for a
// control that is also in one of those lists.
void DeviceProfileOverlay::applyTheme()
{
    namespace role = trovik::theme::role;
    using trovik::theme::roleColour;
    const auto accent = juce::Colour (trovik::theme::getState().accentColour);

    titleLabel.setColour (juce::Label::textColourId, roleColour (role::text));
    // The lists hold weak references, and a control that has been deleted gives null and is
    // skipped.
    for (auto& weak : themedButtons)
        if (auto* button = weak.get())
        {
            button->setColour (juce::TextButton::buttonColourId, roleColour (role::surface0));
            button->setColour (juce::TextButton::buttonOnColourId, roleColour (role::surface1));
            button->setColour (juce::TextButton::textColourOffId, roleColour (role::text));
            button->setColour (juce::TextButton::textColourOnId, trovik::theme::readableTextOnSurface1());
        }
    for (auto& weak : themedLabels)
        if (auto* label = weak.get())
            label->setColour (juce::Label::textColourId, roleColour (role::subtext1));

    auto setTextColours = [] (juce::TextButton& button, juce::Colour colour)
    {
        button.setColour (juce::TextButton::textColourOffId, colour);
        button.setColour (juce::TextButton::textColourOnId, colour);
    };
    setTextColours (loadButton, trovik::theme::readableOnBackground (accent));
    setTextColours (saveButton, trovik::theme::readableAccent());
    setTextColours (deleteButton, trovik::theme::readableRed());

    trovik::theme::styleTextEditor (nameEditor);
    for (auto& card : soundCards)
        styleSoundNameEditor (card->soundNameEditor);
    for (int k = 0; k < KitOverlayLayout::rowCount; ++k)
    {
        styleComboBox (rows[(size_t)k].channelBox);
        rows[(size_t)k].overflowChip.setColour (juce::Label::textColourId, rowAccentColour (k));
    }

    auditionKeyboard.applyThemeColours();
    addPromptLabel.setColour (juce::Label::textColourId, trovik::theme::readableOnBackground (accent));
    // statusIsError remembers the kind of the last message, so its colour can be worked out again
    // for the new theme.
    statusLabel.setColour (juce::Label::textColourId, statusIsError ? trovik::theme::readableRed() : trovik::theme::readableGreen());
    tooltipWindow.refreshColours();
    repaint();
}
