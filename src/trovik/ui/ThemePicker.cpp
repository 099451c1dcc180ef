/*
 * Lets the user try themes live and then keep or drop them. Clicks and arrow keys change
 * previewSelection, and showPreview applies it here and writes it to the sharing targets while the
 * toggle is on. This plug-in's own settings are written only on apply. Cancelling, or destroying
 * the picker before it has finished, puts back the selections read at construction. The finished
 * flag keeps the two ways of closing from running twice, and the colours of the child buttons are
 * renewed on each theme change.
 */
#include "trovik/ui/ThemePicker.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemeSelectionSaving.h"

namespace trovik
{
namespace
{
// The position is the mode value, and previewsDark relies on 0 being dark and 2 following the
// system.
constexpr const char* modeTexts[] = {"Dark", "Light", "Follow system"};
constexpr int swatchRoles[] = {theme::role::base, theme::role::surface0,
                               theme::role::mauve, theme::role::teal,
                               theme::role::peach};

// The check column and swatch area take 22 + 76 = 98 of these 118 pixels, which leaves 20 beyond
// the text. Widening either of them means raising this too.
constexpr int familyColumnExtra = 118;
// A mode column is at least 108 + 42 = 150 wide, however short its texts are.
constexpr int modeColumnMinimumText = 108;
constexpr int modeColumnExtra = 42;
constexpr int checkColumnWidth = 22;
constexpr int swatchAreaWidth = 76;

juce::Colour role (int roleIndex) { return theme::roleColour (roleIndex); }

juce::Colour accent() { return juce::Colour (theme::getState().accentColour); }

// Asked afresh on each use, so a system change while the picker is open counts from the next
// preview.
bool systemIsDark() { return juce::Desktop::getInstance().isDarkModeActive(); }

int widestText (const juce::Font& font, const juce::StringArray& texts)
{
    float widest = 0.0f;
    for (const auto& text : texts)
        widest = juce::jmax (widest, font.getStringWidthFloat (text));
    return juce::roundToInt (widest);
}

juce::StringArray familyNames()
{
    juce::StringArray names;
    for (const auto& family : theme::families)
        names.add (juce::CharPointer_UTF8 (family.displayName));
    return names;
}
} // namespace

// The selection is captured before a preview can alter it, because it is what cancelling returns
// to. previewSelection copies initialSelection, which must therefore be declared before it. The
// menu is held by reference and has to outlive the picker.
ThemePicker::ThemePicker (ThemeMenu& menu,
                          std::vector<ThemeSharingTarget> targetsToShareWith)
    : themeMenu (menu), targets (std::move (targetsToShareWith)),
      initialSelection (theme::getState().selection),
      previewSelection (initialSelection)
{
    setName ("Theme picker");
    setWantsKeyboardFocus (true);
    // Raised once here and lowered once in the destructor, so the count follows the number of live
    // pickers.
    ++theme::pickerPreviewCount;
    theme::addListener (this);

    cancelButton.setName ("Cancel theme");
    cancelButton.setTooltip (
        "Go back to the theme you had. Escape does the same.");
    cancelButton.onClick = [this]
    {
        if (!finished)
            cancelAndClose();
    };

    applyButton.setName ("Apply theme");
    applyButton.setTooltip (
        "Keep this theme. A click anywhere else keeps it too.");
    applyButton.onClick = [this]
    {
        if (!finished)
            applyAndClose();
    };

    for (auto* button : {&cancelButton, &applyButton})
    {
        // A JUCE button that has the focus takes Return as its own click. Leaving the focus alone
        // on mouse clicks keeps Return, Escape and the arrows with the picker.
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    if (!targets.empty())
    {
        shareToggle.setName ("Share theme");
        shareToggle.setButtonText ("Use it in my other TROVIK plugins too");
        shareToggle.setTooltip ("Each theme you try shows in your other open TROVIK "
                                "plugins too; Cancel puts theirs back.");
        shareToggle.setMouseClickGrabsKeyboardFocus (false);
        // The toggle starts on without running its click handler, so opening the picker writes
        // nothing to the targets.
        shareToggle.setToggleState (true, juce::dontSendNotification);
        shareToggle.onClick = [this]
        { pushPreviewToTargets(); };

        // These are read before the first push and kept in the order of targets, because restoring
        // pairs the two lists by index.
        for (const auto& target : targets)
            savedTargetSelections.push_back (theme::loadSelection (storeOf (target)));
        addAndMakeVisible (shareToggle);
    }

    // No theme change has been announced yet, so the buttons need their first colours here.
    applyColours();
}

ThemePicker::~ThemePicker()
{
    // The listener goes before the theme is put back, so that change cannot call into a picker
    // that is being destroyed. A picker closed by apply or cancel has finished set and changes
    // nothing more.
    --theme::pickerPreviewCount;
    theme::removeListener (this);
    if (!finished)
    {
        restoreTargets();
        theme::applySelection (initialSelection, systemIsDark());
    }
}

SettingsStore ThemePicker::storeOf (const ThemeSharingTarget& target) const
{
    return {target.settingsFolder, themeMenu.getBaseFolder()};
}

// Selection i goes to target i. If the lists differ in length, only the part they share is
// written.
void ThemePicker::saveToTargets (
    const std::vector<theme::Selection>& selections) const
{
    // Another plug-in's file that does not read as its settings is not ours to
    // replace.
    for (size_t i = 0; i < juce::jmin (targets.size(), selections.size()); ++i)
        theme::saveSelection (storeOf (targets[i]), selections[i],
                              SettingsStore::UnreadableFile::keep);
}

// Applies the theme without saving it for this plug-in, whereas the targets receive it through
// their settings stores.
void ThemePicker::showPreview()
{
    theme::applySelection (previewSelection, systemIsDark());
    pushPreviewToTargets();
    repaint();
}

void ThemePicker::applyAndClose()
{
    // Set before anything else, so that neither a second click nor the destructor undoes the
    // choice.
    finished = true;
    themeMenu.applyAndSave (previewSelection);
    // Needed when the user applies without trying a theme first, as nothing has been pushed then.
    // After a preview the same selection is already there and is not written again.
    pushPreviewToTargets();
    // The callback comes last because the owner may drop the picker in it. Nothing after this call
    // touches a member.
    finish (true);
}

void ThemePicker::cancelAndClose()
{
    finished = true;
    restoreTargets();
    theme::applySelection (initialSelection, systemIsDark());
    finish (false);
}

void ThemePicker::finish (bool applied)
{
    // The owner clears onFinished while it runs: call a copy.
    if (auto callback = onFinished)
        callback (applied);
}

// Also the toggle's click handler: switching it off gives the targets their saved selections back,
// and switching it on sends the current preview.
void ThemePicker::pushPreviewToTargets()
{
    if (!hasShareToggle() || !shareToggle.getToggleState())
    {
        restoreTargets();
        return;
    }

    // Clicking the same cell again would otherwise rewrite the settings of each target.
    if (pushed && pushedSelection == previewSelection)
        return;

    saveToTargets (
        std::vector<theme::Selection> (targets.size(), previewSelection));
    pushed = true;
    pushedSelection = previewSelection;
}

void ThemePicker::restoreTargets()
{
    // If nothing was pushed, the targets' settings are not touched at all.
    if (!pushed)
        return;

    saveToTargets (savedTargetSelections);
    // Clearing this lets the same selection be pushed again, for example when the toggle goes off
    // and back on.
    pushed = false;
}

// Buttons keep copies of their colours, so this has to run after each palette change. Each text or
// tick is adjusted against the colour it is drawn on, with a contrast of 4.5 for text and 3.0 for
// ticks.
void ThemePicker::applyColours()
{
    const auto surface0 = role (theme::role::surface0),
               mantle = role (theme::role::mantle);

    cancelButton.setColour (juce::TextButton::buttonColourId, surface0);
    cancelButton.setColour (
        juce::TextButton::textColourOffId,
        theme::adjustForContrast (role (theme::role::text), surface0, 4.5f));
    applyButton.setColour (juce::TextButton::buttonColourId, accent());
    applyButton.setColour (juce::TextButton::textColourOffId,
                           theme::readableTextOn (accent(), 4.5f));
    shareToggle.setColour (
        juce::ToggleButton::textColourId,
        theme::adjustForContrast (role (theme::role::subtext1), mantle, 4.5f));
    shareToggle.setColour (juce::ToggleButton::tickColourId,
                           theme::adjustForContrast (accent(), mantle, 3.0f));
    shareToggle.setColour (
        juce::ToggleButton::tickDisabledColourId,
        theme::adjustForContrast (role (theme::role::overlay1), mantle, 3.0f));
}

void ThemePicker::themeChanged()
{
    applyColours();
    repaint();
}

// The width follows the row height through the font: rows 20 high use a font height of 12.
int ThemePicker::familyColumnWidth (int rowHeight)
{
    return widestText (rowFont (rowHeight), familyNames()) + familyColumnExtra;
}

int ThemePicker::modeColumnWidth (int rowHeight)
{
    const auto widest = widestText (rowFont (rowHeight),
                                    {modeTexts[0], modeTexts[1], modeTexts[2]});
    // A widest text of 80 still gives 108 + 42 = 150, and one of 130 gives 172.
    return juce::jmax (widest, modeColumnMinimumText) + modeColumnExtra;
}

juce::Font ThemePicker::rowFont (int rowHeight)
{
    return juce::Font ((float)rowHeight * 0.6f, juce::Font::plain);
}

void ThemePicker::setRowHeight (int newRowHeight)
{
    rowHeight = newRowHeight;
    // The bounds of the picker do not change here, so JUCE would not call this by itself and the
    // buttons would stay at their old places.
    resized();
    repaint();
}

// Worked out anew from the current size and row height on each call. Painting, hit testing and
// button placement all use it, so they agree with each other.
ThemePickerLayout ThemePicker::getLayout() const
{
    return {getWidth(), getHeight(), rowHeight, familyColumnWidth (rowHeight),
            hasShareToggle()};
}

ThemePickerCell ThemePicker::cellAt (juce::Point<int> point) const
{
    return getLayout().cellAt (point);
}

void ThemePicker::resized()
{
    const auto layout = getLayout();
    applyButton.setBounds (layout.applyButton);
    cancelButton.setBounds (layout.cancelButton);
    if (hasShareToggle())
        shareToggle.setBounds (layout.shareToggle);
}

bool ThemePicker::previewsDark() const
{
    return previewSelection.mode == 0 ||
           (previewSelection.mode == 2 && systemIsDark());
}

void ThemePicker::paint (juce::Graphics& g)
{
    const auto layout = getLayout();
    const auto w = getWidth(), h = getHeight();
    // The half-pixel inset lets the one-pixel outline fill whole pixels. The limit at 0 covers a
    // component that has no size yet.
    const juce::Rectangle<float> outline (0.5f, 0.5f, (float)juce::jmax (w - 1, 0),
                                          (float)juce::jmax (h - 1, 0));
    g.setColour (role (theme::role::mantle));
    g.fillRoundedRectangle (outline, 6.0f);
    g.setColour (role (theme::role::overlay2));
    g.drawRoundedRectangle (outline, 6.0f, 1.0f);

    g.setFont (rowFont (rowHeight));
    // hoverIndex counts within one column only, and hoverInModeColumn tells which. Without that
    // test, row 1 would light up in both columns.
    for (int k = 0; k < ThemePickerLayout::modeCount; ++k)
        paintRow (g, layout.modeRow (k), modeTexts[k], previewSelection.mode == k,
                  hoverInModeColumn && hoverIndex == k, nullptr);

    // Appearances come in pairs with dark first, so family 3 reads index 6 or 7. The squares
    // follow the previewed mode.
    const auto swatchVariant = previewsDark() ? 0 : 1;
    for (int i = 0; i < ThemePickerLayout::familyCount; ++i)
    {
        const auto swatch =
            theme::makePalette (theme::appearances[2 * i + swatchVariant]);
        paintRow (g, layout.familyRow (i),
                  juce::CharPointer_UTF8 (theme::families[i].displayName),
                  previewSelection.family == i,
                  !hoverInModeColumn && hoverIndex == i, &swatch);
    }

    // Dividers: before the last two families, between the columns, and under the
    // modes.
    constexpr int textStart = ThemePickerLayout::margin + checkColumnWidth;
    // With rows 20 high, the family divider lies at 8 + 160 = 168 and the one under the modes at
    // 60 + 14 = 74.
    g.setColour (role (theme::role::surface1));
    if (layout.familyWidth >= checkColumnWidth + 1)
        g.fillRect (textStart, 8 + 8 * rowHeight, layout.familyWidth + 8 - textStart,
                    1);
    // The line is h - 20 long, so it is left out at a height of 20 or less.
    if (h - 10 > 10)
        g.fillRect (layout.modeX - 6, 10, 1, h - 20);
    if (layout.contentWidth + 8 > layout.modeX)
        g.fillRect (layout.modeX, 3 * rowHeight + 14,
                    layout.contentWidth + 8 - layout.modeX, 1);
}

void ThemePicker::paintRow (juce::Graphics& g, juce::Rectangle<int> area,
                            const juce::String& text, bool selected,
                            bool hovered, const theme::Palette* swatch) const
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(),
               h = area.getHeight();
    if (selected || hovered)
    {
        g.setColour (role (selected ? theme::role::surface1 : theme::role::surface0));
        g.fillRoundedRectangle ((float)x + 1.0f, (float)y + 1.0f,
                                (float)juce::jmax (w - 2, 0),
                                (float)juce::jmax (h - 2, 0), 2.0f);
    }

    // Must name the same colour as the fill above, or mantle where nothing was filled, since the
    // check mark and text are adjusted against it. Selected wins over hovered in both places.
    const auto rowBackground = role (selected  ? theme::role::surface1
                                     : hovered ? theme::role::surface0
                                               : theme::role::mantle);
    // Limited to the row's width: a row 15 wide gives all of it to the check column and leaves 0
    // for the text.
    const auto checkWidth = juce::jmin (w, checkColumnWidth);
    if (selected)
    {
        g.setColour (theme::adjustForContrast (accent(), rowBackground, 3.0f));
        g.drawFittedText (juce::String::fromUTF8 ("\xe2\x9c\x93"),
                          {x, y, checkWidth, h}, juce::Justification::centred, 1);
    }

    auto textWidth = w - checkWidth;
    if (swatch != nullptr)
    {
        // A row 200 wide has 178 after the check column, of which the squares take 76 and the text
        // 102.
        const auto swatchWidth = juce::jmin (textWidth, swatchAreaWidth);
        textWidth -= swatchWidth;
        // Rows 20 high give squares of 9.2. At the limit of 11, five squares and four gaps of 3
        // take 55 + 12 = 67, which fits the 76 reserved.
        const auto size = juce::jmin ((float)h * 0.46f, 11.0f);
        const auto left = (float)(x + w - swatchWidth);
        const auto top = (float)(y + h / 2) - size / 2.0f;
        const auto squareOutline =
            role (theme::role::overlay0).withAlpha ((juce::uint8)0xB2);
        for (int k = 0; k < 5; ++k)
        {
            const auto squareX = left + (float)k * (size + 3.0f);
            g.setColour (juce::Colour (swatch->colours[(size_t)swatchRoles[k]]));
            g.fillRoundedRectangle (squareX, top, size, size, 2.0f);
            // Half a pixel smaller and moved in by a quarter, so the stroke stays inside the
            // square.
            const auto inner = juce::jmax (size - 0.5f, 0.0f);
            g.setColour (squareOutline);
            g.drawRoundedRectangle (squareX + 0.25f, top + 0.25f, inner, inner, 2.0f,
                                    0.5f);
        }
    }

    g.setColour (selected ? theme::readableTextOnSurface1()
                          : theme::adjustForContrast (role (theme::role::text),
                                                      rowBackground, 4.5f));
    g.drawFittedText (text, {x + checkWidth, y, textWidth, h},
                      juce::Justification::centredLeft, 1);
}

// Changes only the half of the selection that the cell's column stands for and keeps the other. A
// negative index means that no cell was hit.
void ThemePicker::previewCell (ThemePickerCell cell)
{
    if (cell.index < 0)
        return;

    if (cell.modeColumn)
        previewSelection.mode =
            juce::jmin (cell.index, ThemePickerLayout::modeCount - 1);
    else
        previewSelection.family =
            juce::jmin (cell.index, ThemePickerLayout::familyCount - 1);
    showPreview();
}

void ThemePicker::mouseMove (const juce::MouseEvent& event)
{
    const auto cell = cellAt (event.getPosition());
    // Most movement stays within one cell, so the cursor and painting are touched only when the
    // cell changes.
    if (cell == getHoveredCell())
        return;

    hoverInModeColumn = cell.modeColumn;
    hoverIndex = cell.index;
    setMouseCursor (cell.index >= 0 ? juce::MouseCursor::PointingHandCursor
                                    : juce::MouseCursor::NormalCursor);
    repaint();
}

void ThemePicker::mouseExit (const juce::MouseEvent&)
{
    if (getHoveredCell() == ThemePickerCell{})
        return;

    hoverInModeColumn = true;
    // No row has index -1, so the next paint shows no hover in either column.
    hoverIndex = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void ThemePicker::mouseDown (const juce::MouseEvent& event)
{
    previewCell (cellAt (event.getPosition()));
}

void ThemePicker::mouseDoubleClick (const juce::MouseEvent& event)
{
    // JUCE sends the mouse-down of each click before the double click, so the cell is already
    // previewed and only has to be kept.
    if (cellAt (event.getPosition()).index >= 0 && !finished)
        applyAndClose();
}

bool ThemePicker::keyPressed (const juce::KeyPress& key)
{
    // Combinations with a modifier are passed on, so shortcuts of the surrounding window still
    // work.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        if (!finished)
            applyAndClose();
        // Return is consumed even after the picker has finished, so it does not travel on to a
        // parent.
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (!finished)
            cancelAndClose();
        return true;
    }

    constexpr int families = ThemePickerLayout::familyCount,
                  modes = ThemePickerLayout::modeCount;
    // Both directions wrap round. Adding the count less one avoids a negative remainder: with ten
    // families, up from 0 gives 9 % 10 = 9, and down from 9 gives 0.
    if (code == juce::KeyPress::upKey)
        previewSelection.family =
            (previewSelection.family + families - 1) % families;
    else if (code == juce::KeyPress::downKey)
        previewSelection.family = (previewSelection.family + 1) % families;
    else if (code == juce::KeyPress::leftKey)
        previewSelection.mode = (previewSelection.mode + modes - 1) % modes;
    else if (code == juce::KeyPress::rightKey)
        previewSelection.mode = (previewSelection.mode + 1) % modes;
    else
        return false;

    // Arrow keys preview at once, just as a click does, and Return or Escape then decides.
    showPreview();
    return true;
}
} // namespace trovik
