/*
 * Lets the user pick a row's sound and MIDI channel from a drop-down that paints the row's name
 * over itself. A rebuild reads name, note, channel and sounds from the engine and records the kit
 * id and notes the menu was built from. A selection is checked against that record and applied to
 * the engine, then followed by another rebuild and the onSoundChanged callback. The engine's spin
 * lock is not re-entrant: methods that take it must be called with it free, while the helpers
 * returning pointers need it held.
 */
#include "editing/InstrumentRowComponent.h"

#include "engine/PatternEngine.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

constexpr int selectorInsetX = 4;
constexpr int selectorInsetY = 6;
constexpr float nameFontHeight = 14.0f;
constexpr int nameLeft = 14;
/** Room the arrow and the right padding take from the name. */
constexpr int nameRightReserve = 62;
constexpr float nameMinimumScale = 0.75f;
constexpr float arrowOpacity = 0.9f;
constexpr float arrowContrast = 3.0f;

juce::String labelText (const DeviceProfiles::NoteChoice& choice)
{
    return juce::String::fromUTF8 (choice.label.c_str()).trim();
}

/** The engine's profile with the selected id (compared as text), or nullptr. Caller holds the lock. */
const DeviceProfiles::DeviceProfile* selectedProfile (const PatternEngine& engine)
{
    const auto& profiles = engine.catalog.profiles;
    const auto found = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfiles::DeviceProfile& p)
                                     { return p.id == engine.catalog.selectedId; });
    // The pointer leads into the engine's own catalog, so it must not be used after the caller
    // releases the lock.
    return found != profiles.end() ? &*found : nullptr;
}

/** The selected profile's mapping of a row, or nullptr. Caller holds the lock. */
const DeviceProfiles::InstrumentMapping* selectedMapping (const PatternEngine& engine, int row)
{
    const auto* profile = selectedProfile (engine);
    if (profile == nullptr)
        return nullptr;
    const auto mapping = profile->instruments.find (row);
    return mapping != profile->instruments.end() ? &mapping->second : nullptr;
}

juce::String selectedProfileId (PatternEngine& engine)
{
    const Lock hold (engine.lock);
    return engine.catalog.selectedId;
}
} // namespace

InstrumentRowComponent::InstrumentSelectorComboBox::InstrumentSelectorComboBox() = default;
InstrumentRowComponent::InstrumentSelectorComboBox::~InstrumentSelectorComboBox() = default;

void InstrumentRowComponent::InstrumentSelectorComboBox::paint (juce::Graphics& g)
{
    juce::ComboBox::paint (g);
    if (rowName.isEmpty())
        return;

    // At the minimum width of 63 the name gets 1 px, at 200 it gets 138; anything narrower gives
    // it no width at all.
    const auto width = getWidth() >= minWidthForName ? getWidth() - nameRightReserve : 0;
    g.setColour (nameColour);
    g.setFont (juce::Font (nameFontHeight, juce::Font::bold));
    g.drawFittedText (rowName, nameLeft, 0, width, juce::jmax (getHeight(), 0), juce::Justification::centredLeft, 1, nameMinimumScale);
}

InstrumentRowComponent::InstrumentRowComponent (Vexla::Instrument rowInstrument, PatternEngine& editEngine)
    : instrument (rowInstrument), engine (editEngine)
{
    // The box's own label would show the chosen item's text; the row's name is painted instead.
    selector.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    selector.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (selector);

    selector.rowName = displayName();
    selector.repaint();
    applyTheme();
    selector.onChange = [this]
    { handleSelection(); };
    // The handler is already attached here, but the rebuild changes the selector without
    // notification, so construction does not count as a choice.
    rebuildSelectorItems();
}

InstrumentRowComponent::~InstrumentRowComponent() = default;

juce::String InstrumentRowComponent::noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

juce::String InstrumentRowComponent::displayName()
{
    DeviceProfiles::NoteChoice shown;
    {
        const Lock hold (engine.lock);
        const auto* mapping = selectedMapping (engine, row());
        if (mapping == nullptr || mapping->choices.empty())
            return "Row " + juce::String (row() + 1);

        const auto count = mapping->choices.size();
        // The kit's default index may lie outside its list: with 4 choices, 9 becomes 3. The empty
        // list has already returned above, so the upper bound is at least 0.
        auto index = (size_t)juce::jlimit (0, (int)count - 1, mapping->defaultIndex);
        if (const auto mask = engine.liveVariantMasks.find (instrument); mask != engine.liveVariantMasks.end())
        {
            const auto& bits = mask->second;
            // The mask and the choice list can differ in length, so only their common part is
            // searched. A mask of off, off, on picks index 2 among 4 choices; with just 2 choices
            // no enabled bit is found and the default index stays.
            const auto limit = std::min (bits.size(), count);
            if (const auto first = std::find (bits.begin(), bits.begin() + (std::ptrdiff_t)limit, true); first != bits.begin() + (std::ptrdiff_t)limit)
                index = (size_t)(first - bits.begin());
        }
        // Copied while the lock is held, because the label is formatted after its release.
        shown = mapping->choices[index];
    }

    const auto label = labelText (shown);
    return label.isNotEmpty() ? label : noteName (shown.note);
}

std::vector<DeviceProfiles::NoteChoice> InstrumentRowComponent::soundChoices()
{
    {
        const Lock hold (engine.lock);
        // A mapping with an empty list is returned as it is; the built-in sounds stand in only
        // when the row has no mapping.
        if (const auto* mapping = selectedMapping (engine, row()))
            return mapping->choices;
    }

    const auto builtIn = Vexla::defaultNoteChoices.find (instrument);
    return builtIn != Vexla::defaultNoteChoices.end() ? builtIn->second : std::vector<DeviceProfiles::NoteChoice>();
}

int InstrumentRowComponent::currentChannel()
{
    return engine.getRowChannelArray()[(size_t)row()];
}

void InstrumentRowComponent::rebuildSelectorItems()
{
    const auto name = displayName();
    selector.rowName = name;
    selector.setTitle (name);
    selector.repaint();

    const auto currentNote = engine.getRowNote (row());
    const auto channel = currentChannel();
    selector.setTooltip (name + " | MIDI note " + juce::String (currentNote) + " | Channel " + juce::String (channel));

    // A notification from here would run handleSelection, which rebuilds again.
    selector.clear (juce::dontSendNotification);
    // The id is read before the sounds. If the kit changes between the two reads, the cached id is
    // the older one, so the next selection sees a mismatch and rebuilds instead of applying a
    // note.
    cachedProfileId = selectedProfileId (engine);
    selectorNotes.clear();

    const auto choices = soundChoices();
    auto* menu = selector.getRootMenu();
    int selectedId = 0;

    for (size_t i = 0; i < choices.size(); ++i)
    {
        const auto& choice = choices[i];
        const auto label = labelText (choice);
        // Ids start at 1 because 0 means no selection in a combo box. Item id 3 therefore belongs
        // to selectorNotes[2], and both must be filled in the same order.
        const auto id = (int)i + 1;
        // When several choices share the current note, only the first is ticked and selected.
        const auto isCurrent = selectedId == 0 && choice.note == currentNote;
        if (isCurrent)
            selectedId = id;

        juce::PopupMenu::Item item ((label.isNotEmpty() ? label + " - " : juce::String()) + "MIDI " + juce::String (choice.note) + " (" + noteName (choice.note) + ")");
        item.itemID = id;
        item.isTicked = isCurrent;
        menu->addItem (item);
        selectorNotes.push_back (choice.note);
    }

    juce::PopupMenu channels;
    for (int n = 1; n <= channelCount; ++n)
        channels.addItem (channelItemBase + n, "Channel " + juce::String (n) + (n == channel ? " (current)" : ""));

    menu->addSeparator();
    menu->addSubMenu ("MIDI channel (current: " + juce::String (channel) + ")", channels);

    // This puts the selection back on the sound after a channel item was picked. It stays 0,
    // nothing selected, when no choice has the current note.
    selector.setSelectedId (selectedId, juce::dontSendNotification);
}

void InstrumentRowComponent::handleSelection()
{
    // Read first, since a rebuild replaces the selection.
    const auto id = selector.getSelectedId();

    // The kit was switched after the menu was built, so the item ids describe the old list. The
    // choice is dropped and the menu refreshed.
    if (selectedProfileId (engine) != cachedProfileId)
    {
        rebuildSelectorItems();
        return;
    }

    if (id > channelItemBase && id <= channelItemBase + channelCount)
    {
        // The kit in memory only: no kit file is written.
        engine.setRowChannels ({{row(), id - channelItemBase}});
    }
    else
    {
        // An empty selection has id 0 and gives index -1, which the range check below turns into a
        // plain rebuild.
        const auto index = id - 1;
        if (index < 0 || index >= (int)selectorNotes.size())
        {
            rebuildSelectorItems();
            return;
        }

        const auto note = selectorNotes[(size_t)index];
        // The list can change while the kit id stays the same, so the note is looked up again.
        // soundChoices takes the lock itself and has to run before it is taken below.
        const auto choices = soundChoices();
        const auto known = std::any_of (choices.begin(), choices.end(), [note] (const DeviceProfiles::NoteChoice& c)
                                        { return c.note == note; });
        if (!known)
        {
            rebuildSelectorItems();
            return;
        }

        // Held only to the end of this block. The rebuild that follows takes the same lock and
        // would spin forever if it were still held.
        const Lock hold (engine.lock);
        engine.enableVariantsForNotes (engine.liveVariantMasks, row(), {note});
    }

    // The selector is refreshed before the callback, so a listener that reads it sees the new
    // state.
    rebuildSelectorItems();
    if (onSoundChanged)
        onSoundChanged();
}

juce::Colour InstrumentRowComponent::readableArrowColour (juce::Colour arrow, juce::Colour background)
{
    // Contrast is measured on the blended colour, because 90% opacity pulls the arrow towards the
    // background and lowers its contrast.
    const auto shows = [&background] (juce::Colour c)
    { return trovik::theme::contrastRatio (background.overlaidWith (c.withMultipliedAlpha (arrowOpacity)), background) >= arrowContrast; };

    auto colour = arrow;
    // An arrow that already shows is returned unchanged. Otherwise each try starts again from the
    // original arrow with a higher target, such as 3.0, then 3.1; if none shows before 7, the last
    // one tried is returned.
    for (auto ratio = arrowContrast; ratio < 7.0f && !shows (colour); ratio += 0.1f)
        colour = trovik::theme::adjustForContrast (arrow, background, ratio);
    return colour;
}

void InstrumentRowComponent::applyTheme()
{
    using namespace trovik::theme;
    const auto surface1 = roleColour (role::surface1);
    selector.setColour (juce::ComboBox::backgroundColourId, surface1);
    selector.setColour (juce::ComboBox::outlineColourId, roleColour (role::surface2));
    // The arrow is fitted to surface1, the same colour set as the box background above; the two
    // must change together.
    selector.setColour (juce::ComboBox::arrowColourId, readableArrowColour (roleColour (role::subtext0), surface1));
    selector.nameColour = readableTextOnSurface1();
    selector.repaint();
}

void InstrumentRowComponent::lookAndFeelChanged()
{
    applyTheme();
}

void InstrumentRowComponent::paint (juce::Graphics&) {}

void InstrumentRowComponent::resized()
{
    const auto bounds = getLocalBounds();
    // A 200 by 40 row gives a 192 by 28 selector; rows smaller than the insets give a size of 0
    // rather than a negative one.
    selector.setBounds (bounds.getX() + selectorInsetX, bounds.getY() + selectorInsetY,
                        juce::jmax (bounds.getWidth() - 2 * selectorInsetX, 0), juce::jmax (bounds.getHeight() - 2 * selectorInsetY, 0));
}
