#pragma once

#include "profile_editor/KitBrowserButtons.h"
#include "profile_editor/KitBrowserLayout.h"
#include "profiles/DeviceProfile.h"
#include "trovik/ui/SmoothViewport.h"

#include <JuceHeader.h>

#include <functional>
#include <vector>

/** The kit list panel of the kit overlay: a category switch, a search box and two columns of kit
    buttons with start-up favourite stars. It reports what the user does through its callbacks;
    what a choice means is the overlay's business. */
class DeviceProfileBrowser : public juce::Component,
                             public juce::KeyListener
{
public:
    using KitButton = KitBrowserWidgets::KitButton;
    using FavoriteButton = KitBrowserWidgets::FavoriteButton;
    using FocusButton = KitBrowserWidgets::FocusButton;

    DeviceProfileBrowser();
    ~DeviceProfileBrowser() override;

    /** A kit's star was clicked; an empty id asks to clear the favourite. */
    std::function<void (const juce::String& kitId)> onFavoriteToggled;
    /** The selection changed; empty when nothing is selected. */
    std::function<void (const juce::String& kitId)> onKitSelected;
    /** A kit was opened (double click, Return). */
    std::function<void (const juce::String& kitId)> onKitOpened;
    /** A kit was popup-clicked; the area is in screen coordinates. */
    std::function<void (const juce::String& kitId, juce::Rectangle<int> screenArea)> onKitContextMenu;

    /** Builds the buttons afresh from the kits, the category and the search. notify reports a
        changed selection; selectFirst selects the first kit when the selection is not listed. */
    void rebuildList (bool notify, bool selectFirst);
    void setKits (std::vector<DeviceProfiles::DeviceProfile> newKits, const juce::String& kitId);
    /** Marks the button of that id selected, without reporting it; an unknown id selects nothing. */
    void setSelectedKit (const juce::String& kitId);
    /** An empty id means General MIDI. */
    void setStartupFavoriteId (const juce::String& kitId);
    /** Opens the focused kit, else the selected one, else the first. */
    void openSelectedKit();
    void scrollKitIntoView (const juce::String& kitId);
    void applyTheme();

    /** Back to All with an empty search, on the given kit, the list at its top. */
    void resetForOpening (const juce::String& kitId);
    void focusSearchBox();

    const juce::String& getSelectedKitId() const { return selectedKitId; }
    const juce::String& getStartupFavoriteId() const { return startupFavoriteId; }

    void lookAndFeelChanged() override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

private:
    friend struct KitBrowserTestAccess;

    void setCategory (int newCategory);
    void updateCategoryToggles();
    void connectKitButton (KitButton& button);
    void layOutList();
    int focusedButtonIndex() const;
    int indexOfComponentId (const juce::String& componentId) const;
    bool moveSelection (KitBrowserLayout::Arrow arrow, juce::Component* originatingComponent);

    std::vector<DeviceProfiles::DeviceProfile> kits;
    juce::String selectedKitId;
    juce::String activeKitId;
    int selectedIndex = -1;
    int category = 0;
    FocusButton allButton, myKitsButton, includedButton;
    juce::String startupFavoriteId{"gm_standard"};
    juce::TextEditor searchEditor;
    juce::Component listContent;
    trovik::SmoothViewport viewport;
    juce::OwnedArray<KitButton> kitButtons;
    juce::Label emptyLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceProfileBrowser)
};
