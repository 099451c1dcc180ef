/*
 * Shows a support form as a card over a dimmed picture of its parent and sends what the user
 * enters through a SupportRequestClient. open() resets the form and takes the picture,
 * sendRequest() checks the input and starts the client, and finishRequest() shows the outcome. The
 * sent flag, set by a successful response and cleared by open(), blocks a second sending of the
 * same form. resized() stores the areas of the labels, note and status, which paint() then fills.
 */
#include "trovik/services/SupportDialog.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/services/DialogColumn.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr int requestTimeoutMs = 10000;
constexpr int cardMaxWidth = 520;
// At full height the header takes 40 and the footer 42, which leaves 232. Less 16 for margins that
// is 216, and the rows in resized() use 208 of it, so a new or taller row needs a larger card.
constexpr int cardMaxHeight = 314;
constexpr int minimumDescriptionLength = 10;

const char* const invalidEmailText = "Enter a valid reply email.";
const char* const shortDescriptionText = "Describe the issue in at least 10 characters.";
const char* const noProjectText = "The current project could not be captured.";
const char* const alreadySendingText = "A support request is already being sent.";
const char* const sendingText = "Sending securely...";
const char* const noteText = "Product, version, operating system, plugin format, and DAW are included. Project JSON is sent only when selected.";
} // namespace

// The client is built from config and not from configToUse, which has already been moved from.
// This needs config to be declared before client in the class.
SupportDialog::SupportDialog (Config configToUse)
    : config (std::move (configToUse)),
      client (SupportRequestClient::Config{config.endpointUrl, requestTimeoutMs})
{
    setName ("Contact TROVIK support");
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    emailEditor.setMultiLine (false);
    emailEditor.setInputRestrictions (254);
    emailEditor.setFont (juce::Font (13.0f));

    messageEditor.setMultiLine (true, true);
    messageEditor.setReturnKeyStartsNewLine (true);
    messageEditor.setScrollbarsShown (true);
    messageEditor.setInputRestrictions (4000);
    messageEditor.setFont (juce::Font (13.0f));

    for (auto* editor : {&emailEditor, &messageEditor})
    {
        editor->setLookAndFeel (&inputLookAndFeel);
        // Escape reaches the dialog, which closes.
        editor->setEscapeAndReturnKeysConsumed (false);
    }

    attachProjectToggle.setLookAndFeel (&toggleLookAndFeel);
    attachProjectToggle.setButtonText (config.attachProjectText);
    attachProjectToggle.setClickingTogglesState (true);
    attachProjectToggle.setToggleState (false, juce::dontSendNotification);
    attachProjectToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachProjectToggle.setTooltip ("Optional. Includes a restorable JSON snapshot of the current plugin project.");

    for (auto* button : {&cancelButton, &sendButton})
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    cancelButton.onClick = [this]
    { dismiss(); };
    sendButton.onClick = [this]
    { sendRequest(); };

    for (auto* control : std::initializer_list<juce::Component*>{&emailEditor, &messageEditor, &attachProjectToggle, &cancelButton, &sendButton})
        addAndMakeVisible (control);
    applyColours();
}

// The controls point to look-and-feel objects owned by this dialog, so they are detached before
// the members are destroyed. The client is cancelled first, to break off a request still under
// way.
SupportDialog::~SupportDialog()
{
    client.cancel();
    for (auto* control : std::initializer_list<juce::Component*>{&emailEditor, &messageEditor, &attachProjectToggle, &cancelButton, &sendButton})
        control->setLookAndFeel (nullptr);
}

// Used by the constructor and again after each look-and-feel change. The shared look-and-feels get
// the theme first; the colours set on the controls themselves then take precedence over them.
void SupportDialog::applyColours()
{
    for (juce::LookAndFeel* lookAndFeel : std::initializer_list<juce::LookAndFeel*>{&buttonLookAndFeel, &toggleLookAndFeel, &inputLookAndFeel})
        theme::applyToLookAndFeel (*lookAndFeel);

    const auto text = theme::roleColour (theme::role::text);
    const auto accent = dialogs::accentColour();
    for (auto* editor : {&emailEditor, &messageEditor})
    {
        editor->setColour (juce::TextEditor::backgroundColourId, theme::roleColour (theme::role::mantle));
        editor->setColour (juce::TextEditor::outlineColourId, theme::roleColour (theme::role::overlay2));
        editor->setColour (juce::TextEditor::focusedOutlineColourId, accent.withAlpha (0.84f));
        editor->setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.24f));
        editor->setColour (juce::TextEditor::highlightedTextColourId, text);
        editor->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::textColourId, text);
        // Setting textColourId affects text typed later, so text already in the field has to be
        // recoloured here.
        editor->applyColourToAllText (text);
    }
    const auto hint = theme::roleColour (theme::role::overlay1);
    emailEditor.setTextToShowWhenEmpty ("name@example.com", hint);
    messageEditor.setTextToShowWhenEmpty ("Describe what happened and what you expected.", hint);

    attachProjectToggle.setColour (juce::ToggleButton::textColourId, text);
    cancelButton.setColour (juce::TextButton::buttonColourId, theme::roleColour (theme::role::surface0));
    cancelButton.setColour (juce::TextButton::textColourOffId, text);
    cancelButton.setColour (juce::TextButton::textColourOnId, text);
    const auto onAccent = theme::readableTextOn (accent, 4.5f);
    sendButton.setColour (juce::TextButton::buttonColourId, accent);
    sendButton.setColour (juce::TextButton::textColourOffId, onAccent);
    sendButton.setColour (juce::TextButton::textColourOnId, onAccent);
}

void SupportDialog::lookAndFeelChanged()
{
    applyColours();
    // The picture still shows the parent in its old colours. Without it the dialog is no longer
    // opaque and the live parent shows through.
    dropBackdrop();
    repaint();
}

// Prepares the form for a new request: an earlier one is cancelled, and the message, the project
// choice and the status are cleared. The project choice goes back to off each time, so attaching a
// project is a fresh decision.
void SupportDialog::open (const juce::String& initialEmail)
{
    client.cancel();

    emailEditor.setText (initialEmail.trim(), juce::dontSendNotification);
    messageEditor.clear();
    attachProjectToggle.setToggleState (false, juce::dontSendNotification);
    statusText = {};
    statusIsError = false;
    sent = false;

    cancelButton.setButtonText ("Cancel");
    sendButton.setButtonText ("Send to TROVIK");
    setInputsEnabled (true);

    // Must come before setVisible(), because the picture is taken only while the dialog is hidden.
    // The focus is requested last, since a component that is not showing cannot take it.
    captureBackdrop();
    setVisible (true);
    toFront (true);
    emailEditor.grabKeyboardFocus();
    repaint();
}

// Takes a picture of the part of the parent that the dialog covers. A visible dialog would appear
// in its own picture, so in that case, as with no parent or an empty size, the backdrop stays
// empty.
void SupportDialog::captureBackdrop()
{
    backdrop = {};
    auto* parent = getParentComponent();
    if (parent != nullptr && !getLocalBounds().isEmpty() && !isVisible())
    {
        float scale = 1.0f;
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            scale = (float)display->scale;
        // The picture is taken at the display's scale to stay sharp: at scale 2 a dialog of 600 by
        // 400 gives an image of 1200 by 800. The scale is held between 1 and 4.
        backdrop = parent->createComponentSnapshot (getBoundsInParent(), true, juce::jlimit (1.0f, 4.0f, scale));
    }
    // An opaque component has to cover its whole area, which paint() does only when it has a
    // picture to draw.
    setOpaque (backdrop.isValid());
}

void SupportDialog::dropBackdrop()
{
    backdrop = {};
    setOpaque (false);
}

// The cancel button is left out, so the user can still close the dialog while a request is
// running.
void SupportDialog::setInputsEnabled (bool enabled)
{
    for (auto* control : std::initializer_list<juce::Component*>{&emailEditor, &messageEditor, &attachProjectToggle, &sendButton})
        control->setEnabled (enabled);
}

void SupportDialog::setSending (bool sending)
{
    // After a successful sending the inputs stay disabled even when sending is false.
    setInputsEnabled (!sending && !sent);
}

void SupportDialog::showStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    // Repaints just the status line, the part that depends on these two fields.
    repaint (statusArea);
}

// Checks the form from top to bottom and stops at the first problem, with the inputs still enabled
// for a correction. When all checks pass, it locks the form and hands the request to the client,
// whose answer goes to finishRequest().
void SupportDialog::sendRequest()
{
    if (client.isThreadRunning() || sent)
        return;

    const auto address = emailEditor.getText().trim();
    const auto description = messageEditor.getText().trim();

    if (!SupportRequestClient::isValidReplyEmail (address))
    {
        showStatus (invalidEmailText, true);
        emailEditor.grabKeyboardFocus();
        return;
    }
    // The length is that of the trimmed text, so spaces at the ends do not count: 9 characters are
    // refused and 10 pass.
    if (description.length() < minimumDescriptionLength)
    {
        showStatus (shortDescriptionText, true);
        messageEditor.grabKeyboardFocus();
        return;
    }

    juce::String projectJson;
    if (attachProjectToggle.getToggleState())
    {
        if (projectJsonProvider)
            projectJson = projectJsonProvider().trim();
        // A missing provider and an empty result end the same way. The request is not sent without
        // the project the user asked to attach.
        if (projectJson.isEmpty())
        {
            showStatus (noProjectText, true);
            return;
        }
    }

    SupportRequest request;
    request.replyEmail = address;
    request.message = description;
    request.product = config.productId;
    request.productName = config.productName;
    request.version = config.version;
    request.format = config.pluginFormat;
    request.platform = SupportRequestClient::getPlatformName();
    request.daw = config.dawNameProvider ? config.dawNameProvider().trim() : juce::String();
    // An empty name becomes "Unknown" before the next test, so the host version is still looked up
    // for it. For "Standalone" dawVersion is left as it was created.
    if (request.daw.isEmpty())
        request.daw = "Unknown";
    if (request.daw != "Standalone")
        request.dawVersion = SupportRequestClient::getHostApplicationVersion();
    request.projectJson = projectJson;

    // Done before send(), so these lines cannot overwrite the state that a response sets.
    setInputsEnabled (false);
    showStatus (sendingText, false);

    // The response may arrive after the dialog has been deleted. The SafePointer then reads as
    // null and the response is dropped.
    const bool started = client.send (std::move (request), [self = juce::Component::SafePointer<SupportDialog> (this)] (const SupportResponse& response)
                                      {
                                          if (self != nullptr)
                                              self->finishRequest (response); });
    // No response follows a request that did not start, so the form is unlocked here.
    if (!started)
    {
        setSending (false);
        showStatus (alreadySendingText, true);
    }
}

// Unlocks the form first and locks it again on success. After a failure the typed text is still
// there, and the user can change it or try again.
void SupportDialog::finishRequest (const SupportResponse& response)
{
    if (!sent)
        setInputsEnabled (true);
    sent = response.ok;

    if (!response.ok)
    {
        showStatus (response.message, true);
        return;
    }

    cancelButton.setButtonText ("Close");
    sendButton.setButtonText ("Sent");
    setInputsEnabled (false);
    auto text = juce::String ("Message sent.");
    if (response.requestId.isNotEmpty())
        text << " Reference: " << response.requestId;
    showStatus (text, false);
}

// Serves both the cancel button and Escape. The owner's callback runs last, when the request has
// been cancelled, the dialog hidden and the picture released.
void SupportDialog::dismiss()
{
    client.cancel();
    setVisible (false);
    dropBackdrop();
    if (onClosed)
        onClosed();
}

bool SupportDialog::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they can travel on to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    dismiss();
    return true;
}

// Centres the card and shrinks it when space is short; resized() and paint() both use it, so they
// agree on the place. In a dialog of 800 by 600 the available area is 784 by 584 from (8, 8),
// which puts the 520 by 314 card at (140, 143).
juce::Rectangle<int> SupportDialog::getDialogBounds() const
{
    const auto available = getLocalBounds().reduced (8);
    const int w = juce::jmin (available.getWidth(), cardMaxWidth);
    const int h = juce::jmin (available.getHeight(), cardMaxHeight);
    return {available.getX() + (available.getWidth() - w) / 2, available.getY() + (available.getHeight() - h) / 2, w, h};
}

void SupportDialog::resized()
{
    const auto card = getDialogBounds();
    // The header and then the footer take their height first, and the body gets the rest. paint()
    // works out the same two heights, so a change here must be repeated there.
    const int h1 = juce::jmin (card.getHeight(), 40);
    const int h2 = juce::jmin (card.getHeight() - h1, 42);
    const int body = card.getHeight() - h1 - h2;
    const int x = card.getX() + 16;
    const int cw = juce::jmax (card.getWidth() - 32, 0);

    const int footerTop = card.getBottom() - h2;
    const int buttonHeight = juce::jmax (h2 - 12, 0);
    // The send button is placed first and cancel gets what is left. A content width of 488 gives
    // them 116 and 76; at 150 send keeps 116 and cancel shrinks to 26.
    const int sendWidth = juce::jmin (cw, 116);
    const int sendX = x + cw - sendWidth;
    sendButton.setBounds (sendX, footerTop + 6, sendWidth, buttonHeight);
    const int cancelWidth = juce::jmax (juce::jmin (sendX - x - 8, 76), 0);
    cancelButton.setBounds (sendX - 8 - cancelWidth, footerTop + 6, cancelWidth, buttonHeight);

    // Rows are taken from top to bottom, so the order of these calls is the order on screen. The
    // takes of 5 and 3 whose result is unused are gaps.
    DialogColumn column (x, card.getY() + h1 + 8, cw, body - 16);
    emailLabelArea = column.take (15);
    emailEditor.setBounds (column.take (25));
    column.take (5);
    messageLabelArea = column.take (15);
    messageEditor.setBounds (column.take (68));
    column.take (5);
    attachProjectToggle.setBounds (column.take (22));
    column.take (3);
    noteArea = column.take (32);
    statusArea = column.take (18);
}

void SupportDialog::paint (juce::Graphics& g)
{
    // Stretched to the dialog's bounds, because the image may hold more pixels than the dialog has
    // units.
    if (backdrop.isValid())
        g.drawImage (backdrop, getLocalBounds().toFloat());
    dialogs::fillBackdrop (g, getLocalBounds(), 0.85f, 0.42f);

    const auto card = getDialogBounds();
    const auto r = dialogs::cardShape (card);
    const auto base = theme::roleColour (theme::role::base);
    const auto mantle = theme::roleColour (theme::role::mantle);
    const int h1 = juce::jmin (card.getHeight(), 40);
    const int h2 = juce::jmin (card.getHeight() - h1, 42);

    g.setColour (base);
    g.fillRoundedRectangle (r, 6.0f);

    dialogs::fillBand (g, card.withHeight (h1).toFloat(), 6.0f, true, mantle);
    g.setColour (theme::roleColour (theme::role::text));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("Contact support", card.getX() + 16, card.getY(), card.getWidth() - 32, h1, juce::Justification::centredLeft, true);

    const int footerTop = card.getBottom() - h2;
    dialogs::fillBand (g, juce::Rectangle<int> (card.getX(), footerTop, card.getWidth(), h2).toFloat(), 6.0f, false, mantle.withAlpha (0.78f));
    g.setColour (theme::roleColour (theme::role::surface2).withAlpha (0.4f));
    g.fillRect (card.getX(), footerTop, card.getWidth(), 1);

    g.setColour (theme::adjustForContrast (theme::roleColour (theme::role::subtext1), base, 4.5f));
    g.setFont (juce::Font (12.5f, juce::Font::bold));
    g.drawText ("Reply email", emailLabelArea, juce::Justification::centredLeft, true);
    g.drawText ("What happened?", messageLabelArea, juce::Justification::centredLeft, true);

    if (!noteArea.isEmpty())
    {
        juce::AttributedString note;
        note.append (noteText, juce::Font (11.5f), theme::roleColour (theme::role::subtext0));
        note.setJustification (juce::Justification::topLeft);
        note.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        // The layout gets a width of at least 1, whatever the size of the note area.
        layout.createLayout (note, (float)juce::jmax (noteArea.getWidth(), 1));
        layout.draw (g, noteArea.toFloat());
    }

    if (statusText.isNotEmpty())
    {
        // Red marks an error and green a sent message. The value -1 stands for no role and selects
        // the accent colour, as while sending.
        const auto tone = statusIsError ? theme::role::red : sent ? theme::role::green
                                                                  : -1;
        const auto colour = tone >= 0 ? theme::roleColour (tone) : dialogs::accentColour();
        g.setColour (theme::readableOnBackground (colour));
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawText (statusText, statusArea, juce::Justification::centredLeft, true);
    }

    // Drawn last, so the header and footer bands do not cover the card's outline.
    g.setColour (theme::roleColour (theme::role::overlay2));
    g.drawRoundedRectangle (r, 6.0f, 2.0f);
}
} // namespace trovik
