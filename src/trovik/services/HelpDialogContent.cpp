/*
 * Lays out and paints the scrolled body of the help dialog. Setters store state, and
 * layoutForWidth turns that state and the owner's configuration into text blocks, box rectangles
 * and child bounds. It works downward with a running y that each part takes and returns, then sets
 * the component's height, which gives the viewport its scroll range. Painting only draws the
 * stored boxes and blocks, so a change of update notice, width or text colour shows after the next
 * layoutForWidth.
 */
#include "trovik/services/HelpDialogContent.h"

#include "trovik/services/DialogCardPainting.h"
#include "trovik/services/HelpDialog.h"
#include "trovik/services/MakerPages.h"
#include "trovik/services/TelemetryClient.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr int restoreCopyTextAfterMs = 1200;
constexpr int margin = 20;
constexpr int narrowUpdateBelow = 520;
constexpr int narrowMcpBelow = 460;

juce::Colour readableAccent()
{
    return theme::readableOnBackground (dialogs::accentColour());
}

juce::Colour readableRole (int role)
{
    return theme::readableOnBackground (theme::roleColour (role));
}
} // namespace

// Reads the dialog's configuration while the dialog itself is still being constructed. This works
// because HelpDialog declares config before content, and that order must stay.
HelpDialogContent::HelpDialogContent (HelpDialog& dialog)
    : downloadLink ("Download update", juce::URL()),
      owner (dialog),
      mcpSetupLink ("Set up Trovik MCP", juce::URL (services::makerPages::mcpSetup())),
      termsLink ("Terms & Privacy", juce::URL (services::makerPages::terms())),
      noticesLink ("Third-party notices", juce::URL (services::makerPages::thirdPartyNotices())),
      creditLink (dialog.getConfig().creditLinkText, juce::URL (dialog.getConfig().creditLinkUrl))
{
    const auto& config = owner.getConfig();

    for (auto* link : {&downloadLink, &mcpSetupLink, &termsLink, &noticesLink, &creditLink})
    {
        addAndMakeVisible (link);
        link->setFont (juce::Font (14.0f, juce::Font::bold), false, juce::Justification::centredLeft);
        link->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    telemetryToggle.setButtonText ("Help improve " + config.productName);
    telemetryToggle.setTooltip (TelemetryClient::getSummaryDisclosureText());
    // The button has already flipped when this runs, so the callback gets the new state. The
    // callback is looked up at each click and may be set later.
    telemetryToggle.onClick = [this]
    {
        if (owner.onTelemetryChanged)
            owner.onTelemetryChanged (telemetryToggle.getToggleState());
    };
    addAndMakeVisible (telemetryToggle);

    addAndMakeVisible (copyIdButton);
    copyIdButton.setTooltip ("Copy this " + config.productName + " MCP instance ID");
    copyIdButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Stays disabled until setMcpInstanceId brings an ID that is not empty.
    copyIdButton.setEnabled (false);
    copyIdButton.onClick = [this]
    { copyInstanceId(); };

    instanceIdLabel.setFont (juce::Font (13.0f));
    instanceIdLabel.setTitle ("Current instance ID");
    instanceIdLabel.setBorderSize ({});
    addAndMakeVisible (instanceIdLabel);
    applyColours();
}

HelpDialogContent::~HelpDialogContent() = default;

// An empty updateVersion is what hides the notice, so a version without a download address is
// dropped. The caller must lay the body out afterwards, as HelpDialog::setUpdateInfo does through
// resized.
void HelpDialogContent::setUpdateInfo (const juce::String& latestVersion, const juce::String& downloadUrl)
{
    updateVersion = downloadUrl.isNotEmpty() ? latestVersion : juce::String();
    downloadLink.setURL (juce::URL (downloadUrl));
}

void HelpDialogContent::setMcpInstanceId (const juce::String& instanceId)
{
    mcpInstanceId = instanceId;
    copyIdButton.setEnabled (instanceId.isNotEmpty());
    instanceIdLabel.setText (instanceId, juce::dontSendNotification);
}

void HelpDialogContent::setTelemetryToggle (bool enabled)
{
    telemetryToggle.setToggleState (enabled, juce::dontSendNotification);
}

// Covers only the child components. Paragraph colours are fixed when addTextBlock builds them, so
// a theme change also needs layoutForWidth.
void HelpDialogContent::applyColours()
{
    for (auto* link : {&mcpSetupLink, &termsLink, &noticesLink, &creditLink})
        link->setColour (juce::HyperlinkButton::textColourId, readableAccent());
    downloadLink.setColour (juce::HyperlinkButton::textColourId, readableRole (theme::role::pink));
    instanceIdLabel.setColour (juce::Label::textColourId, theme::roleColour (theme::role::text));
}

void HelpDialogContent::copyInstanceId()
{
    if (mcpInstanceId.isEmpty())
        return;

    juce::SystemClipboard::copyTextToClipboard (mcpInstanceId);
    copyIdButton.setButtonText ("Copied");
    // The dialog may be gone before the delay ends. The SafePointer then reads as null and the
    // callback does nothing.
    juce::Timer::callAfterDelay (restoreCopyTextAfterMs, [self = juce::Component::SafePointer<HelpDialogContent> (this)]
                                 {
                                     if (self != nullptr)
                                         self->copyIdButton.setButtonText ("Copy ID"); });
}

// Font, colour and wrapping are fixed in the stored layout, and painting only draws it. The height
// is rounded up, so 33.2 becomes 34 and the next item cannot overlap the last line. Callers add
// the returned height to their own y, since nothing here remembers a position.
int HelpDialogContent::addTextBlock (const juce::String& text, int x, int y, int width, juce::Colour colour, float fontHeight, bool bold)
{
    juce::AttributedString s;
    s.append (text, juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain), colour);
    s.setLineSpacing (1.0f);
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);

    TextBlock block;
    block.text = text;
    block.layout.createLayout (s, (float)juce::jmax (width, 1));
    const int height = (int)std::ceil (block.layout.getHeight());
    block.area = juce::Rectangle<int> (x, y, width, height).toFloat();
    blocks.push_back (std::move (block));
    return height;
}

// Rebuilds the whole body, so it can be called again at any time. The blocks are cleared first
// because the parts below append to them. A width of 848 gives a text width of 808, and the
// minimum of 41 keeps it at 1 or more.
void HelpDialogContent::layoutForWidth (int width)
{
    const auto& config = owner.getConfig();
    blocks.clear();
    const int w = juce::jmax (width, 41);
    const int tw = w - 2 * margin;
    const auto subtext1 = readableRole (theme::role::subtext1);

    downloadLink.setVisible (updateVersion.isNotEmpty());
    updateBox = {};
    int y = margin;
    if (updateVersion.isNotEmpty())
    {
        // The narrow form puts the link below the text, the wide form beside it. At 848 the text
        // runs from 32 to 672 and the link from 678 to 816, 12 pixels inside the box's right edge
        // at 828.
        const bool narrow = width < narrowUpdateBelow;
        updateBox = {margin, margin, tw, narrow ? 90 : 64};
        const int lineWidth = narrow ? tw - 24 : tw - 168;
        const int h1 = addTextBlock ("Update available: v" + updateVersion, 32, 30, lineWidth, theme::roleColour (theme::role::text), 15.0f, true);
        // Placed 4 pixels below the heading, which starts at 30 and may wrap to more than one
        // line.
        addTextBlock ("Download the latest " + config.productName + " version.", 32, h1 + 34, lineWidth, subtext1, 13.0f, false);
        downloadLink.setBounds (narrow ? juce::Rectangle<int> (32, 78, 138, 24) : juce::Rectangle<int> (w - 170, 40, 138, 24));
        // The box starts at 20, so adding 44 leaves a 24-pixel gap below it: a height of 64 ends
        // at 84 and the sections start at 108.
        y = updateBox.getHeight() + 44;
    }

    // The order of these calls is the order on the page. Each returns the y where the next part
    // starts.
    y = layoutSections (y, tw);
    y = layoutMcpBlock (y, width, tw);

    y += addTextBlock ("Privacy", margin, y, tw, readableAccent(), 18.0f, true);
    const int toggleTop = y + 8;
    telemetryToggle.setBounds (margin, toggleTop, tw, 24);
    y = toggleTop + 32;
    if (const juce::String summary (TelemetryClient::getSummaryDisclosureText()); summary.isNotEmpty())
        y += addTextBlock (summary, margin, y, tw, subtext1, 14.0f, false) + 12;
    termsLink.setBounds (margin, y, 160, 24);
    // 24 for the link's height and 24 of space before the next heading.
    y += 48;

    y += addTextBlock ("Third-party notices", margin, y, tw, readableAccent(), 18.0f, true) + 8;
    const auto credit = config.creditText.isEmpty() ? juce::String ("Built with JUCE.") : "Built with JUCE. " + config.creditText;
    y += addTextBlock (credit, margin, y, tw, subtext1, 14.0f, false) + 12;
    creditLink.setVisible (config.creditLinkUrl.isNotEmpty());
    // Without a credit address the link takes no space, and the notices link moves up in its
    // place.
    if (config.creditLinkUrl.isNotEmpty())
    {
        creditLink.setBounds (margin, y, tw, 24);
        y += 32;
    }
    noticesLink.setBounds (margin, y, 180, 24);

    // 24 for the last link and 20 for the bottom margin. The explicit repaint is needed because
    // setting an unchanged size does not trigger one, although texts or colours may differ.
    setSize (w, y + 44);
    repaint();
}

int HelpDialogContent::layoutSections (int y, int tw)
{
    // Labels get two fifths of the width, at most 220. For a text width of 808 that is 220: labels
    // wrap at 208, and descriptions start at 240 and are 588 wide, ending at the right margin,
    // 828.
    const int labelColumn = juce::jmin (2 * tw / 5, 220);
    const auto text = theme::roleColour (theme::role::text);
    for (const auto& section : owner.getConfig().sections)
    {
        if (section.title.isNotEmpty())
            y += addTextBlock (section.title, margin, y, tw, readableAccent(), 18.0f, true) + 8;
        if (section.body.isNotEmpty())
            y += addTextBlock (section.body, margin, y, tw, readableRole (theme::role::subtext1), 14.0f, false) + 12;
        for (const auto& item : section.items)
        {
            const int labelHeight = addTextBlock (item.label, margin, y, labelColumn - 12, text, 14.0f, false);
            const int descriptionHeight = addTextBlock (item.description, labelColumn + margin, y, tw - labelColumn, text, 14.0f, false);
            // The taller column sets the row height, with a minimum of 22. Heights of 17 and 34
            // advance y by 36, and two of 17 by 24.
            y += juce::jmax (labelHeight, descriptionHeight, 22) + 2;
        }
        y += 12;
    }
    return y;
}

// Returns y unchanged when the product has no note, so the hidden block leaves no gap. The box is
// emptied before that check, which makes paint skip it.
int HelpDialogContent::layoutMcpBlock (int y, int width, int tw)
{
    const auto& note = owner.getConfig().mcpNote;
    const bool shown = note.isNotEmpty();
    mcpSetupLink.setVisible (shown);
    copyIdButton.setVisible (shown);
    instanceIdLabel.setVisible (shown);
    mcpBox = {};
    if (!shown)
        return y;

    // Recovers the body's full width from the text width: 808 + 40 = 848.
    const int w = tw + 2 * margin;
    const bool narrow = width < narrowMcpBelow;
    y += addTextBlock ("Trovik MCP", margin, y, tw, readableAccent(), 18.0f, true) + 8;
    y += addTextBlock (note, margin, y, tw, readableRole (theme::role::subtext1), 14.0f, false) + 12;
    const int boxHeight = narrow ? 88 : 58;
    mcpBox = {margin, y, tw, boxHeight};
    addTextBlock ("Current instance ID", 32, y + 8, w - 64, theme::roleColour (theme::role::subtext0), 12.0f, true);
    // In the wide form at 848 the ID runs from 32 to 728 and the button from 740 to 816. In the
    // narrow form the button moves below the ID, and the ID uses the box's width less 12 pixels on
    // each side.
    instanceIdLabel.setBounds (32, y + 28, narrow ? tw - 24 : tw - 112, 18);
    copyIdButton.setBounds (w - 108, narrow ? y + 56 : y + 17, 76, 24);
    mcpSetupLink.setBounds (margin, y + boxHeight + 8, 190, 24);
    // The setup link starts 8 below the box and is 24 high, which leaves 24 before the next
    // heading.
    return y + boxHeight + 56;
}

void HelpDialogContent::paint (juce::Graphics& g)
{
    auto drawBox = [&g] (juce::Rectangle<int> box, juce::Colour outline)
    {
        // An empty box marks a part that the last layout left out.
        if (box.isEmpty())
            return;
        g.setColour (theme::roleColour (theme::role::surface0));
        g.fillRoundedRectangle (box.toFloat(), 6.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);
    };
    drawBox (updateBox, readableRole (theme::role::pink));
    drawBox (mcpBox, theme::roleColour (theme::role::surface2));

    // Text comes after the boxes because some blocks lie on top of them.
    for (const auto& block : blocks)
        block.layout.draw (g, block.area);
}
} // namespace trovik
