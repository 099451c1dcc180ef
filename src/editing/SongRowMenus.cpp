/*
 * Builds the popup menus for a chip and for the whole chain, and carries out the chain edits that
 * the row does itself. A choice comes back through a handler, which either calls one of the row's
 * callbacks or runs copyChip or deleteChip. Both edits keep one order: check, announce through
 * onBeforeChainEdit, change the chain and the indices into it, refresh, then report through
 * onChainEdited.
 */
#include "editing/SongRowComponent.h"
#include "editing/SongRowGeometry.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeLookAndFeel.h"

namespace
{
enum ChipMenuItem
{
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    replaceItem = 1,
    renameItem,
    savePatternItem,
    copyItem,
    deleteItem,
    deleteAllItem
};

constexpr int chainDeleteAllItem = 1;
} // namespace

juce::PopupMenu SongRowComponent::buildChipMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (replaceItem, "Replace");
    menu.addSeparator();
    menu.addItem (renameItem, "Rename");
    menu.addItem (savePatternItem, "Save Pattern");
    // A full chain greys the item out; copyChip tests the length again, since it can be called
    // without this menu.
    menu.addItem (copyItem, "Copy", getChainLength() < SongRowGeometry::maxChips);
    menu.addItem (deleteItem, "Delete");
    menu.addSeparator();
    menu.addItem (deleteAllItem, "Delete All");
    return menu;
}

void SongRowComponent::showChipMenu (int chip)
{
    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    auto menu = buildChipMenu();
    menu.setLookAndFeel (&menuLookAndFeel);
    const auto options = trovik::PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (SongRowGeometry::chipBounds (chip, getHeight()))));
    menus.show (std::move (menu), options, makeChipMenuHandler (*this, chip));
}

std::function<void (int)> SongRowComponent::makeChipMenuHandler (SongRowComponent& row, int chip)
{
    // The question is put when the menu opens and the returned check runs when the answer arrives,
    // so a choice can be dropped if the chip is no longer the one asked about. Without a check the
    // choice goes ahead.
    auto stillAsked = row.onChipQuestion ? row.onChipQuestion (chip) : std::function<bool()>();
    // The row may be deleted before the handler runs; the SafePointer then reads as null, where a
    // captured reference would dangle.
    return [weak = juce::Component::SafePointer<SongRowComponent> (&row), chip, stillAsked] (int result)
    {
        // "Delete All" is about the whole chain, not the chip.
        if (weak == nullptr || result == 0 || (result != deleteAllItem && stillAsked && !stillAsked()))
            return;

        const auto call = [chip] (const std::function<void (int)>& callback)
        {
            if (callback)
                callback (chip);
        };

        switch (result)
        {
            case replaceItem:
                call (weak->onReplaceChip);
                break;
            case renameItem:
                call (weak->onRenameChip);
                break;
            case savePatternItem:
                call (weak->onSaveChipAsUserPattern);
                break;
            case copyItem:
                weak->copyChip (chip);
                break;
            case deleteItem:
                weak->deleteChip (chip);
                break;
            case deleteAllItem:
                if (weak->onDeleteAll)
                    weak->onDeleteAll();
                break;
            default:
                break;
        }
    };
}

void SongRowComponent::showChainMenu (juce::Point<int> position)
{
    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (chainDeleteAllItem, "Delete All");
    // The target is a 1 by 1 area at the given point in row coordinates, so the menu is placed by
    // that point and not by the whole row.
    const auto options = trovik::PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (juce::Rectangle<int> (position.x, position.y, 1, 1))));
    menus.show (std::move (menu), options, makeChainMenuHandler (*this));
}

std::function<void (int)> SongRowComponent::makeChainMenuHandler (SongRowComponent& row)
{
    return [weak = juce::Component::SafePointer<SongRowComponent> (&row)] (int result)
    {
        if (weak != nullptr && result == chainDeleteAllItem && weak->onDeleteAll)
            weak->onDeleteAll();
    };
}

void SongRowComponent::copyChip (int chip)
{
    const auto count = getChainLength();
    if (chip < 0 || chip >= count || count >= SongRowGeometry::maxChips)
        return;

    // Listeners hear of the edit while the chain is still unchanged, and not at all when the copy
    // is refused.
    if (onBeforeChainEdit)
        onBeforeChainEdit();
    const auto at = juce::jmin (count, chip + 1);
    auto copy = chain[(size_t)chip];
    chain.insert (chain.begin() + at, std::move (copy));
    // Copying chip 1 inserts at 2: a playing chip 2 becomes 3, while a playing chip 1 stays on the
    // original.
    if (playingChip >= at)
        ++playingChip;
    if (hoverIndex >= at)
        ++hoverIndex;
    selectedChip = at;
    resetDrag();
    repaint();
    syncRepeatButtons();
    if (onChainEdited)
        onChainEdited();
}

void SongRowComponent::deleteChip (int chip)
{
    if (!isChip (chip))
        return;

    if (onBeforeChainEdit)
        onBeforeChainEdit();
    chain.erase (chain.begin() + chip);

    // After deleting chip 2, index 3 becomes 2, index 1 stays, and index 2 becomes the given
    // "gone" value. A hover on the add slot, which equals the old length, drops by one and so
    // still means the add slot.
    const auto shift = [chip] (int index, int gone)
    { return index == chip ? gone : (index > chip ? index - 1 : index); };
    selectedChip = shift (selectedChip, -1);
    playingChip = shift (playingChip, -1);
    hoverIndex = shift (hoverIndex, SongRowGeometry::outside);

    resetDrag();
    repaint();
    syncRepeatButtons();
    if (onChainEdited)
        onChainEdited();
}
