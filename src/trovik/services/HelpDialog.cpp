/*
 * Builds the dialog's frame and connects its controls to links and callbacks, while the scrolled
 * body is left to HelpDialogContent. computeGeometry is the one source of positions: resized
 * places the child components from it and paint draws the card from it, so both must pass the same
 * size and guide flag. Setters forward to the content, and a change that alters the body's height
 * must be followed by a new layout. A theme change arrives through lookAndFeelChanged, which
 * recolours the controls and lays the text out again.
 */
#include "trovik/services/HelpDialog.h"

#include "trovik/services/BrowserLauncher.h"
#include "trovik/services/DialogCardPainting.h"
#include "trovik/services/HelpDialogIcons.h"
#include "trovik/services/MakerPages.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr int maxCardWidth = 880;
constexpr int maxCardHeight = 680;
constexpr int headerHeight = 55;
constexpr int footerHeight = 38;
constexpr int bodyInset = 10;
constexpr int contentPadding = 12;
constexpr int wideIconsFrom = 560;
} // namespace

// Pure arithmetic on the size. For 1000 x 700 the margin is 40 (700 / 12 = 58, capped), leaving
// 920 x 620 inside, so the card is 880 x 620 at (60, 40). Small sizes clamp to 0 instead of going
// negative.
HelpDialog::Geometry HelpDialog::computeGeometry (int width, int height, bool hasGuide)
{
    Geometry geometry;
    const int margin = juce::jmin (juce::jmin (width, height) / 12, 40);
    const int innerWidth = width - 2 * margin;
    const int innerHeight = juce::jmax (height - 2 * margin, 0);
    const int cardWidth = juce::jmin (juce::jmax (innerWidth, 0), maxCardWidth);
    const int cardHeight = juce::jmin (innerHeight, maxCardHeight);
    geometry.card = {margin + (juce::jmax (innerWidth, 0) - cardWidth) / 2, margin + (innerHeight - cardHeight) / 2, cardWidth, cardHeight};

    const auto card = geometry.card;
    // The button's right edge lies 25 pixels inside the card: with the card at x 60 and 880 wide
    // it runs from 847 to 915.
    geometry.closeButton = {card.getX() + juce::jmax (cardWidth, 50) - 93, card.getY() + 15, 68, 24};

    // Tested against the space inside the margins, not the card's capped width.
    const bool wide = innerWidth >= wideIconsFrom;
    const int size = wide ? 24 : 20;
    const int spacing = wide ? 30 : 24;
    const int iconY = geometry.closeButton.getCentreY() - size / 2;
    // Counting back from the close button keeps the last icon in the same place with or without a
    // guide. With the button at 847 and spacing 30, four icons start at 715 and three at 745, and
    // both rows end with an icon at 805.
    const int firstX = geometry.closeButton.getX() + (hasGuide ? -4 : -3) * spacing - 12;
    for (int i = 0; i < (hasGuide ? 4 : 3); ++i)
        geometry.icons[(size_t)i] = {firstX + i * spacing, iconY, size, size};

    // A short card gives its height to the header first, then to the footer, and the body gets the
    // rest. A height of 620 leaves 620 - 55 - 38 = 527 for the body, and a viewport of 507 after
    // its insets.
    const int hh = juce::jmin (innerHeight, headerHeight);
    const int fh = juce::jmin (cardHeight - hh, footerHeight);
    const int bodyHeight = cardHeight - hh - fh;
    geometry.viewport = {card.getX() + bodyInset, card.getY() + hh + bodyInset, juce::jmax (cardWidth - 2 * bodyInset, 0),
                         juce::jmax (bodyHeight - 2 * bodyInset, 0)};
    // The floor of 13 keeps the result at 1 or more. A viewport 860 wide gives 848.
    geometry.contentWidth = juce::jmax (geometry.viewport.getWidth(), 13) - contentPadding;
    return geometry;
}

HelpDialog::HelpDialog (HelpDialogConfig configToUse)
    : config (std::move (configToUse))
{
    lookAndFeel.applyColours();

    // False because content is a member: the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    // The third flag keeps vertical scrolling possible even when no scroll bar is showing.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setSingleStepSizes (16, 48);
    viewport.setScrollBarThickness (6);

    setTitle ("Help & Privacy");
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setLookAndFeel (&lookAndFeel);
    tooltipWindow.setLookAndFeel (&lookAndFeel);
    tooltipWindow.setOpaque (false);

    addAndMakeVisible (viewport);
    addAndMakeVisible (closeButton);
    closeButton.setTitle ("Close");
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this]
    {
        setVisible (false);
        if (onClose)
            onClose();
    };

    setupLinkIcon (websiteButton, "Open Trovik website", services::makerPages::home());
    setupLinkIcon (discordButton, "Join Trovik on Discord", services::makerPages::communityInvitation());
    setupIcon (emailButton, "Contact TROVIK support");
    // The callback is looked up at click time, so onContactSupport may be set after construction.
    emailButton.onClick = [this]
    {
        if (onContactSupport)
            onContactSupport();
        else
            services::openInBrowser (services::makerPages::contact());
    };
    setupLinkIcon (documentationButton, "Open " + config.productName + " user guide", config.guideUrl);

    applyColours();
}

HelpDialog::~HelpDialog()
{
    // Must come first: clearing the look and feel below calls lookAndFeelChanged, which would
    // otherwise recolour and lay out a dialog that is being taken down. The look and feel pointers
    // are cleared here, while the object they point to still exists.
    destroying = true;
    viewport.setViewedComponent (nullptr, false);
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void HelpDialog::setupIcon (juce::DrawableButton& button, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setEdgeIndent (2);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
}

void HelpDialog::setupLinkIcon (juce::DrawableButton& button, const juce::String& tooltip, const juce::String& link)
{
    // Has to run before the visibility is set below, because setupIcon makes the button visible.
    setupIcon (button, tooltip);
    button.onClick = [link]
    { services::openInBrowser (link); };
    // A link without an address would do nothing: its icon hides.
    button.setVisible (link.isNotEmpty());
}

// The content only stores the values. The layout run through resized is what shows or hides the
// notice and moves the sections below it.
void HelpDialog::setUpdateInfo (const juce::String& latestVersion, const juce::String& downloadUrl)
{
    // A download page that is not a safe https address is treated as none: nothing to announce.
    const auto page = services::isSafeHttpsUrl (downloadUrl) ? downloadUrl : juce::String();
    content.setUpdateInfo (latestVersion, page);
    resized();
}

// No new layout is needed: the block's visibility depends on the configured note, and its size
// does not depend on the ID.
void HelpDialog::setMcpInstanceId (const juce::String& instanceId)
{
    content.setMcpInstanceId (instanceId);
}

juce::String HelpDialog::getMcpInstanceId() const
{
    return content.getMcpInstanceId();
}

void HelpDialog::setTelemetryToggle (bool enabled)
{
    content.setTelemetryToggle (enabled);
}

juce::String HelpDialog::getVersionText() const
{
    return "v" + config.version;
}

// Runs at construction and on each look and feel change. The content's links and label are
// recoloured here too, but its paragraphs keep their old colours until layoutForWidth runs.
void HelpDialog::applyColours()
{
    lookAndFeel.applyColours();
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, dialogs::accentColour());
    content.applyColours();

    const auto normal = theme::roleColour (theme::role::text);
    const auto hover = theme::readableOnBackground (dialogs::accentColour());
    helpIcons::apply (websiteButton, helpIcons::website, normal, hover);
    helpIcons::apply (discordButton, helpIcons::community, normal, hover);
    helpIcons::apply (emailButton, helpIcons::email, normal, hover);
    helpIcons::apply (documentationButton, helpIcons::documentation, normal, hover);
}

void HelpDialog::lookAndFeelChanged()
{
    if (destroying)
        return;
    applyColours();
    // The width is 0 until the dialog has been given a size, and then there is nothing to lay out.
    // Otherwise this gives the same width as computeGeometry: 13 gives 1, 14 gives 2, 860 gives
    // 848. The layout must be redone because text colours are stored in the paragraphs.
    const int width = viewport.getWidth();
    if (width > 0)
        content.layoutForWidth (width < 14 ? 1 : width - contentPadding);
    repaint();
}

// Plain Escape closes the dialog just as the close button does and is consumed. Other keys, Escape
// with a modifier included, go to the viewport for scrolling.
bool HelpDialog::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool modified = modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !modified)
    {
        setVisible (false);
        if (onClose)
            onClose();
        return true;
    }
    return viewport.keyPressed (key);
}

void HelpDialog::resized()
{
    const auto geometry = computeGeometry (getWidth(), getHeight(), config.guideUrl.isNotEmpty());
    closeButton.setBounds (geometry.closeButton);
    websiteButton.setBounds (geometry.icons[0]);
    discordButton.setBounds (geometry.icons[1]);
    emailButton.setBounds (geometry.icons[2]);
    // Without a guide this rectangle is empty, and the button was already hidden at construction.
    documentationButton.setBounds (geometry.icons[3]);
    viewport.setBounds (geometry.viewport);
    content.layoutForWidth (geometry.contentWidth);
    repaint();
}

void HelpDialog::paint (juce::Graphics& g)
{
    dialogs::fillBackdrop (g, getLocalBounds(), 0xd9 / 255.0f, 0x6b / 255.0f);

    const auto geometry = computeGeometry (getWidth(), getHeight(), config.guideUrl.isNotEmpty());
    const auto card = geometry.card;
    const auto r = dialogs::cardShape (card);
    const auto mantle = theme::roleColour (theme::role::mantle);

    g.setColour (theme::roleColour (theme::role::base));
    g.fillRoundedRectangle (r, 6.0f);

    dialogs::fillBand (g, r.withBottom (juce::jmax (r.getY(), (float)(card.getY() + headerHeight))), 6.0f, true, mantle);
    g.setColour (theme::roleColour (theme::role::text));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    // The title starts 25 pixels into the card and stops 8 pixels before the first icon, hence 33.
    // With the card at 60 and the icon at 715 it gets 622 pixels.
    g.drawFittedText ("Help & Privacy", card.getX() + 25, card.getY(), juce::jmax (geometry.icons[0].getX() - card.getX() - 33, 1),
                      headerHeight, juce::Justification::centredLeft, 1, 0.75f);

    const float footerTop = (float)(card.getY() + card.getHeight() - footerHeight);
    // On a card shorter than the footer, footerTop lies above the card. On an ordinary one the
    // band runs from there to the card's bottom edge.
    dialogs::fillBand (g, r.withTop (juce::jmin (footerTop, r.getBottom())), 6.0f, false, mantle);
    g.setColour (theme::roleColour (theme::role::surface2).withAlpha ((juce::uint8)0x80));
    g.drawLine (r.getX(), footerTop, (float)card.getRight(), footerTop, 1.0f);

    // The text's right edge lines up with the close button's, 25 pixels inside the card: at x 60
    // and 880 wide it runs from 825 to 915. The minimum span of 50 keeps the width from going
    // negative.
    const int span = juce::jmax (card.getWidth(), 50);
    const int versionWidth = juce::jmin (span, 140);
    g.setColour (theme::roleColour (theme::role::subtext0));
    g.setFont (juce::Font (12.0f));
    g.drawText (getVersionText(), card.getX() + span - versionWidth + 25, (int)footerTop, versionWidth - 50, footerHeight,
                juce::Justification::centredRight, true);

    // The outline comes last so that the header and footer bands do not paint over it.
    g.setColour (theme::roleColour (theme::role::overlay2));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}
} // namespace trovik
