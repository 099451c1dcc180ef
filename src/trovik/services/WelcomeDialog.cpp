/*
 * Lays out, paints and runs a modal-looking card with an introduction, a telemetry toggle, a link
 * and a button. The card's height comes from measuring its two wrapped texts, and both layout and
 * painting ask getDialogBounds for the same rectangle. Layout stores the text areas that painting
 * later fills, so a size must have been set before the texts can appear. The toggle is just a
 * pending choice: it reaches the telemetry client when the button runs complete(), which then
 * hides the card and tells the owner.
 */
#include "trovik/services/WelcomeDialog.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/services/DialogColumn.h"
#include "trovik/services/TelemetryClient.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr float textHeight = 13.5f;
constexpr float lineSpacing = 2.0f;
constexpr int cardMaxWidth = 540;
constexpr int sideMargin = 18;
constexpr int headerHeight = 45;
constexpr int footerHeight = 40;
constexpr int bodyMargin = 10;
constexpr int messageGap = 6;
constexpr int headingHeight = 18;
constexpr int toggleHeight = 22;
constexpr int minimumMessageHeight = 18;
// The card's height without its two texts: 45 + 10 + 6 + 18 + 22 + 10 + 40 = 151. A row added in
// resized() must be added here too, or the last text loses that space.
constexpr int fixedHeight = headerHeight + bodyMargin + messageGap + headingHeight + toggleHeight + bodyMargin + footerHeight;

// One source for the tooltip, the measured height and the painted text, so the space reserved fits
// what is drawn.
juce::String disclosure()
{
    return TelemetryClient::getSummaryDisclosureText();
}

// Shared by measuring and drawing: a font or spacing that differed between them would make text
// overflow its area or leave a gap.
juce::AttributedString wrappedText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.append (text, juce::Font (textHeight), colour);
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (lineSpacing);
    return s;
}

// Rounds the layout's height up to whole pixels, so 30.2 gives 31 and the last line is not cut.
// Black is a placeholder, since colour does not affect the size, and the width is raised to at
// least 1 for cards with no room.
int measureTextHeight (const juce::String& text, int width)
{
    juce::TextLayout layout;
    layout.createLayout (wrappedText (text, juce::Colours::black), (float)juce::jmax (width, 1));
    return juce::jmax (1, (int)(layout.getHeight() + 0.999f));
}

void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    juce::TextLayout layout;
    layout.createLayout (wrappedText (text, colour), (float)area.getWidth(), (float)area.getHeight());
    layout.draw (g, area.toFloat());
}

// An empty or very short introduction still takes 18 px, so the rows below keep their distance
// from the header.
int messageHeight (const juce::String& message, int width)
{
    return juce::jmax (measureTextHeight (message, width), minimumMessageHeight);
}
} // namespace

// The client is held by reference and must outlive this dialog. A product name that is blank after
// trimming becomes "Product", which the title and the toggle's label then use.
WelcomeDialog::WelcomeDialog (TelemetryClient& client, Config config)
    : telemetry (client),
      productName (client.getConfig().productName.trim()),
      message (config.message.trim()),
      termsLink ("Terms & Privacy", juce::URL (config.termsUrl))
{
    if (productName.isEmpty())
        productName = "Product";

    setName ("Welcome to " + productName);
    // Clicks on the backdrop stop here instead of reaching components behind the card.
    setInterceptsMouseClicks (true, true);

    telemetryToggle.setLookAndFeel (&toggleLookAndFeel);
    telemetryToggle.setButtonText ("Help improve " + productName);
    // A starting state without notification; showIfNeeded() replaces it with the stored choice
    // before showing the card.
    telemetryToggle.setToggleState (true, juce::dontSendNotification);
    telemetryToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    telemetryToggle.setTooltip (disclosure());
    addAndMakeVisible (telemetryToggle);

    termsLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (termsLink);

    continueButton.setLookAndFeel (&buttonLookAndFeel);
    continueButton.getProperties().set ("isPrimary", true);
    continueButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    continueButton.onClick = [this]
    { complete(); };
    addAndMakeVisible (continueButton);

    applyColours();
}

// The controls do not own their look-and-feel objects. Detaching them first keeps destruction
// independent of the order in which the members are declared.
WelcomeDialog::~WelcomeDialog()
{
    telemetryToggle.setLookAndFeel (nullptr);
    continueButton.setLookAndFeel (nullptr);
}

// When no welcome is due it returns before touching the toggle or the visibility.
bool WelcomeDialog::showIfNeeded()
{
    if (!telemetry.shouldShowWelcome())
        return false;

    // Only a user who has never chosen starts ticked: one who opted out stays out unless they tick.
    telemetryToggle.setToggleState (telemetry.getStoredConsentChoice().value_or (true), juce::dontSendNotification);
    setVisible (true);
    return true;
}

// The choice is read first and stored before the welcome is acknowledged. The callback comes last,
// so the owner is told when the client has been updated and the card is hidden; an empty callback
// is skipped.
void WelcomeDialog::complete()
{
    const bool consent = telemetryToggle.getToggleState();
    telemetry.setTelemetryEnabled (consent);
    telemetry.acknowledgeWelcome();
    setVisible (false);
    if (onComplete)
        onComplete (consent);
}

// Centres the card with at least 12 px free at the sides and 4 px above and below. In an 800 x 600
// area, avail is 776 and w is 540, so x is 12 + 118 = 130 and the texts wrap at 504. With texts 40
// and 60 high, h is 151 + 100 = 251 and y is 4 + 170 = 174. In a low area the height is cut to
// what fits.
juce::Rectangle<int> WelcomeDialog::getDialogBounds (juce::Rectangle<int> area) const
{
    const int avail = juce::jmax (area.getWidth() - 24, 0);
    const int w = juce::jmin (avail, cardMaxWidth);
    const int textWidth = juce::jmax (w - 2 * sideMargin, 1);
    const int mh = messageHeight (message, textWidth);
    const int dh = measureTextHeight (disclosure(), textWidth);
    const int availH = juce::jmax (area.getHeight() - 8, 0);
    const int h = juce::jmin (availH, fixedHeight + mh + dh);
    return {area.getX() + 12 + (avail - w) / 2, area.getY() + 4 + (availH - h) / 2, w, h};
}

// Refreshes both look-and-feel objects from the theme, then sets colours on the controls
// themselves, which take precedence over those of the look and feel.
void WelcomeDialog::applyColours()
{
    theme::applyToLookAndFeel (toggleLookAndFeel);
    theme::applyToLookAndFeel (buttonLookAndFeel);

    const auto accent = dialogs::accentColour();
    telemetryToggle.setColour (juce::ToggleButton::textColourId, theme::roleColour (theme::role::text));
    telemetryToggle.setColour (juce::ToggleButton::tickColourId, accent);
    telemetryToggle.setColour (juce::ToggleButton::tickDisabledColourId, theme::roleColour (theme::role::overlay0));
    termsLink.setColour (juce::HyperlinkButton::textColourId, theme::readableOnBackground (accent));
    continueButton.setColour (juce::TextButton::buttonColourId, accent);
    // The label must be readable on the accent fill, not on the card. Both toggle states get the
    // same colour, because drawButtonText picks one by state.
    const auto onAccent = theme::readableTextOn (accent, 4.5f);
    continueButton.setColour (juce::TextButton::textColourOffId, onAccent);
    continueButton.setColour (juce::TextButton::textColourOnId, onAccent);
}

void WelcomeDialog::lookAndFeelChanged()
{
    applyColours();
    repaint();
}

void WelcomeDialog::resized()
{
    const auto card = getDialogBounds (getLocalBounds());
    const int x0 = card.getX() + sideMargin;
    const int tw = juce::jmax (card.getWidth() - 2 * sideMargin, 0);

    // The header takes its height first and the footer what remains: a card 60 high gets 45 and
    // 15, so the bands never overlap.
    const int hh = juce::jmin (card.getHeight(), headerHeight);
    const int fh = juce::jmin (card.getHeight() - hh, footerHeight);
    const int fy = card.getBottom() - fh;
    // A full footer of 40 gives a button 28 high with 6 px above and below; a footer under 12
    // gives 0, not a negative height.
    const int buttonHeight = juce::jmax (fh, 12) - 12;

    const int cw = juce::jmin (tw, 88);
    continueButton.setBounds (x0 + tw - cw, fy + 6, cw, buttonHeight);
    // The button has first claim on the width; the link gets the rest, up to 144 px.
    termsLink.setBounds (x0, fy + 6, juce::jmin (juce::jmax (tw - cw, 0), 144), buttonHeight);

    // The rows are taken in the order that fixedHeight and getDialogBounds add up. For the card
    // 251 high, the column has 251 - 45 - 40 - 20 = 146, exactly 40 + 6 + 18 + 22 + 60.
    DialogColumn column (x0, card.getY() + hh + bodyMargin, tw, card.getHeight() - hh - fh - 2 * bodyMargin);

    messageArea = column.take (messageHeight (message, tw));
    column.take (messageGap);
    privacyHeadingArea = column.take (headingHeight);
    telemetryToggle.setBounds (column.take (toggleHeight));
    disclosureArea = column.take (measureTextHeight (disclosure(), tw));
}

// Works from back to front: backdrop, card, bands, texts, outline. The child controls are painted
// afterwards, on top. Header and footer heights repeat the sums in resized() and must change
// together with them.
void WelcomeDialog::paint (juce::Graphics& g)
{
    dialogs::fillBackdrop (g, getLocalBounds(), 0.85f, 0.42f);

    const auto card = getDialogBounds (getLocalBounds());
    const int x0 = card.getX() + sideMargin;
    const int tw = juce::jmax (card.getWidth() - 2 * sideMargin, 0);
    const auto inner = dialogs::cardShape (card);
    const auto text = theme::roleColour (theme::role::text);
    const auto mantle = theme::roleColour (theme::role::mantle);

    g.setColour (theme::roleColour (theme::role::base));
    g.fillRoundedRectangle (inner, 6.0f);

    const int hh = juce::jmin (card.getHeight(), headerHeight);
    dialogs::fillBand (g, card.withHeight (hh).toFloat(), 6.0f, true, mantle);
    g.setColour (text);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawFittedText ("Welcome to " + productName, x0, card.getY(), tw, juce::jmax (hh, 0), juce::Justification::centredLeft, 1);

    const int fh = juce::jmin (card.getHeight() - hh, footerHeight);
    const int fy = card.getBottom() - fh;
    dialogs::fillBand (g, juce::Rectangle<int> (card.getX(), fy, card.getWidth(), fh).toFloat(), 6.0f, false, mantle.withAlpha (0.72f));
    g.setColour (theme::roleColour (theme::role::surface2).withAlpha (0.38f));
    g.drawLine ((float)card.getX() + 1.0f, (float)fy, (float)card.getRight() - 1.0f, (float)fy, 1.0f);

    drawWrappedText (g, message, text, messageArea);

    g.setColour (theme::readableOnBackground (dialogs::accentColour()));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText ("Privacy", privacyHeadingArea, juce::Justification::centredLeft, 1);

    const auto base = theme::roleColour (theme::role::base);
    // Moves the softer text colour away from the card's base colour until the small print reaches
    // a contrast of about 4.5.
    drawWrappedText (g, disclosure(), theme::adjustForContrast (theme::roleColour (theme::role::subtext1), base, 4.5f), disclosureArea);

    // Drawn after the bands, which would otherwise cover the inner half of this 2 px line.
    g.setColour (theme::roleColour (theme::role::overlay2));
    g.drawRoundedRectangle (inner, 6.0f, 2.0f);
}
} // namespace trovik
