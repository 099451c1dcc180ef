/*
 * Runs a card with two modes that share one set of child controls. The caller fills in the public
 * fields and callbacks and calls open; Save As switches to the form through enterForm. Both save
 * paths end in finishSave, which closes the card or shows the error, while discarding closes it
 * first and then runs its callback. A change of mode takes effect through OverlayCard::present,
 * whose resized call shows, hides and places the controls. layoutFor supplies the rectangles for
 * both painting and placing.
 */
#include "editor/ProjectDirtyOverlay.h"

#include "editor/OverlayCard.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace role = trovik::theme::role;

// The first row of either mode starts 73 below the card's top, 18 under the header, so a different
// height means moving those rows as well.
constexpr int headerHeight = 55;
constexpr float titleHeight = 23.0f;
constexpr float editorFontHeight = 15.0f;

// A rectangle given by its right edge; without a positive width it is empty, so the control takes
// no space.
juce::Rectangle<int> endingAt (int right, int y, int width, int height)
{
    return width > 0 ? juce::Rectangle<int> (right - width, y, width, height) : juce::Rectangle<int>();
}
} // namespace

VexlaAudioProcessorEditor::ProjectDirtyOverlay::ProjectDirtyOverlay()
{
    // open gives the focus to the overlay itself, which is how keyPressed receives Escape in the
    // choice.
    setWantsKeyboardFocus (true);

    messageLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    OverlayCard::setUpLabel (nameLabel, 12.0f);
    OverlayCard::setUpLabel (descriptionLabel, 12.0f);
    OverlayCard::setUpLabel (errorLabel, 12.0f);

    nameEditor.setMultiLine (false);
    nameEditor.setIndents (10, 5);
    nameEditor.setJustification (juce::Justification::centredLeft);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setIndents (10, 6);
    descriptionEditor.setJustification (juce::Justification::topLeft);
    for (auto* editor : {&nameEditor, &descriptionEditor})
    {
        editor->setFont (juce::Font (editorFontHeight, juce::Font::plain));
        // A focused text editor handles Escape before the overlay's keyPressed can see it, so the
        // editors need their own handler.
        editor->onEscapeKey = [this]
        { dismiss(); };
        editor->onTextChange = [this]
        {
            // Typing clears a form error such as the missing name. The error label is shared, and
            // an error of the choice is left alone.
            if (mode == 1)
                errorLabel.setText ({}, juce::dontSendNotification);
        };
    }
    // Return submits from the name field alone; in the description it starts a new line.
    nameEditor.onReturnKey = [this]
    { submitForm(); };

    OverlayCard::setPointingHand ({&saveAndLoadButton, &saveAsButton, &saveCopyAndLoadButton, &discardAndLoadButton, &cancelButton});
    saveAndLoadButton.onClick = [this]
    { saveAndLoad(); };
    saveAsButton.onClick = [this]
    { enterForm(); };
    saveCopyAndLoadButton.onClick = [this]
    { submitForm(); };
    discardAndLoadButton.onClick = [this]
    { discardAndLoad(); };
    cancelButton.onClick = [this]
    { dismiss(); };

    // Added hidden, because resized decides which controls each mode shows.
    for (auto* child : std::initializer_list<juce::Component*>{&messageLabel, &nameLabel, &descriptionLabel, &nameEditor, &descriptionEditor, &errorLabel,
                                                               &saveAndLoadButton, &saveAsButton, &saveCopyAndLoadButton, &discardAndLoadButton, &cancelButton})
        addChildComponent (child);

    applyTheme();
}

VexlaAudioProcessorEditor::ProjectDirtyOverlay::~ProjectDirtyOverlay() = default;

// Leaves title and messageLabel alone. enterForm overwrites the first and empties the second, so
// the caller sets both before opening again. mode has to be set before present, which lays out by
// it.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::open()
{
    mode = 0;
    errorLabel.setText ({}, juce::dontSendNotification);
    OverlayCard::present (*this, *this);
}

void VexlaAudioProcessorEditor::ProjectDirtyOverlay::saveAndLoad()
{
    // The callback has returned before finishSave can dismiss the card, so it is not cleared while
    // it runs.
    if (onSaveAndLoad != nullptr)
        finishSave (onSaveAndLoad());
}

// Each entry refills both fields from the defaults, without a change notification. The text is
// selected after present so that typing replaces the suggested name.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::enterForm()
{
    mode = 1;
    title = "Save Project As";
    messageLabel.setText ({}, juce::dontSendNotification);
    nameEditor.setText (defaultName, false);
    descriptionEditor.setText (defaultDescription, false);
    errorLabel.setText ({}, juce::dontSendNotification);
    OverlayCard::present (*this, nameEditor);
    nameEditor.selectAll();
}

void VexlaAudioProcessorEditor::ProjectDirtyOverlay::submitForm()
{
    // A name of blanks counts as empty; the description may be empty.
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
    {
        errorLabel.setText ("Project name required.", juce::dontSendNotification);
        return;
    }
    if (onSaveCopyAndLoad != nullptr)
        finishSave (onSaveCopyAndLoad (name, descriptionEditor.getText().trim()));
}

// A failure leaves the callbacks in place, so the user can correct the input and try again.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::finishSave (const juce::String& error)
{
    if (error.isNotEmpty())
        errorLabel.setText (error, juce::dontSendNotification);
    else
        dismiss();
}

void VexlaAudioProcessorEditor::ProjectDirtyOverlay::discardAndLoad()
{
    // Taken out first because dismiss clears the member. The card is already hidden when the
    // callback runs, and nothing here touches the overlay afterwards.
    auto callback = std::move (onDiscardAndLoad);
    dismiss();
    if (callback != nullptr)
        callback();
}

// Clearing the callbacks also releases whatever they captured, so they must be set again before
// the next open.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::dismiss()
{
    setVisible (false);
    onSaveAndLoad = nullptr;
    onSaveCopyAndLoad = nullptr;
    onDiscardAndLoad = nullptr;
}

// Depends on its arguments alone. Rectangles that belong to the other mode stay empty. The choice
// card is 220 high at any overlay height, while the form grows from 220 to 380.
VexlaAudioProcessorEditor::ProjectDirtyOverlay::Layout
VexlaAudioProcessorEditor::ProjectDirtyOverlay::layoutFor (int width, int height, bool form, bool offersSaveInPlace)
{
    const auto cardW = OverlayCard::extent (width, 440, 360, form ? 560 : 690);
    const auto cardH = OverlayCard::extent (height, 300, 220, form ? 380 : 220);

    Layout layout;
    layout.card = OverlayCard::centred (width, height, cardW, cardH);
    const int cardX = layout.card.getX(), cardY = layout.card.getY();
    const int right = cardX + cardW, contentX = cardX + 25, contentW = cardW - 50;

    if (form)
    {
        const int buttonY = cardY + cardH - 51;
        layout.cancel = {right - 107, buttonY, 82, 32};
        layout.saveCopyAndLoad = {right - 275, buttonY, 158, 32};
        layout.nameLabel = {contentX, cardY + 73, contentW, 18};
        layout.nameEditor = {contentX, cardY + 95, contentW, 34};

        // What follows the name shares the room down to the buttons.
        OverlayCard::Column column;
        column.x = contentX;
        column.width = contentW;
        column.y = cardY + 141;
        column.room = buttonY - column.y;
        // The label shrinks on low cards: 9 high at 220, the full 18 from 229 on. At 220 the
        // column has 28 in all, so after the gap of 4 the description gets 15 instead of 116; at
        // 380 there are 188, enough for every row.
        layout.descriptionLabel = column.take (cardH < 229 ? cardH - 211 : 18);
        column.skip (4);
        layout.descriptionEditor = column.take (116);
        column.skip (8);
        layout.error = column.take (22);
        return layout;
    }

    const int buttonY = cardY + cardH - 85;
    layout.error = {contentX, cardY + cardH - 40, contentW, 22};
    layout.cancel = {right - 107, buttonY, 82, 32};
    layout.discardAndLoad = {right - 253, buttonY, 136, 32};
    // Below 392 the button gives up width so that its left edge stays on the content margin: a 360
    // card makes it 72 wide, starting at cardX + 25.
    const int saveAsWidth = cardW < 392 ? cardW - 288 : 104;
    layout.saveAs = {right - saveAsWidth - 263, buttonY, saveAsWidth, 32};
    if (offersSaveInPlace)
        layout.saveAndLoad = endingAt (layout.saveAs.getX() - 10, buttonY, juce::jmin (cardW - saveAsWidth - 298, 118), 32);
    layout.message = {contentX, cardY + 73, contentW, cardH <= 230 ? cardH - 177 : 54};
    return layout;
}

void VexlaAudioProcessorEditor::ProjectDirtyOverlay::paint (juce::Graphics& g)
{
    // Uses the same arguments as resized, so the painted card and the controls line up.
    OverlayCard::paint (g, layoutFor (getWidth(), getHeight(), mode == 1, canSaveInPlace).card, headerHeight, titleHeight, title);
}

// Also sets visibility, so it has to run after each change of mode or canSaveInPlace, even when
// the size stays the same.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::resized()
{
    const bool form = mode == 1;
    messageLabel.setVisible (!form);
    for (auto* child : std::initializer_list<juce::Component*>{&nameLabel, &nameEditor, &descriptionLabel, &descriptionEditor, &saveCopyAndLoadButton})
        child->setVisible (form);
    saveAndLoadButton.setVisible (!form && canSaveInPlace);
    saveAsButton.setVisible (!form);
    discardAndLoadButton.setVisible (!form);
    cancelButton.setVisible (true);
    errorLabel.setVisible (true);

    const auto layout = layoutFor (getWidth(), getHeight(), form, canSaveInPlace);
    messageLabel.setBounds (layout.message);
    nameLabel.setBounds (layout.nameLabel);
    nameEditor.setBounds (layout.nameEditor);
    descriptionLabel.setBounds (layout.descriptionLabel);
    descriptionEditor.setBounds (layout.descriptionEditor);
    errorLabel.setBounds (layout.error);
    saveAndLoadButton.setBounds (layout.saveAndLoad);
    saveAsButton.setBounds (layout.saveAs);
    saveCopyAndLoadButton.setBounds (layout.saveCopyAndLoad);
    discardAndLoadButton.setBounds (layout.discardAndLoad);
    cancelButton.setBounds (layout.cancel);
}

bool VexlaAudioProcessorEditor::ProjectDirtyOverlay::keyPressed (const juce::KeyPress& key)
{
    // In the choice, Return is passed on unhandled, so it picks none of the answers.
    if (key == juce::KeyPress (juce::KeyPress::returnKey) && mode == 1)
    {
        submitForm();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }
    return false;
}

void VexlaAudioProcessorEditor::ProjectDirtyOverlay::lookAndFeelChanged()
{
    applyTheme();
}

// Runs at construction and on each look-and-feel change, because the controls hold copies of the
// theme colours. The repaint is for the backdrop and card, which paint colours directly from the
// theme.
void VexlaAudioProcessorEditor::ProjectDirtyOverlay::applyTheme()
{
    namespace theme = trovik::theme;
    const auto text = theme::roleColour (role::text);
    messageLabel.setColour (juce::Label::textColourId, text);
    nameLabel.setColour (juce::Label::textColourId, theme::roleColour (role::subtext1));
    descriptionLabel.setColour (juce::Label::textColourId, theme::roleColour (role::subtext1));
    OverlayCard::styleTextEditor (nameEditor);
    OverlayCard::styleTextEditor (descriptionEditor);
    errorLabel.setColour (juce::Label::textColourId, theme::readableRed());
    OverlayCard::styleAccentButton (saveAndLoadButton);
    OverlayCard::styleAccentButton (saveCopyAndLoadButton);
    OverlayCard::stylePlainButton (saveAsButton);
    OverlayCard::stylePlainButton (cancelButton);
    OverlayCard::styleRedButton (discardAndLoadButton);
    repaint();
}
