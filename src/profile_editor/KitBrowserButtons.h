#pragma once

#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <functional>

namespace KitBrowserWidgets
{
/** A category button: the usual text-button look with a focus ring while navigating by keys. */
class FocusButton : public juce::TextButton
{
public:
    FocusButton() = default;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusButton)
};

/** The start-up favourite star of a kit button; on exactly for the favourite. */
class FavoriteButton : public juce::TextButton
{
public:
    FavoriteButton() = default;

    bool keyPressed (const juce::KeyPress& key) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoriteButton)
};

/** One kit of the list, with its star. A popup-menu click asks for the context menu instead of
    clicking the button. */
class KitButton : public juce::TextButton
{
public:
    KitButton (const DeviceProfiles::DeviceProfile& kit, bool selected);
    ~KitButton() override;

    void setSelected (bool selected);
    void setFavorite (bool favorite);

    std::function<void()> onFavoriteClicked;
    std::function<void()> onDoubleClick;
    /** With a 1 x 1 rectangle at the click, in screen coordinates. */
    std::function<void (juce::Rectangle<int> screenArea)> onContextMenu;

    FavoriteButton favoriteButton;
    const juce::String kitId;
    const bool isIncluded;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitButton)
};

/** Whether focus rings show on the component: keyboard navigation is on, it is enabled and it
    or one of its children has the keyboard focus. */
bool showsFocusRing (const juce::Component& component, bool includeChildren);

/** Moves the viewport around the component just enough that the component shows. */
void scrollIntoView (juce::Viewport& viewport, juce::Component& component);
} // namespace KitBrowserWidgets
