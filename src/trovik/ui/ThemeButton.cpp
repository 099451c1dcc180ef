/*
 * Opens, places and tears down the theme picker that belongs to one button. A click reaches
 * showPicker(), which adds a backdrop and then the picker to the host's parent or the top-level
 * component, and hooks the picker's onFinished to retirePicker(). The picker pointer doubles as
 * the open state: while it is set, another click applies the tried theme and the button is painted
 * as active. Closing moves both objects to the retiring pointers, where a later message deletes
 * them, or the destructor if that comes first.
 */
#include "trovik/ui/ThemeButton.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeDots.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemePicker.h"
#include "trovik/ui/ThemePickerPlacement.h"

namespace trovik
{
ThemeButton::ClickCatcher::ClickCatcher() = default;
ThemeButton::ClickCatcher::~ClickCatcher() = default;

void ThemeButton::ClickCatcher::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, and onClick is empty until showPicker() sets it.
    if (onClick)
        onClick();
}

ThemeButton::ThemeButton (ThemeMenu& menu)
    : themeMenu (menu)
{
    setName ("Theme");
    setButtonText ("Theme");
    setTooltip ("Try the colour themes; Apply keeps the one you like.");
    onClick = [this]
    { showPicker(); };
    theme::addListener (this);
}

ThemeButton::~ThemeButton()
{
    // Unregistering first keeps a theme change set off by the teardown below from reaching a
    // half-dismantled button.
    theme::removeListener (this);
    // With onFinished cleared, the picker cannot call retirePicker() while it is deleted and move
    // the very pointers being reset here.
    if (picker != nullptr)
    {
        // Deleting an unfinished picker reverts its preview.
        picker->onFinished = nullptr;
        if (auto* parent = picker->getParentComponent())
            parent->removeChildComponent (picker.get());
        picker->setLookAndFeel (nullptr);
        picker.reset();
    }
    if (backdrop != nullptr)
    {
        if (auto* parent = backdrop->getParentComponent())
            parent->removeChildComponent (backdrop.get());
        backdrop.reset();
    }
    repaint();
    // A retiring pair is still here when the button goes before the message posted by
    // retirePicker() has run.
    if (retiringPicker != nullptr)
        retiringPicker->setLookAndFeel (nullptr);
    retiringBackdrop.reset();
    retiringPicker.reset();
}

juce::Component& ThemeButton::findPickerParent()
{
    if (auto* host = PopupMenuPlacement::findHostAbove (this))
        return *host->getParentComponent();
    // A button without a parent is its own top-level component, so there is always something to
    // dereference.
    return *getTopLevelComponent();
}

void ThemeButton::showPicker()
{
    if (picker != nullptr)
    {
        // A second click keeps the tried theme.
        if (!picker->isFinished())
            picker->applyAndClose();
        return;
    }

    auto& parent = findPickerParent();

    // The backdrop is added before the picker so that it lies underneath and gets only the clicks
    // that miss the picker.
    backdrop = std::make_unique<ClickCatcher>();
    backdrop->setName ("Theme picker backdrop");
    backdrop->onClick = [this]
    {
        if (picker != nullptr && !picker->isFinished())
            picker->applyAndClose();
    };
    parent.addAndMakeVisible (*backdrop);
    backdrop->setBounds (parent.getLocalBounds());

    picker = std::make_unique<ThemePicker> (themeMenu,
                                            findThemeSharingTargets (themeMenu));
    // The picker is a child of parent, not of this button, so it would otherwise take its
    // look-and-feel from there.
    picker->setLookAndFeel (&getLookAndFeel());
    picker->onFinished = [this] (bool)
    { retirePicker(); };
    parent.addAndMakeVisible (*picker);

    placePicker (parent);

    picker->toFront (true);
    if (picker->isShowing())
        picker->grabKeyboardFocus();
    repaint();
}

void ThemeButton::placePicker (juce::Component& parent)
{
    const auto placement =
        placeThemePicker (parent.getWidth(), parent.getHeight(),
                          parent.getLocalArea (this, getLocalBounds()),
                          picker->hasShareToggle(), [] (int rowHeight)
                          { return ThemePicker::familyColumnWidth (rowHeight) +
                                   ThemePicker::modeColumnWidth (rowHeight); });
    // The row height goes in before the bounds, so a layout triggered by setBounds() already uses
    // it.
    picker->setRowHeight (placement.rowHeight);
    picker->setBounds (placement.bounds);
}

void ThemeButton::retirePicker()
{
    if (picker != nullptr)
        if (auto* parent = picker->getParentComponent())
            parent->removeChildComponent (picker.get());
    if (backdrop != nullptr)
        if (auto* parent = backdrop->getParentComponent())
            parent->removeChildComponent (backdrop.get());

    if (picker != nullptr)
        picker->onFinished = nullptr;

    // Usually called from inside the picker's or backdrop's own handler: keep
    // them alive until that has returned.
    retiringPicker = std::move (picker);
    retiringBackdrop = std::move (backdrop);
    repaint();

    juce::MessageManager::callAsync (
        [safeButton = juce::Component::SafePointer<ThemeButton> (this)]
        {
            // A button already gone deleted them in its destructor.
            if (safeButton == nullptr)
                return;
            if (safeButton->retiringPicker != nullptr)
                safeButton->retiringPicker->setLookAndFeel (nullptr);
            safeButton->retiringPicker.reset();
            safeButton->retiringBackdrop.reset();
        });
}

void ThemeButton::themeChanged() { repaint(); }

void ThemeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth(), h = getHeight();
    auto textColour = findColour (juce::TextButton::textColourOffId);
    if (down || highlighted || picker != nullptr)
    {
        const auto surface1 = theme::roleColour (theme::role::surface1);
        g.setColour (surface1);
        g.fillRoundedRectangle (0.0f, 0.0f, (float)w, (float)h, 4.0f);
        textColour = theme::adjustForContrast (textColour, surface1, 4.5f);
    }

    // Four pixels stay free at each side: at w = 100, the dots, the gap and the text share 92.
    // Each part is capped by what is left, so in a narrow button the gap and then the text width
    // reach 0 but do not go negative.
    const auto available = juce::jmax (w - 8, 0);
    const auto dotsWidth = juce::jmin (available, themeDotsWidth);
    drawThemeDots (g, 4.0f, 0.0f, (float)h);

    const auto gap = juce::jmin (available - dotsWidth, 6);
    g.setColour (textColour);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, h));
    g.drawFittedText (getButtonText(),
                      {4 + dotsWidth + gap, 0, available - dotsWidth - gap, h},
                      juce::Justification::centredLeft, 1);

    drawFocusRing (g, 4.0f);
}
} // namespace trovik
