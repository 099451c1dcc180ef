/*
 * Runs the theme chooser button from click to stored choice. A click refreshes the menu's look,
 * places the options, builds a menu that suits the room there and shows it. The result arrives
 * later as an item id, which handleMenuResult turns into a selection. applyAndSave then stores and
 * applies that selection, and callers can also use it without the menu.
 */
#include "trovik/ui/ThemeMenu.h"

#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeDots.h"
#include "trovik/ui/ThemeSelectionSaving.h"

namespace trovik
{
namespace
{
// JUCE reports 0 when a menu is dismissed, so the ids start at 1. The mode ids 1 to 3 must stay
// clear of the family range that starts at firstFamilyItemId.
constexpr int firstModeItemId = 1;
// The position is the mode value stored in a selection: 0 dark, 1 light, 2 follow system.
constexpr const char* modeItemTexts[] = {"Dark", "Light", "Follow system"};
constexpr int modeCount = 3;

// The space a menu needs around it inside its parent beyond its own border.
constexpr int parentMargin = 26;

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha ((juce::uint8)juce::jmin (
        255, juce::roundToInt (colour.getAlpha() * factor)));
}
} // namespace

// Members are initialised in declaration order, so settings reads both arguments before they are
// moved from. It must stay declared ahead of settingsFolder and baseFolder.
ThemeMenu::ThemeMenu (juce::String settingsFolderToUse,
                      juce::File baseFolderToUse)
    : settings (settingsFolderToUse, baseFolderToUse),
      settingsFolder (std::move (settingsFolderToUse)),
      baseFolder (std::move (baseFolderToUse))
{
    setName ("Colour theme");
    setTooltip ("Choose the colour theme. Your choice is remembered.");
    onClick = [this]
    { showMenuFor (*this); };
    theme::addListener (this);
    updateButtonText();
}

ThemeMenu::~ThemeMenu()
{
    theme::removeListener (this);
}

void ThemeMenu::showMenuFor (juce::Component& target)
{
    // The refresh comes first because measuring the menu depends on this look and feel. Its
    // colours come from this button even when the menu is attached to another target.
    menuLookAndFeel.refresh (*this);
    const auto options = PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options()
            .withTargetComponent (&target)
            .withMaximumNumColumns (1)
            .withStandardItemHeight (standardItemHeight));
    auto menu = buildMenuFor (options);
    menu.setLookAndFeel (&menuLookAndFeel);
    menus.show (std::move (menu), options, makeResultHandler (*this));
}

juce::PopupMenu
ThemeMenu::buildMenuFor (const juce::PopupMenu::Options& options)
{
    // The single column is built first so it can be measured. Without a parent component there is
    // no height to compare with, and it stays.
    auto menu = buildMenu (false);
    if (auto* parent = options.getParentComponent())
    {
        // With a parent 400 high and a border of 2, 400 - 4 - 26 leaves 370 for the items.
        const auto available = parent->getHeight() -
                               2 * menuLookAndFeel.getPopupMenuBorderSize() -
                               parentMargin;
        if (measureMenuHeight (menuLookAndFeel, menu, standardItemHeight) >
            available)
            menu = buildMenu (true);
    }
    return menu;
}

juce::PopupMenu ThemeMenu::buildMenu (bool twoColumns) const
{
    const auto current = theme::getState().selection;
    juce::PopupMenu menu;
    for (int mode = 0; mode < modeCount; ++mode)
        menu.addItem (firstModeItemId + mode, modeItemTexts[mode], true,
                      current.mode == mode);

    if (twoColumns)
        menu.addColumnBreak();
    else
        menu.addSeparator();

    for (int family = 0; family < theme::familyCount; ++family)
        menu.addItem (ThemeMenuLookAndFeel::firstFamilyItemId + family,
                      juce::CharPointer_UTF8 (theme::families[family].displayName),
                      true, current.family == family);
    return menu;
}

int ThemeMenu::measureMenuHeight (juce::LookAndFeel& lookAndFeel,
                                  const juce::PopupMenu& menu, int itemHeight)
{
    auto* methods =
        dynamic_cast<juce::PopupMenu::LookAndFeelMethods*> (&lookAndFeel);
    if (methods == nullptr)
        return 0;

    int tallest = 0;
    int column = 0;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        int idealWidth = 0, idealHeight = 0;
        methods->getIdealPopupMenuItemSize (item.text, item.isSeparator, itemHeight,
                                            idealWidth, idealHeight);
        // The running height restarts after an item that ends a column. If every item were 24
        // high, three modes would reach 72 and ten families 240, so 240 plus both borders is
        // returned.
        column += idealHeight;
        tallest = juce::jmax (tallest, column);
        if (item.shouldBreakAfter)
            column = 0;
    }
    return tallest + 2 * methods->getPopupMenuBorderSize();
}

std::function<void (int)> ThemeMenu::makeResultHandler (ThemeMenu& menu)
{
    return
        [safeMenu = juce::Component::SafePointer<ThemeMenu> (&menu)] (int itemId)
    {
        if (safeMenu != nullptr)
            safeMenu->handleMenuResult (itemId);
    };
}

void ThemeMenu::handleMenuResult (int itemId)
{
    // Starting from the current selection means that picking a mode keeps the family, and the
    // other way round. Id 102 gives family 2, while 0 or an id outside both ranges changes
    // nothing.
    auto chosen = theme::getState().selection;
    if (itemId >= firstModeItemId && itemId < firstModeItemId + modeCount)
        chosen.mode = itemId - firstModeItemId;
    else if (itemId >= ThemeMenuLookAndFeel::firstFamilyItemId &&
             itemId <
                 ThemeMenuLookAndFeel::firstFamilyItemId + theme::familyCount)
        chosen.family = itemId - ThemeMenuLookAndFeel::firstFamilyItemId;
    else
        return;

    // Picking the item that is already ticked neither writes the settings nor applies the theme
    // again.
    if (chosen != theme::getState().selection)
        applyAndSave (chosen);
}

void ThemeMenu::applyAndSave (theme::Selection selection)
{
    theme::saveSelection (settings, selection);
    theme::applySelection (selection,
                           juce::Desktop::getInstance().isDarkModeActive());
    updateButtonText();
}

void ThemeMenu::updateButtonText()
{
    const juce::String name = juce::CharPointer_UTF8 (
        theme::appearances[theme::getState().appearanceIndex].displayName);
    if (getButtonText() != name)
        setButtonText (name);
    // The dots are drawn from the palette, so a repaint is needed even when the name stays the
    // same.
    repaint();
}

void ThemeMenu::themeChanged() { updateButtonText(); }

void ThemeMenu::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto textColour = findColour (juce::TextButton::textColourOffId);
    // Pressed wins over highlighted, and the disabled factor is applied on top of either. An alpha
    // of 255 becomes 191 when pressed.
    if (down)
        textColour = scaledAlpha (textColour, 0.75f);
    else if (highlighted)
        textColour = scaledAlpha (textColour, 0.9f);
    if (!isEnabled())
        textColour = scaledAlpha (textColour, 0.5f);

    // The look and feel's background only: the text goes beside the dots below.
    getLookAndFeel().drawButtonBackground (
        g, *this,
        findColour (getToggleState() ? buttonOnColourId : buttonColourId),
        highlighted, down);

    const auto w = getWidth(), h = getHeight();
    // Eight pixels stay free on each side. At width 100, 84 remain: 25 for the dots, a gap of 6
    // and 53 for text starting at 39. When the width runs short, the gap and text shrink to 0 and
    // never go negative.
    const auto available = juce::jmax (w - 16, 0);
    const auto dotsWidth = juce::jmin (available, themeDotsWidth);
    drawThemeDots (g, 8.0f, 0.0f, (float)h);

    const auto gap = juce::jmin (available - dotsWidth, 6);
    g.setColour (textColour);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, h));
    g.drawFittedText (getButtonText(),
                      {8 + dotsWidth + gap, 0, available - dotsWidth - gap, h},
                      juce::Justification::centred, 1);

    drawFocusRing (g, 0.0f);
}
} // namespace trovik
