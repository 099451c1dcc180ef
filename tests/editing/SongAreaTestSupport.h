#pragma once

#include "engine/PatternData.h"
#include "engine/SongModel.h"

#include <JuceHeader.h>

#include <vector>

namespace vexla::test
{
/** Presses, drags and releases on one component with the handlers called directly, as the
    framework would call them. */
class PointerOn
{
public:
    explicit PointerOn (juce::Component& target) : component (target) {}

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = at;
        pressedWith = mods;
        component.mouseDown (event (at, mods));
    }
    void rightPress (juce::Point<float> at) { press (at, juce::ModifierKeys::rightButtonModifier); }
    void dragTo (juce::Point<float> at) { component.mouseDrag (event (at, pressedWith)); }
    void release (juce::Point<float> at) { component.mouseUp (event (at, {})); }
    void move (juce::Point<float> at) { component.mouseMove (event (at, {})); }
    void exit() { component.mouseExit (event ({-10.0f, -10.0f}, {})); }

    /** Press at `from`, move to `to` (in one drag event) and release there. */
    void pressDragRelease (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        dragTo (to);
        release (to);
    }

private:
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, pressedAt, now, 1, false);
    }

    juce::Component& component;
    juce::Point<float> pressedAt;
    juce::ModifierKeys pressedWith;
};

inline Vexla::PatternData chipPattern (const std::string& name, int repeats = 1, const std::string& category = {})
{
    Vexla::PatternData pattern;
    pattern.name = name;
    pattern.section = category;
    pattern.repeatCount = repeats;
    return pattern;
}

/** count sections named "S1", "S2", ... each with one pattern, the given one active. */
inline SongMode::SectionedProject songOf (int count, int active = 0)
{
    SongMode::SectionedProject song;
    for (int i = 0; i < count; ++i)
    {
        SongMode::Section section;
        section.name = "S" + juce::String (i + 1);
        section.sequence.push_back (chipPattern ("P" + std::to_string (i + 1)));
        song.sections.push_back (section);
    }
    song.activeSectionIndex = active;
    return song;
}

/** The ids and enabled and ticked flags of a menu's items, submenus included. */
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

inline std::vector<MenuEntry> menuEntries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            entries.push_back ({item.itemID, item.text, item.isEnabled, item.isTicked});
    }
    return entries;
}

inline const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, int id)
{
    for (const auto& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}
} // namespace vexla::test
