/*
 * Shows the kits that pass a category and a search text as a list of buttons, keeps one of them
 * selected and reports clicks and keys through callbacks. Changes of kits, category or search go
 * through rebuildList, which deletes all the buttons and makes new ones, so a button pointer must
 * not be used after a callback. The selection survives as selectedKitId, while selectedIndex is
 * merely its place in the current list; setSelectedKit sets both. Keys from the search box and the
 * kit buttons meet in keyPressed, which opens a kit or passes arrows to moveSelection.
 */
#include "profile_editor/DeviceProfileBrowser.h"

#include "profile_editor/KitListFilter.h"
#include "profiles/ProfileCatalog.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{

void setUpCategoryButton (juce::Button& button, const juce::String& text, const juce::String& id, const juce::String& tip, int connectedEdges)
{
    button.setButtonText (text);
    button.setComponentID (id);
    button.setTitle (text);
    button.setTooltip (tip);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Connected edges are drawn without rounding, so the three buttons look like one switch.
    button.setConnectedEdges (connectedEdges);
}
} // namespace

DeviceProfileBrowser::DeviceProfileBrowser()
{
    setUpCategoryButton (allButton, "All", "kit-category-all", "Browse all saved and included kits", juce::Button::ConnectedOnRight);
    setUpCategoryButton (myKitsButton, "My kits", "kit-category-user", "Kits you have saved", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    setUpCategoryButton (includedButton, "Included", "kit-category-included", "Kits included with Vexla", juce::Button::ConnectedOnLeft);
    allButton.onClick = [this]
    { setCategory (KitListFilter::all); };
    myKitsButton.onClick = [this]
    { setCategory (KitListFilter::myKits); };
    includedButton.onClick = [this]
    { setCategory (KitListFilter::included); };
    for (auto* button : {&allButton, &myKitsButton, &includedButton})
        addAndMakeVisible (button);

    searchEditor.setComponentID ("kit-search");
    searchEditor.setTitle ("Search kits");
    searchEditor.setTooltip ("Search kit names or makers in the selected collection");
    searchEditor.setMultiLine (false);
    searchEditor.setFont (juce::Font (14.0f));
    searchEditor.setIndents (10, 7);
    // A key listener is asked before the editor itself, so plain arrows move the kit selection
    // instead of the caret.
    searchEditor.addKeyListener (this);
    // Typing selects the first match when the search hides the selected kit, so Return has a kit
    // to open.
    searchEditor.onTextChange = [this]
    { rebuildList (true, true); };
    searchEditor.onReturnKey = [this]
    { openSelectedKit(); };
    addAndMakeVisible (searchEditor);

    viewport.setComponentID ("kit-viewport");
    // The false leaves ownership here: listContent is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&listContent, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (KitBrowserLayout::scrollBarThickness);
    addAndMakeVisible (viewport);

    emptyLabel.setComponentID ("kit-empty");
    emptyLabel.setFont (juce::Font (14.0f));
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setMinimumHorizontalScale (1.0f);
    emptyLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyLabel);

    applyTheme();
    updateCategoryToggles();
    rebuildList (false, false);
}

DeviceProfileBrowser::~DeviceProfileBrowser()
{
    // The editor holds a plain pointer to this listener, so it is taken off before the members are
    // destroyed.
    searchEditor.removeKeyListener (this);
    kitButtons.clear();
}

void DeviceProfileBrowser::rebuildList (bool notify, bool selectFirst)
{
    // Copied, because setSelectedKit below overwrites selectedKitId, and the old value is needed
    // to restore the selection and to detect a change.
    const auto previous = selectedKitId;
    kitButtons.clear();

    const auto searchText = searchEditor.getText();
    // The filter returns positions in kits, not in kitButtons; the two differ as soon as a kit is
    // left out.
    for (const int i : KitListFilter::listedKits (kits, category, searchText, activeKitId))
    {
        const auto& kit = kits[(size_t)i];
        auto* button = kitButtons.add (std::make_unique<KitButton> (kit, kit.id == selectedKitId));
        button->setFavorite (kit.id == startupFavoriteId);
        connectKitButton (*button);
        listContent.addAndMakeVisible (button);
    }

    emptyLabel.setText (KitListFilter::emptyListText (category, searchText), juce::dontSendNotification);
    emptyLabel.setVisible (kitButtons.isEmpty());

    // If the previous kit isn't listed any more, this leaves the selection empty, which the next
    // step relies on.
    setSelectedKit (previous);
    if (selectFirst && selectedKitId.isEmpty() && !kitButtons.isEmpty())
        setSelectedKit (kitButtons.getFirst()->kitId);

    layOutList();
    viewport.setViewPosition (0, 0);

    // Runs last, when the list is complete, since the handler may rebuild it. With kit A selected,
    // a search that lists only B reports B; a category without A reports an empty id. The handler
    // gets a copy, as it may change selectedKitId.
    if (notify && selectedKitId != previous && onKitSelected)
        onKitSelected (juce::String (selectedKitId));
}

void DeviceProfileBrowser::connectKitButton (KitButton& button)
{
    // The handlers may rebuild the list and delete this button: each copies what it needs first
    // and touches nothing of the button afterwards.
    button.onFavoriteClicked = [this, kitId = button.kitId]
    {
        // A click on the star of the current favourite asks to clear it. The star itself changes
        // when setStartupFavoriteId is called.
        const juce::String id = kitId == startupFavoriteId ? juce::String() : kitId;
        if (onFavoriteToggled)
            onFavoriteToggled (id);
    };
    // Sends arrows and Return on a focused kit button to keyPressed, as for the search box.
    button.addKeyListener (this);
    button.onClick = [this, kitId = button.kitId]
    {
        const juce::String id = kitId;
        setSelectedKit (id);
        if (onKitSelected)
            onKitSelected (id);
    };
    button.onDoubleClick = [this, kitId = button.kitId]
    {
        const juce::String id = kitId;
        setSelectedKit (id);
        if (onKitOpened)
            onKitOpened (id);
    };
    button.onContextMenu = [this, kitId = button.kitId] (juce::Rectangle<int> area)
    {
        // Unlike a click, a context menu leaves the selection alone.
        const juce::String id = kitId;
        if (onKitContextMenu)
            onKitContextMenu (id, area);
    };
}

void DeviceProfileBrowser::setKits (std::vector<DeviceProfiles::DeviceProfile> newKits, const juce::String& kitId)
{
    kits = std::move (newKits);
    selectedKitId = kitId;
    // An active kit already set is kept, so refreshing the kits doesn't change what the filter
    // treats as active; resetForOpening replaces it.
    if (activeKitId.isEmpty())
        activeKitId = kitId;
    rebuildList (false, false);
}

void DeviceProfileBrowser::setSelectedKit (const juce::String& kitId)
{
    // The argument may be a reference to selectedKitId itself, as getSelectedKitId returns one,
    // and the next line clears that.
    const juce::String id = kitId;
    selectedKitId.clear();
    selectedIndex = -1;
    // Visits all buttons rather than stopping at the match, so that the old mark is removed too.
    // Should two buttons share an id, both are marked and selectedIndex is the later one.
    for (int i = 0; i < kitButtons.size(); ++i)
    {
        auto* button = kitButtons.getUnchecked (i);
        const bool match = id.isNotEmpty() && button->kitId == id;
        button->setSelected (match);
        if (match)
        {
            selectedKitId = id;
            selectedIndex = i;
        }
    }
}

void DeviceProfileBrowser::setStartupFavoriteId (const juce::String& kitId)
{
    startupFavoriteId = kitId.isEmpty() ? DeviceProfiles::generalMidiProfileId : kitId;
    for (auto* button : kitButtons)
        button->setFavorite (button->kitId == startupFavoriteId);
}

void DeviceProfileBrowser::openSelectedKit()
{
    if (kitButtons.isEmpty())
        return;
    // Focus can be moved without changing the selection, so the focused button takes precedence
    // over the selected one.
    int index = focusedButtonIndex();
    if (index < 0)
        index = selectedIndex;
    // With neither focus nor selection the index is still -1, and the first kit is opened.
    if (!juce::isPositiveAndBelow (index, kitButtons.size()))
        index = 0;
    // Copied before the callback, which may delete the button.
    const juce::String id = kitButtons.getUnchecked (index)->kitId;
    setSelectedKit (id);
    if (onKitOpened)
        onKitOpened (id);
}

void DeviceProfileBrowser::scrollKitIntoView (const juce::String& kitId)
{
    for (auto* button : kitButtons)
        if (button->kitId == kitId)
        {
            KitBrowserWidgets::scrollIntoView (viewport, *button);
            return;
        }
}

void DeviceProfileBrowser::applyTheme()
{
    namespace role = trovik::theme::role;
    using trovik::theme::roleColour;
    for (auto* button : {&allButton, &myKitsButton, &includedButton})
    {
        button->setColour (juce::TextButton::buttonColourId, roleColour (role::surface0));
        button->setColour (juce::TextButton::buttonOnColourId, roleColour (role::surface1));
        button->setColour (juce::TextButton::textColourOffId, roleColour (role::text));
        button->setColour (juce::TextButton::textColourOnId, trovik::theme::readableTextOnSurface1());
    }
    trovik::theme::styleTextEditor (searchEditor);
    // The placeholder's colour is passed along with its text, so it has to be set again for each
    // theme.
    searchEditor.setTextToShowWhenEmpty ("Search kits", roleColour (role::subtext1));
    emptyLabel.setColour (juce::Label::textColourId, roleColour (role::subtext1));
    repaint();
}

void DeviceProfileBrowser::resetForOpening (const juce::String& kitId)
{
    category = KitListFilter::all;
    // The false suppresses onTextChange, which would rebuild and report a selection before the ids
    // below are set.
    searchEditor.setText ({}, false);
    // Both ids must be in place before rebuildList, which restores the selection from one and
    // filters with the other.
    selectedKitId = kitId;
    activeKitId = kitId;
    updateCategoryToggles();
    rebuildList (false, false);
    viewport.setViewPosition (0, 0);
    setVisible (true);
}

void DeviceProfileBrowser::focusSearchBox()
{
    // A component that isn't on screen can't take keyboard focus.
    if (searchEditor.isShowing())
        searchEditor.grabKeyboardFocus();
}

void DeviceProfileBrowser::lookAndFeelChanged()
{
    applyTheme();
}

void DeviceProfileBrowser::resized()
{
    const auto l = KitBrowserLayout::compute (getWidth(), getHeight());
    allButton.setBounds (l.allButton);
    myKitsButton.setBounds (l.myKitsButton);
    includedButton.setBounds (l.includedButton);
    searchEditor.setBounds (l.searchBox);
    viewport.setBounds (l.viewport);
    emptyLabel.setBounds (l.emptyLabel);
    // Must follow the viewport's setBounds, because layOutList takes the column widths from it.
    layOutList();
}

void DeviceProfileBrowser::layOutList()
{
    const int viewportWidth = viewport.getWidth();
    const auto size = KitBrowserLayout::listContentSize (viewportWidth, kitButtons.size());
    listContent.setSize (size.getWidth(), size.getHeight());
    for (int i = 0; i < kitButtons.size(); ++i)
        kitButtons.getUnchecked (i)->setBounds (KitBrowserLayout::kitButtonBounds (i, viewportWidth));
}

void DeviceProfileBrowser::setCategory (int newCategory)
{
    // Clicking the current category neither rebuilds the list nor scrolls it back to the top.
    if (newCategory == category)
        return;
    category = newCategory;
    updateCategoryToggles();
    // Unlike a search, a category that hides the selected kit leaves nothing selected, and an
    // empty id is reported.
    rebuildList (true, false);
}

void DeviceProfileBrowser::updateCategoryToggles()
{
    // Without dontSendNotification the toggle would count as a click and call setCategory again.
    allButton.setToggleState (category == KitListFilter::all, juce::dontSendNotification);
    myKitsButton.setToggleState (category == KitListFilter::myKits, juce::dontSendNotification);
    includedButton.setToggleState (category == KitListFilter::included, juce::dontSendNotification);
}

int DeviceProfileBrowser::focusedButtonIndex() const
{
    // The false counts focus on the button itself, not on a component inside it.
    for (int i = 0; i < kitButtons.size(); ++i)
        if (kitButtons.getUnchecked (i)->hasKeyboardFocus (false))
            return i;
    return -1;
}

int DeviceProfileBrowser::indexOfComponentId (const juce::String& componentId) const
{
    for (int i = 0; i < kitButtons.size(); ++i)
        if (kitButtons.getUnchecked (i)->getComponentID() == componentId)
            return i;
    return -1;
}

bool DeviceProfileBrowser::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto code = key.getKeyCode();
    const bool modified = key.getModifiers().isAnyModifierKeyDown();
    if (code == juce::KeyPress::returnKey)
    {
        // Return in the search box is left to the editor, whose onReturnKey opens the kit.
        if (modified || originatingComponent == &searchEditor)
            return false;
        openSelectedKit();
        return true;
    }

    using Arrow = KitBrowserLayout::Arrow;
    Arrow arrow;
    if (code == juce::KeyPress::upKey)
        arrow = Arrow::up;
    else if (code == juce::KeyPress::downKey)
        arrow = Arrow::down;
    else if (code == juce::KeyPress::leftKey)
        arrow = Arrow::left;
    else if (code == juce::KeyPress::rightKey)
        arrow = Arrow::right;
    else
        return false;

    // Arrows with a modifier stay with the editor, for example Shift to select text.
    if (modified)
        return false;
    moveSelection (arrow, originatingComponent);
    // Handled even when the selection can't move, so at the end of the list an arrow doesn't reach
    // the caret instead.
    return true;
}

bool DeviceProfileBrowser::moveSelection (KitBrowserLayout::Arrow arrow, juce::Component* originatingComponent)
{
    if (kitButtons.isEmpty())
        return false;
    int current = focusedButtonIndex();
    if (current < 0)
        current = selectedIndex;
    const int target = KitBrowserLayout::arrowTarget (arrow, current, kitButtons.size());
    // At the edge of the list the target equals the current kit, and nothing is reported. Without
    // a current kit any target counts as a move.
    if (current >= 0 && target == current)
        return false;

    const bool fromSearch = originatingComponent == &searchEditor;
    // Both ids are copied now, because onKitSelected may rebuild the list and delete this button.
    const juce::String id = kitButtons.getUnchecked (target)->kitId;
    const juce::String componentId = kitButtons.getUnchecked (target)->getComponentID();
    // The handler may even delete this browser; the pointer then turns null, and no member may be
    // touched after that.
    juce::Component::SafePointer<DeviceProfileBrowser> self (this);
    setSelectedKit (id);
    if (onKitSelected)
        onKitSelected (id);
    if (self == nullptr)
        return true;

    // After a rebuild the kit may sit at another index, so its button is looked up again by
    // component id.
    const int index = indexOfComponentId (componentId);
    if (index >= 0)
    {
        selectedIndex = index;
        kitButtons.getUnchecked (index)->setSelected (true);
    }
    // The handler may have emptied the list or dropped the selection, which leaves no button to
    // focus or scroll to.
    if (!juce::isPositiveAndBelow (selectedIndex, kitButtons.size()))
        return true;

    auto* button = kitButtons.getUnchecked (selectedIndex);
    // From the search box focus stays put, so typing can go on. Otherwise it must follow the
    // selection: focusedButtonIndex comes first, so the next arrow would start again from the old
    // button.
    if (!fromSearch && button->isShowing())
        button->grabKeyboardFocus();
    KitBrowserWidgets::scrollIntoView (viewport, *button);
    return true;
}
