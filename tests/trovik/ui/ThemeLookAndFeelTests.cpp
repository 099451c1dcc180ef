/*
 * Applies the theme to JUCE's V4 and V2 look and feel objects and reads the colours back. The
 * expected table is worked out from the roles of the appearance being shown, so showAppearance has
 * to come first, then applyToLookAndFeel, then the comparison. V4 also carries a colour scheme of
 * its own, which is checked slot by slot. A few literal colours anchor the results, since the
 * table is built with the same theme functions as the code under test.
 */
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace theme = trovik::theme;
namespace role = trovik::theme::role;
using vexla::test::showAppearance;

namespace
{
juce::Colour c (int colourRole) { return theme::roleColour (colourRole); }

// The 60 ids by their numeric values, so a wrong id name in the code shows up here.
std::vector<std::pair<int, juce::Colour>> expectedColours()
{
    const juce::Colour clear (0x00000000);
    // Lavender, or the role that takes its place in the current family. Focus outlines and the
    // slider thumb share it, so it is looked up once, for the appearance shown at the time of the
    // call.
    const auto mapped13 = c (theme::mapRoleForAppearance (role::lavender));
    // Values follow the current appearance, so a table must not be kept across a change of theme.
    // Most rows are plain roles. The outline and caret used while editing are adjusted to a
    // contrast of 3 against mantle, the background they are drawn on. The text highlights use
    // alpha 0x4c, about 30%, so the text under them stays visible, and the popup background is one
    // step short of opaque at 0xfe.
    return {
        {0x1005700, c (role::base)},                                                         // ResizableWindow::backgroundColourId
        {0x1005701, c (role::text)},                                                         // DocumentWindow::textColourId
        {0x1001800, c (role::base)},                                                         // AlertWindow::backgroundColourId
        {0x1001810, c (role::text)},                                                         // AlertWindow::textColourId
        {0x1001820, c (role::surface2)},                                                     // AlertWindow::outlineColourId
        {0x1000100, c (role::surface0)},                                                     // TextButton::buttonColourId
        {0x1000101, c (role::surface1)},                                                     // TextButton::buttonOnColourId
        {0x1000102, c (role::text)},                                                         // TextButton::textColourOffId
        {0x1000103, c (role::text)},                                                         // TextButton::textColourOnId
        {0x1006501, c (role::text)},                                                         // ToggleButton::textColourId
        {0x1006502, c (role::mauve)},                                                        // ToggleButton::tickColourId
        {0x1006503, c (role::overlay0)},                                                     // ToggleButton::tickDisabledColourId
        {0x1001f00, theme::readableOnBackground (c (role::blue))},                           // HyperlinkButton::textColourId
        {0x1000281, c (role::text)},                                                         // Label::textColourId
        {0x1000280, clear},                                                                  // Label::backgroundColourId
        {0x1000282, clear},                                                                  // Label::outlineColourId
        {0x1000284, c (role::text)},                                                         // Label::textWhenEditingColourId
        {0x1000283, c (role::mantle)},                                                       // Label::backgroundWhenEditingColourId
        {0x1000285, theme::adjustForContrast (mapped13, c (role::mantle), 3.0f)},            // Label::outlineWhenEditingColourId
        {0x1000200, c (role::mantle)},                                                       // TextEditor::backgroundColourId
        {0x1000201, c (role::text)},                                                         // TextEditor::textColourId
        {0x1000202, c (role::overlay2).withAlpha ((juce::uint8)0x4c)},                       // TextEditor::highlightColourId
        {0x1000203, c (role::text)},                                                         // TextEditor::highlightedTextColourId
        {0x1000205, c (role::surface2)},                                                     // TextEditor::outlineColourId
        {0x1000206, mapped13},                                                               // TextEditor::focusedOutlineColourId
        {0x1000207, clear},                                                                  // TextEditor::shadowColourId
        {0x1000204, theme::adjustForContrast (c (role::rosewater), c (role::mantle), 3.0f)}, // CaretComponent::caretColourId
        {0x1000b00, c (role::surface0)},                                                     // ComboBox::backgroundColourId
        {0x1000d00, c (role::surface0)},                                                     // ComboBox::buttonColourId
        {0x1000a00, c (role::text)},                                                         // ComboBox::textColourId
        {0x1000c00, c (role::overlay2)},                                                     // ComboBox::outlineColourId
        {0x1000e00, c (role::subtext0)},                                                     // ComboBox::arrowColourId
        {0x1000f00, mapped13},                                                               // ComboBox::focusedOutlineColourId
        {0x1000700, c (role::mantle).withAlpha ((juce::uint8)0xfe)},                         // PopupMenu::backgroundColourId
        {0x1000600, c (role::text)},                                                         // PopupMenu::textColourId
        {0x1000601, c (role::subtext0)},                                                     // PopupMenu::headerTextColourId
        {0x1000900, c (role::surface1)},                                                     // PopupMenu::highlightedBackgroundColourId
        {0x1000800, theme::readableTextOnSurface1()},                                        // PopupMenu::highlightedTextColourId
        {0x1000400, c (role::overlay2)},                                                     // ScrollBar::thumbColourId
        {0x1000401, clear},                                                                  // ScrollBar::trackColourId
        {0x1000300, clear},                                                                  // ScrollBar::backgroundColourId
        {0x1002800, c (role::mantle)},                                                       // ListBox::backgroundColourId
        {0x1002810, c (role::surface2)},                                                     // ListBox::outlineColourId
        {0x1002820, c (role::text)},                                                         // ListBox::textColourId
        {0x1001b00, c (role::mantle)},                                                       // TooltipWindow::backgroundColourId
        {0x1001c00, c (role::text)},                                                         // TooltipWindow::textColourId
        {0x1001c10, c (role::surface2)},                                                     // TooltipWindow::outlineColourId
        {0x1001200, c (role::surface1)},                                                     // Slider::backgroundColourId
        {0x1001310, c (role::mauve)},                                                        // Slider::trackColourId
        {0x1001300, mapped13},                                                               // Slider::thumbColourId
        {0x1001311, c (role::mauve)},                                                        // Slider::rotarySliderFillColourId
        {0x1001312, c (role::surface1)},                                                     // Slider::rotarySliderOutlineColourId
        {0x1001400, c (role::text)},                                                         // Slider::textBoxTextColourId
        {0x1001500, c (role::mantle)},                                                       // Slider::textBoxBackgroundColourId
        {0x1001600, c (role::overlay2).withAlpha ((juce::uint8)0x4c)},                       // Slider::textBoxHighlightColourId
        {0x1001700, c (role::surface2)},                                                     // Slider::textBoxOutlineColourId
        {0x1005400, c (role::surface2)},                                                     // GroupComponent::outlineColourId
        {0x1005410, c (role::subtext1)},                                                     // GroupComponent::textColourId
        {0x1004010, c (role::text)},                                                         // DrawableButton::textColourId
        {0x1004013, c (role::text)},                                                         // DrawableButton::textColourOnId
    };
}

// Reads what the object really holds, as plain ARGB numbers, so that two states can be compared as
// a whole. The expected table lends its ids and their order; its colours are ignored here. The
// order is the same in each call, so equal positions mean equal ids.
std::vector<juce::uint32> colourTable (juce::LookAndFeel& lookAndFeel)
{
    std::vector<juce::uint32> table;
    for (const auto& [id, colour] : expectedColours())
        table.push_back (lookAndFeel.findColour (id).getARGB());
    // V2 has no colour scheme, so its cast gives null and its table ends after the 60 ids. For V4
    // the scheme's slots follow, because a change there would not have to show in the ids.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&lookAndFeel))
        for (int slot = 0; slot < juce::LookAndFeel_V4::ColourScheme::numColours; ++slot)
            table.push_back (v4->getCurrentColourScheme().getUIColour ((juce::LookAndFeel_V4::ColourScheme::UIColour)slot).getARGB());
    return table;
}
} // namespace

TEST (ThemeLookAndFeel, EveryAppearanceFillsAllSixtyIds)
{
    for (int index = 0; index < theme::appearanceCount; ++index)
    {
        SCOPED_TRACE (theme::appearances[index].id);
        showAppearance (index);
        // Fresh objects for each appearance, so a colour the theme fails to set shows JUCE's
        // default instead of a leftover from the appearance before.
        juce::LookAndFeel_V4 v4;
        juce::LookAndFeel_V2 v2;
        // Remembered before the theme is applied, as the value that V2 must still have afterwards.
        const auto v2ProgressBar = v2.findColour (juce::ProgressBar::backgroundColourId);
        theme::applyToLookAndFeel (v4);
        theme::applyToLookAndFeel (v2);

        const auto expected = expectedColours();
        // A row lost from the table would otherwise go unnoticed, because the loop below checks
        // just what the table lists. The test stops here if the count is off.
        ASSERT_EQ (expected.size(), (size_t)60);
        // On V4 this also guards an order: setting a colour scheme makes JUCE fill in its standard
        // colours again, so the scheme has to be set before the ids. The other way round, the
        // scheme's colours would replace the ones expected here.
        for (const auto& [id, colour] : expected)
        {
            EXPECT_EQ (v4.findColour (id), colour) << juce::String::toHexString (id);
            EXPECT_EQ (v2.findColour (id), colour) << juce::String::toHexString (id);
        }

        using Scheme = juce::LookAndFeel_V4::ColourScheme;
        const auto& scheme = v4.getCurrentColourScheme();
        // The scheme's nine slots with the roles they take. Controls whose ids are not in the
        // table get their colours from these, so a wrong slot would show up there and not in the
        // check above.
        const std::pair<Scheme::UIColour, int> slots[] = {
            {Scheme::windowBackground, role::base}, {Scheme::widgetBackground, role::surface0}, {Scheme::menuBackground, role::mantle}, {Scheme::outline, role::surface2}, {Scheme::defaultText, role::text}, {Scheme::defaultFill, role::mauve}, {Scheme::highlightedText, role::text}, {Scheme::highlightedFill, role::surface1}, {Scheme::menuText, role::text}};
        // The slot number is printed on failure, as the enum has no readable form of its own.
        for (const auto& [slot, colourRole] : slots)
            EXPECT_EQ (scheme.getUIColour (slot), c (colourRole)) << (int)slot;

        // A standard colour outside the 60 ids comes from the new scheme on V4; V2 keeps its own.
        EXPECT_EQ (v4.findColour (juce::ProgressBar::backgroundColourId), c (role::surface0));
        // Nothing derives this colour on V2, so it must be exactly the one read before the theme
        // was applied.
        EXPECT_EQ (v2.findColour (juce::ProgressBar::backgroundColourId), v2ProgressBar);
    }
}

// Compares with fixed colours first, then applies the theme a second time and expects no
// difference. The second part would fail if a colour were worked out from what the object already
// holds, such as an alpha multiplied on every pass.
TEST (ThemeLookAndFeel, NamedColoursPerAppearanceAndRepeatability)
{
    struct Case
    {
        const char* appearance;
        int id;
        juce::uint32 expected;
    };
    // The popup row shows the alpha at work: 0xfe in front of the opaque colour 181825. The other
    // two rows take the focus outline through the role mapping in two different families.
    const Case cases[] = {
        {"catppuccin-mocha", juce::PopupMenu::backgroundColourId, 0xfe181825},
        {"dracula", juce::TextEditor::focusedOutlineColourId, 0xffd6acff},
        {"cupertino-dark", juce::TextEditor::focusedOutlineColourId, 0xff0a84ff},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.appearance);
        showAppearance (entry.appearance);
        juce::LookAndFeel_V4 v4;
        juce::LookAndFeel_V2 v2;
        theme::applyToLookAndFeel (v4);
        theme::applyToLookAndFeel (v2);
        // Both kinds of look and feel must give the same number, although V4 also goes through its
        // scheme.
        EXPECT_EQ (v4.findColour (entry.id).getARGB(), entry.expected);
        EXPECT_EQ (v2.findColour (entry.id).getARGB(), entry.expected);

        // Taken after the first pass and compared after the second. On V4 this covers the scheme
        // slots as well as the ids.
        const auto firstV4 = colourTable (v4);
        const auto firstV2 = colourTable (v2);
        // The same objects are used again on purpose: new ones would start from JUCE's defaults
        // and could not show a colour that drifts.
        theme::applyToLookAndFeel (v4);
        theme::applyToLookAndFeel (v2);
        EXPECT_EQ (colourTable (v4), firstV4);
        EXPECT_EQ (colourTable (v2), firstV2);
    }
}
