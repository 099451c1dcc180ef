/*
 * Runs the confirmation card: its buttons, its layout, its keys and the way it closes. show() and
 * openMessage() fill the texts and callback slots and bring the card up, and layoutFor() works out
 * every rectangle from the overlay's size and mode. Each button leads through closeAndRun(), which
 * empties its slot, closes the card and then calls what was in it. The mode flag, the second
 * button's visibility and the confirm text all feed the layout, so they have to be set before the
 * card is laid out.
 */
#include "editor/ConfirmationOverlay.h"

#include "editor/OverlayCard.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace role = trovik::theme::role;

constexpr float messageFontHeight = 14.0f;
constexpr float minimumHorizontalScale = 0.7f;

// Places a rectangle by its right edge, because the buttons are laid out from the right side of
// the card towards the left.
juce::Rectangle<int> endingAt (int right, int y, int width, int height)
{
    return {right - width, y, width, height};
}

/** Takes a callback out of its slot, leaving the slot empty. */
template <typename Callback>
Callback takeOut (Callback& slot)
{
    // A moved-from std::function may still hold something, so the slot is cleared explicitly and
    // not left to the move.
    auto taken = std::move (slot);
    slot = nullptr;
    return taken;
}
} // namespace

VexlaAudioProcessorEditor::ConfirmationOverlay::ConfirmationOverlay()
{
    setComponentID ("vexla-confirmation");
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);

    messageLabel.setComponentID ("confirmation-message");
    messageLabel.setFont (juce::Font (messageFontHeight, juce::Font::bold));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setMinimumHorizontalScale (minimumHorizontalScale);
    confirmButton.setComponentID ("confirmation-primary");
    cancelButton.setComponentID ("confirmation-cancel");
    OverlayCard::setPointingHand ({&confirmButton, &secondButton, &cancelButton});

    addAndMakeVisible (messageLabel);
    addAndMakeVisible (confirmButton);
    // Added hidden, unlike the other children; show() decides each time whether this button
    // appears.
    addChildComponent (secondButton);
    addAndMakeVisible (cancelButton);

    confirmButton.onClick = [this]
    { confirm(); };
    secondButton.onClick = [this]
    { chooseSecond(); };
    cancelButton.onClick = [this]
    { cancel(); };

    applyTheme();
}

VexlaAudioProcessorEditor::ConfirmationOverlay::~ConfirmationOverlay() = default;

void VexlaAudioProcessorEditor::ConfirmationOverlay::show (const juce::String& newTitle, const juce::String& message,
                                                           const juce::String& confirmText, std::function<void()> confirmCallback,
                                                           const juce::String& secondText, std::function<void()> secondCallback)
{
    // Clears what an earlier message may have left. With onDismiss empty, cancelling a
    // confirmation just closes the card, and with previousFocus empty, close() moves no focus.
    messageMode = false;
    onDismiss = nullptr;
    previousFocus = nullptr;
    cancelButton.setButtonText ("Cancel");
    messageLabel.setFont (juce::Font (messageFontHeight, juce::Font::bold));
    messageLabel.setMinimumHorizontalScale (minimumHorizontalScale);
    title = newTitle;
    messageLabel.setText (message, juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    secondButton.setButtonText (secondText);
    // The visibility set here is also what paint() and resized() pass to layoutFor() as
    // withSecondButton, so it must be settled before the card is presented.
    secondButton.setVisible (secondText.isNotEmpty() && secondCallback != nullptr);
    onConfirm = std::move (confirmCallback);
    onSecond = std::move (secondCallback);

    OverlayCard::present (*this, *this);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::openMessage (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    // Read before show(), which clears previousFocus and presents the card. The safe pointer turns
    // null if that component is deleted while the message is open.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    const auto confirmText = options.getNumButtons() > 0 ? options.getButtonText (0) : juce::String();
    show (options.getTitle(), options.getMessage(), confirmText, [onResult]
          {
              if (onResult != nullptr)
                  onResult (1); });
    // These three are set after show() because show() resets all of them; set earlier, the message
    // would behave as a plain confirmation.
    messageMode = true;
    previousFocus = focused;
    onDismiss = [onResult]
    {
        if (onResult != nullptr)
            onResult (0);
    };
    // show() laid the card out for a confirmation; the message card is taller with its buttons below.
    resized();
    repaint();
}

VexlaAudioProcessorEditor::ConfirmationOverlay::Layout
VexlaAudioProcessorEditor::ConfirmationOverlay::layoutFor (int width, int height, bool inMessageMode, bool withSecondButton, int confirmTextLength)
{
    const int maxWidth = inMessageMode ? 480 : (withSecondButton ? 690 : 500);
    const int maxHeight = inMessageMode ? 216 : 190;
    const auto cardW = OverlayCard::extent (width, 420, 340, maxWidth);
    const auto cardH = OverlayCard::extent (height, 250, 170, maxHeight);

    Layout layout;
    layout.card = OverlayCard::centred (width, height, cardW, cardH);
    const int cardX = layout.card.getX(), cardY = layout.card.getY();
    const int contentX = cardX + 25, contentW = cardW - 50;

    if (inMessageMode)
    {
        layout.headerHeight = 46;
        layout.titleHeight = 21.0f;
        const int buttonY = cardY + cardH - 48;
        // A confirm text of up to 8 characters gets the narrow button, and from 9 on the wide one:
        // "Continue" gives 96, "Overwrite" gives 154.
        layout.confirm = endingAt (contentX + contentW, buttonY, confirmTextLength < 9 ? 96 : 154, 30);
        layout.cancel = endingAt (layout.confirm.getX() - 10, buttonY, 120, 30);
        layout.message = {contentX, cardY + 64, contentW, cardH - 128};
        return layout;
    }

    layout.headerHeight = 55;
    layout.titleHeight = 23.0f;
    const int buttonY = cardY + 16;
    // The right edge lands 25 inside the card, level with the content: for a card 500 wide, the
    // button runs from 393 to 475.
    layout.cancel = {cardX + 25 + cardW - 132, buttonY, 82, 23};
    if (withSecondButton)
    {
        layout.second = {cardX + cardW - 265, buttonY, 150, 23};
        // Keeps a gap of 8 to the second button and gives up width before its left edge passes the
        // 25 inset. A card 690 wide gives the full 150, from 267 to 417; one 400 wide gives 102,
        // from 25 to 127.
        layout.confirm = endingAt (cardX + cardW - 273, buttonY, juce::jmin (cardW - 298, 150), 23);
    }
    else
    {
        // The same rule without a second button: the right edge stays 8 from Cancel, and the width
        // shrinks below 150 once the card is narrower than 290.
        layout.confirm = endingAt (cardX + cardW - 115, buttonY, juce::jmin (cardW - 140, 150), 23);
    }
    layout.message = {contentX, cardY + 91, contentW, 54};
    return layout;
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::paint (juce::Graphics& g)
{
    // Takes the same arguments as resized(), so that the painted card and the child bounds agree.
    // A change to one call has to be made in the other.
    const auto layout = layoutFor (getWidth(), getHeight(), messageMode, secondButton.isVisible(), confirmButton.getButtonText().length());
    OverlayCard::paint (g, layout.card, layout.headerHeight, layout.titleHeight, title);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight(), messageMode, secondButton.isVisible(), confirmButton.getButtonText().length());
    messageLabel.setBounds (layout.message);
    confirmButton.setBounds (layout.confirm);
    secondButton.setBounds (layout.second);
    cancelButton.setBounds (layout.cancel);
}

bool VexlaAudioProcessorEditor::ConfirmationOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        // Return confirms a plain confirmation wherever the focus is. In a message it confirms
        // only while the confirm button has the focus, and otherwise cancels and so reports 0.
        if (!messageMode || confirmButton.hasKeyboardFocus (true))
            confirm();
        else
            cancel();
        return true;
    }
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        cancel();
        return true;
    }
    // A message holds every other key but Tab, which moves between its buttons.
    return messageMode && !key.isKeyCode (juce::KeyPress::tabKey);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::lookAndFeelChanged()
{
    applyTheme();
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::confirm()
{
    closeAndRun (onConfirm);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::chooseSecond()
{
    closeAndRun (onSecond);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::cancel()
{
    closeAndRun (onDismiss);
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::closeAndRun (std::function<void()>& chosen)
{
    // Taken out first because close() empties all three slots, including the one passed in by
    // reference. The callback then lives in a local, and no member is used after it runs.
    auto callback = takeOut (chosen);
    close();
    if (callback != nullptr)
        callback();
}

void VexlaAudioProcessorEditor::ConfirmationOverlay::close()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
    onConfirm = nullptr;
    onSecond = nullptr;
    onDismiss = nullptr;
    messageMode = false;
    // Runs last, once the card is hidden, and before the chosen callback. A component that has
    // been deleted or is no longer on screen is skipped.
    if (auto focus = takeOut (previousFocus); focus != nullptr && focus->isShowing())
        focus->grabKeyboardFocus();
}

// Called by the constructor and again on each look-and-feel change, since the colours are copied
// into the children and would otherwise stay those of the old theme.
void VexlaAudioProcessorEditor::ConfirmationOverlay::applyTheme()
{
    namespace theme = trovik::theme;
    messageLabel.setColour (juce::Label::textColourId, theme::roleColour (role::text));
    OverlayCard::styleRedButton (confirmButton);
    OverlayCard::styleAccentButton (secondButton);
    OverlayCard::stylePlainButton (cancelButton);
    repaint();
}
