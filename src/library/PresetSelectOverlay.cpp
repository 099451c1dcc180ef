/*
 * Runs the pattern browser: it filters the catalogue into cards, keeps one selected and reports
 * the chosen pattern through a callback. The category, the search text and the recent mode decide
 * what is listed; a change to one of them goes through rebuildPatternButtons, which replaces all
 * cards. Card i belongs to visibleEntries[i], so the two must change together. The selection is
 * held as a card position and as a library index, and the index is what a rebuild uses to find the
 * card again. Keys, clicks and menus end in the same few methods, such as selectCard, setCategory
 * and chooseSelectedPattern.
 */
#include "library/PresetSelectOverlay.h"

#include "library/PresetBrowserGeometry.h"
#include "library/PresetCatalogue.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeLookAndFeel.h"

namespace
{
const char* const allPatternsText = "All patterns";

// Keeps the focus in the search box or the overlay, where the arrow keys are handled, when a
// button is clicked.
void makeClickableWithoutFocus (juce::Button& button)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

bool hasModifier (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}
} // namespace

PresetSelectOverlay::PresetSelectOverlay()
{
    categoryButton.setComponentID ("pattern-category");
    categoryButton.getProperties().set ("trailingSpace", 18);
    // The button keeps only a pointer to the look and feel, so the destructor has to detach it.
    categoryButton.setLookAndFeel (&browserButtonLookAndFeel);
    categoryButton.setButtonText (allPatternsText);
    loadButton.setComponentID ("pattern-load");
    for (auto* button : {static_cast<juce::Button*> (&categoryButton), static_cast<juce::Button*> (&recentButton),
                         static_cast<juce::Button*> (&cancelButton), static_cast<juce::Button*> (&loadButton)})
    {
        makeClickableWithoutFocus (*button);
        addAndMakeVisible (*button);
    }

    searchBox.setMultiLine (false);
    searchBox.setIndents (10, searchBox.getTopIndent());
    searchBox.setJustification (juce::Justification::centredLeft);
    // A key listener is asked before the text editor itself, which lets the arrow keys move the
    // selection while the user types.
    searchBox.addKeyListener (this);
    addAndMakeVisible (searchBox);

    // The false leaves ownership with this class, as the content is a member and must not be
    // deleted by the viewport.
    listViewport.setViewedComponent (&listContent, false);
    listViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (listViewport);
    addAndMakeVisible (previewPanel);

    emptyLabel.setText ("No matching patterns", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (emptyLabel);

    setWantsKeyboardFocus (true);

    categoryButton.onClick = [this]
    { showCategoryMenu(); };
    recentButton.onClick = [this]
    { enterRecentMode(); };
    cancelButton.onClick = [this]
    { setVisible (false); };
    loadButton.onClick = [this]
    { chooseSelectedPattern(); };
    searchBox.onTextChange = [this]
    { onSearchTextChanged(); };
    searchBox.onReturnKey = [this]
    { chooseSelectedPattern(); };
    searchBox.onEscapeKey = [this]
    { setVisible (false); };

    applyTheme();
}

// Undoes the links to this object and its members before the members are destroyed.
PresetSelectOverlay::~PresetSelectOverlay()
{
    searchBox.removeKeyListener (this);
    categoryButton.setLookAndFeel (nullptr);
    patternButtons.clear();
}

// Rebuilds the list from the current filter. The order matters: entries first, then the selection
// within them, then the cards, and last the state and layout, which read all three.
void PresetSelectOverlay::rebuildPatternButtons()
{
    patternButtons.clear();
    listContent.removeAllChildren();

    visibleEntries = PresetCatalogue::visibleEntries (categories, recentEntries, recentMode, categoryIndex, searchBox.getText());
    resolveSelection();
    // The category is shown only when the list can mix several of them.
    showCategoryOnCards = recentMode || categoryIndex == -1;

    for (int i = 0; i < (int)visibleEntries.size(); ++i)
    {
        const auto& entry = visibleEntries[(size_t)i];
        auto* card = patternButtons.add (std::make_unique<PatternButton> (entry.libraryIndex, entry.name, entry.category, entry.preview));
        // The captured position stays right because a card never outlives the list it was made
        // from.
        card->onClick = [this, i]
        { selectCard (i); };
        card->onDoubleClick = [this, i]
        {
            selectCard (i);
            chooseSelectedPattern();
        };
        // The library index is captured here, since the menu's answer comes later and must name
        // the pattern and not a position.
        if (entry.preview.isUserPattern)
            card->onContextMenu = [this, index = entry.libraryIndex]
            { showUserPatternMenu (index); };
        listContent.addAndMakeVisible (card);
    }

    refreshSelectionState();
    emptyLabel.setVisible (patternButtons.isEmpty());
    layoutCards();
}

void PresetSelectOverlay::resolveSelection()
{
    selectedIndex = PresetCatalogue::resolveSelection (visibleEntries, selectedLibraryIndex, currentLibraryIndex);
    // Writes the outcome back, so a fallback to the current pattern or the first card becomes the
    // remembered selection. With no cards both values are -1.
    selectedLibraryIndex = selectedIndex >= 0 ? visibleEntries[(size_t)selectedIndex].libraryIndex : -1;
}

// The index must be a valid position in visibleEntries. The cards are kept and only their state
// changes, so a card's own callback can call this without being deleted.
void PresetSelectOverlay::selectCard (int index)
{
    selectedIndex = index;
    selectedLibraryIndex = visibleEntries[(size_t)index].libraryIndex;
    refreshSelectionState();
}

// Sizes the content as well as placing the cards; scrolling is limited by that size, so this has
// to run before any scroll to a card.
void PresetSelectOverlay::layoutCards()
{
    const int viewportWidth = listViewport.getWidth();
    for (int i = 0; i < patternButtons.size(); ++i)
        patternButtons[i]->setBounds (PresetBrowserGeometry::cardBounds (i, viewportWidth));
    const auto size = PresetBrowserGeometry::listContentSize (patternButtons.size(), viewportWidth, listViewport.getHeight());
    listContent.setSize (size.getWidth(), size.getHeight());
}

// Copies the selection into the cards and the preview panel. Several cards can never be selected
// at once, because the test is on position.
void PresetSelectOverlay::refreshSelectionState()
{
    for (int i = 0; i < patternButtons.size(); ++i)
    {
        auto* card = patternButtons[i];
        card->isSelected = i == selectedIndex;
        card->isCurrent = card->libraryIndex == currentLibraryIndex;
        card->showCategory = showCategoryOnCards;
        card->repaint();
    }

    // Without a valid selection the panel's old contents stay in place, and hasSelection keeps
    // them from being drawn.
    previewPanel.hasSelection = selectedIndex >= 0 && selectedIndex < (int)visibleEntries.size();
    if (previewPanel.hasSelection)
    {
        const auto& entry = visibleEntries[(size_t)selectedIndex];
        previewPanel.libraryIndex = entry.libraryIndex;
        previewPanel.name = entry.name;
        previewPanel.category = entry.category;
        previewPanel.preview = entry.preview;
    }
    previewPanel.repaint();
}

void PresetSelectOverlay::scrollSelectedIntoView()
{
    if (selectedIndex < 0 || selectedIndex >= patternButtons.size())
        return;

    const auto target = PresetBrowserGeometry::scrollTargetForCard (patternButtons[selectedIndex]->getBounds(), listViewport.getViewPositionY(),
                                                                    listViewport.getViewHeight(), listContent.getHeight());
    // A target of -1 means the card is already fully visible, and the view is left alone.
    if (target >= 0)
        listViewport.setViewPosition (0, target);
}

void PresetSelectOverlay::moveSelection (int delta)
{
    const int count = (int)visibleEntries.size();
    if (count == 0)
        return;

    const bool valid = selectedIndex >= 0 && selectedIndex < count;
    // Stops at both ends and does not wrap: with five cards, moving down from position 4 stays
    // there. Without a valid position the first card is selected, whatever the direction.
    selectCard (valid ? juce::jlimit (0, count - 1, selectedIndex + delta) : 0);
    scrollSelectedIntoView();
}

void PresetSelectOverlay::chooseSelectedPattern()
{
    if (visibleEntries.empty())
        return;
    // The list is not empty at this point, so this gives a valid position.
    if (selectedIndex < 0 || selectedIndex >= (int)visibleEntries.size())
        resolveSelection();

    // The index is copied before the overlay is hidden and the callback runs, so nothing either of
    // them does to the list can change the choice. For the blank entry the callback receives -2.
    const auto chosen = visibleEntries[(size_t)selectedIndex].libraryIndex;
    setVisible (false);
    if (onPatternChosen)
        onPatternChosen (chosen);
}

void PresetSelectOverlay::setCategory (int index)
{
    // -1 stands for all patterns; other values outside the list are ignored and change nothing.
    if (index != -1 && (index < 0 || index >= (int)categories.size()))
        return;

    recentMode = false;
    categoryIndex = index;
    // Forgetting the old selection lets the rebuild prefer the current pattern, then the first
    // card. The search text is kept and goes on filtering the new category.
    selectedLibraryIndex = -1;
    refreshCategoryButtonText();
    refreshRecentButtonColours();
    rebuildPatternButtons();
    // Starts at the top and moves down only if the selected card is not visible there. Both steps
    // need the content size that the rebuild has just set.
    listViewport.setViewPosition (0, 0);
    scrollSelectedIntoView();
    repaint();
}

void PresetSelectOverlay::refreshCategoryButtonText()
{
    const bool valid = categoryIndex >= 0 && categoryIndex < (int)categories.size();
    const juce::String text = valid ? categories[(size_t)categoryIndex].name : juce::String (allPatternsText);
    if (categoryButton.getButtonText() != text)
        categoryButton.setButtonText (text);
}

void PresetSelectOverlay::enterRecentMode()
{
    // With nothing recent to show, the mode is not entered and the focus moves to the search box.
    if (recentEntries.empty())
    {
        searchBox.grabKeyboardFocus();
        return;
    }

    // Cleared without a notification, because onSearchTextChanged would switch the recent mode off
    // and rebuild. The category index is untouched, so typing later returns to that category.
    searchBox.setText ({}, juce::dontSendNotification);
    recentMode = true;
    selectedLibraryIndex = -1;
    refreshRecentButtonColours();
    rebuildPatternButtons();
    listViewport.setViewPosition (0, 0);
    scrollSelectedIntoView();
    repaint();
}

void PresetSelectOverlay::onSearchTextChanged()
{
    // Typing leaves the recent list, which visibleEntries would otherwise return unfiltered.
    recentMode = false;
    selectedLibraryIndex = -1;
    refreshRecentButtonColours();
    rebuildPatternButtons();
    scrollSelectedIntoView();
    repaint();
}

void PresetSelectOverlay::showCategoryMenu()
{
    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // Item numbers start at 1 because a result of 0 means the menu was dismissed. "All patterns"
    // is 1 and category i is i + 2. In recent mode no item is ticked.
    menu.addItem (1, allPatternsText, true, !recentMode && categoryIndex == -1);
    menu.addSeparator();
    for (int i = 0; i < (int)categories.size(); ++i)
        menu.addItem (i + 2, categories[(size_t)i].name, true, !recentMode && i == categoryIndex);

    const auto options = trovik::PopupMenuPlacement::adjustOptions (
        juce::PopupMenu::Options().withTargetComponent (&categoryButton).withMinimumWidth (categoryButton.getWidth()));
    // The answer arrives after this method has returned, so the safe pointer guards against an
    // overlay deleted in the meantime.
    menus.show (std::move (menu), options, [overlay = juce::Component::SafePointer<PresetSelectOverlay> (this)] (int result)
                {
                            if (overlay != nullptr)
                                overlay->handleCategoryMenuResult (result); });
}

void PresetSelectOverlay::handleCategoryMenuResult (int result)
{
    // Maps the item number back: 1 becomes -1 for all patterns, 2 becomes category 0.
    if (result > 0)
        setCategory (result - 2);
}

void PresetSelectOverlay::showUserPatternMenu (int libraryIndex)
{
    // Looks the card up by library index and gives up if the pattern has no card in the present
    // list.
    int card = -1;
    for (int i = 0; i < juce::jmin ((int)visibleEntries.size(), patternButtons.size()) && card < 0; ++i)
        if (visibleEntries[(size_t)i].libraryIndex == libraryIndex)
            card = i;
    if (card < 0)
        return;

    // Selecting the card first makes the preview show the pattern that the menu acts on.
    selectCard (card);

    trovik::theme::applyToLookAndFeel (menuLookAndFeel);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (1, "Rename");
    menu.addItem (2, "Delete");
    const auto options = trovik::PopupMenuPlacement::adjustOptions (juce::PopupMenu::Options().withTargetComponent (patternButtons[card]));
    // Carries the library index and not the card's position, which a rebuild could change while
    // the menu is open.
    menus.show (std::move (menu), options, [overlay = juce::Component::SafePointer<PresetSelectOverlay> (this), libraryIndex] (int result)
                {
                            if (overlay != nullptr)
                                overlay->handleUserPatternMenuResult (libraryIndex, result); });
}

// Only passes the request on; a dismissed menu gives 0 and matches neither case.
void PresetSelectOverlay::handleUserPatternMenuResult (int libraryIndex, int result)
{
    if (result == 1 && onRenameUserPattern)
        onRenameUserPattern (libraryIndex);
    else if (result == 2 && onDeleteUserPattern)
        onDeleteUserPattern (libraryIndex);
}

// Reached when the overlay has the focus, so Return and Escape have to be handled here as well.
bool PresetSelectOverlay::keyPressed (const juce::KeyPress& key)
{
    return handleNavigationKey (key, false);
}

// Reached through the listener on the search box.
bool PresetSelectOverlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handleNavigationKey (key, true);
}

bool PresetSelectOverlay::handleNavigationKey (const juce::KeyPress& key, bool fromSearchBox)
{
    // Combinations with a modifier, such as Shift with an arrow, are left to others, so text
    // editing shortcuts keep working.
    if (hasModifier (key.getModifiers()))
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        moveSelection (code == juce::KeyPress::upKey ? -1 : 1);
        // The arrow counts as handled even when the list is empty, so it does not go on to the
        // text editor.
        return true;
    }
    // In the search box, Return and Escape are the text editor's own callbacks.
    if (fromSearchBox)
        return false;
    if (code == juce::KeyPress::returnKey)
    {
        chooseSelectedPattern();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        setVisible (false);
        return true;
    }
    return false;
}
