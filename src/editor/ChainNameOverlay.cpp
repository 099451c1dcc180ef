/*
 * Runs a modal-looking card that asks for a name, or for a name and a category, and hands the
 * trimmed answer to a callback. openRename and openWithCategory set the mode and fields, then both
 * go through showCard. Buttons and keys lead to submit, which either shows an error and stays open
 * or hides the card and calls back. The mode, the caption and the error text together decide the
 * layout, so they must be set before it is computed.
 */
#include "editor/ChainNameOverlay.h"

#include "bridge/PortableProject.h"
#include "editor/OverlayCard.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace role = trovik::theme::role;

constexpr int headerHeight = 55;
constexpr float titleHeight = 24.0f;
constexpr float captionHeight = 10.5f;
constexpr float fieldCaptionHeight = 12.0f;
} // namespace

VexlaAudioProcessorEditor::ChainNameOverlay::ChainNameOverlay()
{
    // Needed for keyPressed to receive keys when the card itself has the focus.
    setWantsKeyboardFocus (true);

    OverlayCard::setUpLabel (categoryLabel, fieldCaptionHeight);
    OverlayCard::setUpLabel (nameLabel, fieldCaptionHeight);
    OverlayCard::setUpLabel (errorLabel, fieldCaptionHeight);
    categoryBox.setEditableText (true);
    nameEditor.setMultiLine (false);
    nameEditor.setFont (juce::Font (16.0f, juce::Font::plain));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setIndents (10, 5);
    OverlayCard::setPointingHand ({&confirmButton, &cancelButton});

    // The category pair is added hidden, since just one of the two modes uses it; the open methods
    // switch its visibility.
    addChildComponent (categoryLabel);
    addChildComponent (categoryBox);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (errorLabel);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    // A focused TextEditor handles Return and Escape itself, so these callbacks are needed besides
    // keyPressed, which serves the card when the name field has not taken the key.
    nameEditor.onReturnKey = [this]
    { submit(); };
    nameEditor.onEscapeKey = [this]
    { setVisible (false); };
    confirmButton.onClick = [this]
    { submit(); };
    cancelButton.onClick = [this]
    { setVisible (false); };

    applyTheme();
}

VexlaAudioProcessorEditor::ChainNameOverlay::~ChainNameOverlay() = default;

void VexlaAudioProcessorEditor::ChainNameOverlay::openRename (const juce::String& newTitle, const juce::String& confirmText,
                                                              const juce::String& fieldLabel, const juce::String& initialText)
{
    title = newTitle;
    caption.clear();
    // The box may still hold text from an earlier question; this flag is what makes submit and the
    // layout ignore it.
    categoryMode = false;
    categoryLabel.setVisible (false);
    categoryBox.setVisible (false);
    nameLabel.setText (fieldLabel, juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    // Passing false sets the text without sending a change message, as dontSendNotification does
    // for the labels.
    nameEditor.setText (initialText, false);
    showCard();
}

void VexlaAudioProcessorEditor::ChainNameOverlay::openWithCategory (const juce::String& newTitle, const juce::String& confirmText,
                                                                    const juce::String& initialName, const juce::StringArray& categories,
                                                                    const juce::String& initialCategory)
{
    title = newTitle;
    caption = "USER PATTERN";
    categoryMode = true;
    nameLabel.setText ("Name", juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    nameEditor.setText (initialName, false);

    // The card is reused, so the previous question's choices have to go first.
    categoryBox.clear (juce::dontSendNotification);
    // JUCE keeps item id 0 for "nothing selected", so ids start at 1. Blank categories are skipped
    // without using up an id.
    int itemId = 1;
    for (const auto& category : categories)
        if (category.trim().isNotEmpty())
            categoryBox.addItem (category, itemId++);
    // The box is editable, so the initial category may be one that is not in the list.
    categoryBox.setText (initialCategory.trim(), juce::dontSendNotification);
    categoryLabel.setVisible (true);
    categoryBox.setVisible (true);
    showCard();
}

void VexlaAudioProcessorEditor::ChainNameOverlay::showCard()
{
    // A new question starts without the last one's error.
    errorLabel.setText ({}, juce::dontSendNotification);
    OverlayCard::present (*this, nameEditor);
    // With the whole name selected, typing replaces it at once.
    nameEditor.selectAll();
}

void VexlaAudioProcessorEditor::ChainNameOverlay::submit()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
    {
        showError ("Name cannot be empty.");
        return;
    }
    // Section and pattern names end up in project files, which hold no longer name.
    if (!Vexla::fitsPortableName (name))
    {
        showError ("Name is too long.");
        return;
    }
    // Read in both modes but checked and passed on in category mode alone, so a leftover value
    // cannot block a rename.
    const auto category = categoryBox.getText().trim();
    if (categoryMode && category.isEmpty())
    {
        showError ("Category cannot be empty.");
        return;
    }

    // The card is hidden before the callback runs, so a callback that opens it again for another
    // question does not have it closed straight after. Name and category are local copies by then.
    setVisible (false);
    // In category mode without its own callback, the name still goes to onSubmit and the category
    // is dropped.
    if (categoryMode && onSubmitWithCategory != nullptr)
        onSubmitWithCategory (name, category);
    else if (onSubmit != nullptr)
        onSubmit (name);
}

void VexlaAudioProcessorEditor::ChainNameOverlay::showError (const juce::String& text)
{
    // The text has to be set first, because resized() asks the label whether there is an error to
    // make room for.
    errorLabel.setText (text, juce::dontSendNotification);
    resized(); // the card grows to make room for the error
    repaint();
}

// Works from its arguments alone, so paint and resized get the same card as long as they pass the
// same values.
VexlaAudioProcessorEditor::ChainNameOverlay::Layout
VexlaAudioProcessorEditor::ChainNameOverlay::layoutFor (int width, int height, bool inCategoryMode, bool hasCaption, bool showsError)
{
    const auto cardW = OverlayCard::extent (width, 400, 320, 460);
    // Category mode has one height with or without an error, since its error row is reserved from
    // the start. A rename card asks for 192 instead of 162 once an error shows.
    const auto cardH = OverlayCard::extent (height, 260, 180, inCategoryMode ? 265 : (showsError ? 192 : 162));

    Layout layout;
    layout.card = OverlayCard::centred (width, height, cardW, cardH);
    const int cardX = layout.card.getX(), cardY = layout.card.getY();
    // Cancel ends 25 px before the card's right edge, in line with the fields below, and the
    // confirm button ends 8 px to its left.
    layout.cancel = {cardX + cardW - 101, cardY + 16, 76, 23};
    layout.confirm = {cardX + cardW - 173, cardY + 16, 64, 23};

    OverlayCard::Column column;
    column.x = cardX + 25;
    column.width = cardW - 50;
    // Category mode with a caption starts the fields at 55 + 0 + 36 = 91 px; a rename without one
    // starts them at 55 + 9 + 16 = 80.
    column.y = cardY + 55 + (inCategoryMode ? 0 : 9) + (hasCaption ? 36 : 16);
    // The subtractions mirror the starting offset: the column ends 16 px above the card's bottom
    // in category mode and 25 px in rename mode, caption or not. Change both lines together.
    column.room = cardH - (inCategoryMode ? 87 : 105) - (hasCaption ? 20 : 0);

    if (inCategoryMode || showsError)
    {
        // The error is pinned to the column's bottom before the fields are taken from the top. It
        // is 22 px high and costs 30, which leaves a gap of 8.
        layout.error = {column.x, column.y + column.room - 22, column.width, 22};
        column.room -= 30;
    }
    if (inCategoryMode)
    {
        layout.categoryLabel = column.take (18);
        column.skip (4);
        layout.categoryBox = column.take (34);
        column.skip (12);
    }
    layout.nameLabel = column.take (18);
    column.skip (4);
    layout.nameEditor = column.take (34);
    return layout;
}

void VexlaAudioProcessorEditor::ChainNameOverlay::paint (juce::Graphics& g)
{
    // The same five inputs as in resized; if they differed, the painted card would no longer
    // surround its controls.
    const auto card = layoutFor (getWidth(), getHeight(), categoryMode, caption.isNotEmpty(), errorLabel.getText().isNotEmpty()).card;
    OverlayCard::paint (g, card, headerHeight, titleHeight, title);
    if (caption.isNotEmpty())
    {
        g.setColour (trovik::theme::roleColour (role::subtext1));
        g.setFont (juce::Font (captionHeight));
        // The caption sits 16 px under the 55 px header and ends at 87, 4 px above the first field
        // row.
        g.drawText (caption, juce::Rectangle<int> (card.getX() + 25, card.getY() + 71, card.getWidth() - 50, 16),
                    juce::Justification::centredLeft, true);
    }
}

void VexlaAudioProcessorEditor::ChainNameOverlay::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight(), categoryMode, caption.isNotEmpty(), errorLabel.getText().isNotEmpty());
    confirmButton.setBounds (layout.confirm);
    cancelButton.setBounds (layout.cancel);
    // In rename mode the layout leaves both category rectangles empty, which is harmless as those
    // controls are hidden.
    categoryLabel.setBounds (layout.categoryLabel);
    categoryBox.setBounds (layout.categoryBox);
    nameLabel.setBounds (layout.nameLabel);
    nameEditor.setBounds (layout.nameEditor);
    errorLabel.setBounds (layout.error);
}

bool VexlaAudioProcessorEditor::ChainNameOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        submit();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        setVisible (false);
        return true;
    }
    // Other keys are reported as unused, so JUCE offers them to the parent component.
    return false;
}

void VexlaAudioProcessorEditor::ChainNameOverlay::lookAndFeelChanged()
{
    // The colours were copied into the child controls, so a theme change reaches them only by
    // setting them again.
    applyTheme();
}

void VexlaAudioProcessorEditor::ChainNameOverlay::applyTheme()
{
    namespace theme = trovik::theme;
    const auto subtext1 = theme::roleColour (role::subtext1);
    nameLabel.setColour (juce::Label::textColourId, subtext1);
    categoryLabel.setColour (juce::Label::textColourId, subtext1);

    categoryBox.setColour (juce::ComboBox::backgroundColourId, theme::roleColour (role::mantle));
    categoryBox.setColour (juce::ComboBox::textColourId, theme::roleColour (role::text));
    categoryBox.setColour (juce::ComboBox::outlineColourId, theme::roleColour (role::surface2));
    categoryBox.setColour (juce::ComboBox::focusedOutlineColourId, theme::focusOutlineColour());
    categoryBox.setColour (juce::ComboBox::buttonColourId, theme::roleColour (role::surface0));
    categoryBox.setColour (juce::ComboBox::arrowColourId, theme::readableOnBackground (juce::Colour (theme::getState().accentColour)));

    OverlayCard::styleTextEditor (nameEditor);
    errorLabel.setColour (juce::Label::textColourId, theme::readablePeach());
    OverlayCard::styleAccentButton (confirmButton);
    OverlayCard::stylePlainButton (cancelButton);
    repaint();
}
