/*
 * Builds and opens the strip's two popup menus and turns the chosen item into an editor callback.
 * Each show function fills a menu, anchors it in screen coordinates and passes on a handler that
 * runs when the menu is answered. By then the strip may be gone or the song changed, so the
 * handlers hold the strip weakly and carry the values they need from the moment of opening. Item
 * ids start at 1 because JUCE reports 0 for a dismissed menu.
 */
#include "editing/RepeatCountText.h"
#include "editing/SectionStripComponent.h"
#include "engine/SongModel.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeLookAndFeel.h"

namespace
{
enum SectionMenuItem
{
    renameItem = 1,
    duplicateItem = 2,
    clearItem = 3,
    deleteItem = 4,
    // Three repeats has id 103, well clear of the four command ids.
    firstRepeatItem = 100 // + the repeat count
};

void showMenu (trovik::PopupMenuGuard& menus, juce::PopupMenu menu, juce::Component& target, juce::Rectangle<int> screenArea, std::function<void (int)> handler)
{
    const auto options = trovik::PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (screenArea));
    menus.show (std::move (menu), options, std::move (handler));
}
} // namespace

juce::Rectangle<int> SectionStripComponent::tabScreenArea (const TabLayout& layout, int section) const
{
    const auto slot = layout.slotOf (section);
    // A section without a tab gets a one pixel wide area at the strip's left edge, so its menu
    // still has an anchor.
    const auto area = slot < 0 ? juce::Rectangle<float> (0.0f, 0.0f, 1.0f, (float)getHeight())
                               : juce::Rectangle<float> (layout.slotX (slot), 0.0f, layout.tabWidth, (float)getHeight());
    return localAreaToGlobal (area.getSmallestIntegerContainer());
}

void SectionStripComponent::showOverflowMenu()
{
    const auto layout = computeLayout();
    auto hidden = hiddenSectionIndices (layout);
    // The overflow button can show with nothing hidden: a single section on too narrow a strip
    // sets hasOverflow as well.
    if (hidden.empty())
        return;

    // Applied on each opening so the menu uses the theme of that moment. The look is a member
    // because the open menu refers to it after this function returns.
    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    const auto current = currentSection();
    // The tick can appear only when the strip has room for one tab, which shows section 0; with
    // more room computeLayout() gives the current section a tab.
    for (size_t k = 0; k < hidden.size(); ++k)
        menu.addItem ((int)k + 1, project.sections[(size_t)hidden[k]].name, true, hidden[k] == current);

    const auto buttonArea = juce::Rectangle<float> (layout.overflowX(), 0.0f, (float)SectionStripGeometry::overflowButtonWidth, (float)getHeight());
    showMenu (menus, std::move (menu), *this, localAreaToGlobal (buttonArea.getSmallestIntegerContainer()), makeOverflowMenuHandler (*this, std::move (hidden)));
}

std::function<void (int)> SectionStripComponent::makeOverflowMenuHandler (SectionStripComponent& strip, std::vector<int> hidden)
{
    return [weak = juce::Component::SafePointer<SectionStripComponent> (&strip), hidden = std::move (hidden)] (int result)
    {
        // Ids are positions in the captured list plus one: with 4, 5, 7 hidden, result 3 chooses
        // section 7. Resizing the strip while the menu is open does not change that.
        if (weak == nullptr || result < 1 || result > (int)hidden.size())
            return;
        if (weak->onSectionChosen)
            weak->onSectionChosen (hidden[(size_t)result - 1]);
    };
}

juce::PopupMenu SectionStripComponent::buildSectionMenu (int section) const
{
    // An invalid section gives 0, which matches no item, so no repeat count is ticked.
    const auto repeats = isSection (section) ? project.sections[(size_t)section].repeatCount : 0;

    juce::PopupMenu repeatMenu;
    for (int count = 1; count <= SongMode::maxRepeatCount; ++count)
        repeatMenu.addItem (firstRepeatItem + count, repeatCountText (count), true, count == repeats);

    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename");
    menu.addItem (duplicateItem, "Duplicate");
    menu.addSubMenu ("Repeat", repeatMenu);
    menu.addSeparator();
    menu.addItem (clearItem, "Clear / Choose One Pattern");
    // The last remaining section cannot be deleted from here.
    menu.addItem (deleteItem, "Delete Section", getSectionCount() > 1);
    return menu;
}

void SectionStripComponent::showSectionMenu (int section)
{
    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    auto menu = buildSectionMenu (section);
    menu.setLookAndFeel (&menuLookAndFeel);
    const auto repeats = isSection (section) ? project.sections[(size_t)section].repeatCount : 0;
    showMenu (menus, std::move (menu), *this, tabScreenArea (computeLayout(), section), makeSectionMenuHandler (*this, section, repeats));
}

std::function<void (int)> SectionStripComponent::makeSectionMenuHandler (SectionStripComponent& strip, int section, int repeatCount)
{
    // Asked now, while the menu opens, so the returned check can compare against this moment.
    // Without the callback the check is empty and the answer is not tested.
    auto stillAsked = strip.onSectionQuestion ? strip.onSectionQuestion (section) : std::function<bool()>();
    return [weak = juce::Component::SafePointer<SectionStripComponent> (&strip), section, repeatCount, stillAsked] (int result)
    {
        // The strip is tested first, and a dismissed menu never runs the check.
        if (weak == nullptr || result == 0 || (stillAsked && !stillAsked()))
            return;

        const auto call = [section] (const std::function<void (int)>& callback)
        {
            if (callback)
                callback (section);
        };

        switch (result)
        {
            case renameItem:
                call (weak->onRenameSection);
                return;
            case duplicateItem:
                call (weak->onDuplicateSection);
                return;
            case clearItem:
                call (weak->onClearSection);
                return;
            case deleteItem:
                call (weak->onDeleteSection);
                return;
            default:
                break;
        }

        // Result 101 means one repeat. Choosing the count the section had at opening reports
        // nothing, so picking the ticked item makes no edit.
        const auto repeats = result - firstRepeatItem;
        if (repeats >= 1 && repeats <= SongMode::maxRepeatCount && repeats != repeatCount && weak->onRepeatCountChosen)
            weak->onRepeatCountChosen (section, repeats);
    };
}
