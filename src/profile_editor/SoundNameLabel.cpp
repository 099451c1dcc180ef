/*
 * Makes a label act like a button. Mouse, keyboard and accessibility press all end in onActivate,
 * each only while the label is enabled and the callback is set. The hover flag serves the
 * underline alone and does not decide whether a click counts.
 */
#include "profile_editor/SoundNameLabel.h"

#include "profile_editor/KitWidgetPainting.h"

namespace KitEditorWidgets
{
SoundNameLabel::~SoundNameLabel() = default;

void SoundNameLabel::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SoundNameLabel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SoundNameLabel::mouseUp (const juce::MouseEvent& event)
{
    // A right-click or Ctrl-click asks for a menu on every platform, not a rename.
    if (!isEnabled() || event.mouseWasDraggedSinceMouseDown() || event.mods.isPopupMenu() || event.mods.isCtrlDown())
        return;
    const auto at = event.getPosition();
    // The mouse may be released outside the label, which cancels the click. At width 80, x counts
    // from 0 to 79.
    if (at.x >= 0 && at.x < getWidth() && at.y >= 0 && at.y < getHeight() && onActivate)
        onActivate();
}

void SoundNameLabel::visibilityChanged()
{
    // A label shown again later must not come back underlined.
    if (!isVisible())
        hovered = false;
}

void SoundNameLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
    if (!isEnabled() || !(hovered || KitWidgetPainting::isKeyboardFocusShown (*this)) || getWidth() < 1)
        return;
    g.setColour (findColour (juce::Label::textColourId));
    // One pixel row stays free below the line: at height 18 it lies at y 16.
    g.fillRect (0, getHeight() - 2, getWidth(), 1);
}

bool SoundNameLabel::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    const auto code = key.getKeyCode();
    // With a modifier held the key is not used, and returning false lets JUCE offer it to the
    // parent components.
    const bool plain = !key.getModifiers().isAnyModifierKeyDown();
    if ((code == juce::KeyPress::returnKey || code == juce::KeyPress::F2Key) && plain && onActivate)
    {
        onActivate();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> SoundNameLabel::createAccessibilityHandler()
{
    // A safe pointer, because the action may be invoked after the label is gone; it then does
    // nothing.
    auto press = [safeThis = juce::Component::SafePointer<SoundNameLabel> (this)]
    {
        if (safeThis != nullptr && safeThis->isEnabled() && safeThis->onActivate)
            safeThis->onActivate();
    };
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)));
}
} // namespace KitEditorWidgets
