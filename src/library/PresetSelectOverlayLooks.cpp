/*
 * Places, colours and paints the pattern browser. The child controls get their bounds in resized()
 * from a single computed layout, while paint() draws what lies behind them: the dimmed backdrop,
 * the panel, its header band and the list heading. Control colours are pushed in by applyTheme()
 * on a look-and-feel change, whereas paint() looks its colours up afresh. The heading texts are
 * derived from recentMode, the search box and visibleEntries as they are painted, so a change to
 * those shows only after a repaint.
 */
#include "library/PresetBrowserGeometry.h"
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

// The overlay's layout, painting and colours.

namespace
{
namespace theme = trovik::theme;

const char* const titleText = "Dictionary";

// One text colour serves both toggle states, so only the fill can differ between off and on.
void setButtonColours (juce::Button& button, juce::Colour off, juce::Colour on, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, off);
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
}
} // namespace

// Recent mode wins over a search text. The text is trimmed first, so a search of spaces alone
// still reads "PATTERNS".
juce::String PresetSelectOverlay::listHeadingText() const
{
    if (recentMode)
        return "RECENT";
    return searchBox.getText().trim().isNotEmpty() ? "RESULTS" : "PATTERNS";
}

juce::String PresetSelectOverlay::listCountText() const
{
    const auto count = visibleEntries.size();
    // Exactly one is singular; an empty list reads "0 patterns".
    return juce::String ((int)count) + (count == 1 ? " pattern" : " patterns");
}

void PresetSelectOverlay::lookAndFeelChanged()
{
    applyTheme();
}

void PresetSelectOverlay::applyTheme()
{
    // These two looks are members with colours of their own, so a theme change has to be copied
    // into them here.
    theme::applyToLookAndFeel (menuLookAndFeel);
    theme::applyToLookAndFeel (browserButtonLookAndFeel);

    const auto surface0 = theme::roleColour (theme::role::surface0);
    const auto surface1 = theme::roleColour (theme::role::surface1);
    setButtonColours (categoryButton, surface0, surface0, theme::roleColour (theme::role::text));
    categoryButton.setColour (BrowserButtonLookAndFeel::outlineColourId, theme::roleColour (theme::role::surface2));
    categoryButton.setColour (BrowserButtonLookAndFeel::accentBarColourId, juce::Colours::transparentBlack);
    refreshRecentButtonColours();
    setButtonColours (cancelButton, surface0, surface1, theme::roleColour (theme::role::subtext1));
    setButtonColours (loadButton, surface0, surface1, theme::readableAccent());

    searchBox.setTextToShowWhenEmpty ("Search patterns...", theme::roleColour (theme::role::subtext0));
    theme::styleTextEditor (searchBox);
    emptyLabel.setColour (juce::Label::textColourId, theme::roleColour (theme::role::subtext1));
    repaint();
}

void PresetSelectOverlay::refreshRecentButtonColours()
{
    // Off and on get the same fill in either branch, so recentMode alone decides the look, not the
    // button's toggle state.
    if (recentMode)
    {
        const auto surface1 = theme::roleColour (theme::role::surface1);
        setButtonColours (recentButton, surface1, surface1, theme::readableTextOnSurface1());
    }
    else
    {
        const auto surface0 = theme::roleColour (theme::role::surface0);
        setButtonColours (recentButton, surface0, surface0, theme::roleColour (theme::role::subtext1));
    }
}

void PresetSelectOverlay::resized()
{
    const auto layout = PresetBrowserGeometry::overlayLayout (getWidth(), getHeight());
    recentButton.setBounds (layout.recentButton);
    categoryButton.setBounds (layout.categoryButton);
    searchBox.setBounds (layout.searchBox);
    loadButton.setBounds (layout.loadButton);
    cancelButton.setBounds (layout.cancelButton);
    listViewport.setBounds (layout.listViewport);
    // The label shares the list's bounds, so its message stands where the cards would be.
    emptyLabel.setBounds (layout.listViewport);
    previewPanel.setBounds (layout.previewPanel);
    layoutCards();
}

void PresetSelectOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // A 40 pixel margin on each side: 900 wide gives a panel of 820. Below 80 the size stops at
    // zero instead of going negative.
    const juce::Rectangle<int> panel (40, 40, juce::jmax (0, w - 80), juce::jmax (0, h - 80));

    g.fillAll (theme::getState().palette.isDark ? theme::roleColour (theme::role::mantle).withAlpha ((juce::uint8)0xD9)
                                                : theme::roleColour (theme::role::text).withAlpha ((juce::uint8)0x6B));

    g.setColour (theme::roleColour (theme::role::base));
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);

    g.setColour (theme::roleColour (theme::role::mantle));
    g.fillRoundedRectangle (juce::Rectangle<int> (40, 40, panel.getWidth(), 96).toFloat(), 6.0f);
    // Squares off the header's lower corners: it starts below the 6 pixel top rounding and ends at
    // 136, the same bottom edge as the rounded band.
    g.fillRect (40, 46, panel.getWidth(), 90);

    const juce::Font titleFont (24.0f, juce::Font::bold);
    g.setColour (theme::roleColour (theme::role::text));
    g.setFont (titleFont);
    g.drawText (titleText, 65, 40, panel.getWidth() - 50, 50, juce::Justification::centredLeft, true);

    if (headerNote.isNotEmpty())
    {
        // The note starts 16 pixels after the title. With a title 120 wide in a panel of 820, the
        // offset is 136 and 634 pixels remain; the cap keeps that remainder from going negative.
        const int offset = juce::jmin (juce::roundToInt (titleFont.getStringWidthFloat (titleText)) + 16, panel.getWidth() - 50);
        g.setColour (theme::roleColour (theme::role::subtext1));
        g.setFont (juce::Font (12.5f, juce::Font::plain));
        g.drawText (headerNote, 65 + offset, 40, panel.getWidth() - 50 - offset, 50, juce::Justification::centredLeft, true);
    }

    g.setFont (juce::Font (10.5f, juce::Font::plain));
    g.setColour (theme::roleColour (theme::role::subtext1));
    g.drawText (listHeadingText(), PresetBrowserGeometry::listHeadingLabelArea (w, h), juce::Justification::centredLeft, true);
    g.setColour (theme::roleColour (theme::role::subtext0));
    g.drawText (listCountText(), PresetBrowserGeometry::listHeadingCountArea (w, h), juce::Justification::centredRight, true);

    g.setColour (theme::roleColour (theme::role::overlay2));
    // The 2 pixel stroke is centred one pixel inside the panel, so its outer edge meets the
    // panel's edge. Drawn last, it is not covered by the header band.
    g.drawRoundedRectangle (41.0f, 41.0f, (float)juce::jmax (0, panel.getWidth() - 2), (float)juce::jmax (0, panel.getHeight() - 2), 5.0f, 2.0f);
}
