/*
 * Drives the theme picker by keys, mouse and button callbacks, and checks how a preview spreads
 * and how it ends. A preview changes the process-wide theme state and, while sharing is on, the
 * siblings' settings files, but not the product's own file. Applying writes the own file too;
 * cancelling or destroying the button puts the earlier state back. A finished picker leaves the
 * window at once but is deleted later from the message loop, so tests that check the deletion or
 * open a second picker run that loop first.
 */
#include "support/ComponentEvents.h"
#include "support/MessageLoop.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeButton.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemePicker.h"
#include "trovik/ui/UserDataFolder.h"

#include <gtest/gtest.h>

namespace
{
using trovik::theme::Selection;

/** A window with a popup host, the product's theme menu and the header's
   "Theme" button, and two of the maker's other plug-ins installed: one that has
   saved a theme and one that has not written its settings yet. */
struct ThemePickerTest : ::testing::Test
{
    ThemePickerTest()
    {
        trovik::theme::applySelection ({0, 0}, false);
        window.setSize (960, 518);
        window.addAndMakeVisible (host);
        window.addAndMakeVisible (*button);
        button->setBounds (800, 10, 80, 24);

        orvane.getParentDirectory().createDirectory();
        // Holds keys that have nothing to do with the theme, so that a test can show they survive
        // a write by the picker.
        orvane.replaceWithText (
            "{\"ui\": {\"theme\": \"retro\", \"themeMode\": \"light\", \"openGL\": "
            "true}, "
            "\"telemetry\": {\"install_id\": \"abc\"}, \"schema\": 1}");
        // The folder alone marks this sibling as installed. Its settings file stays absent until
        // the picker writes one.
        kessik.getParentDirectory().createDirectory();
    }

    static juce::File settingsOf (const char* folder)
    {
        return trovik::resolveUserDataFolder (folder).getChildFile ("settings.json");
    }

    // Gives family and mode as stored on disk, such as "retro/light". A missing file or one
    // without these keys gives "/", so it cannot pass for a real theme.
    static juce::String uiOf (const juce::File& file)
    {
        const auto ui = juce::JSON::parse (file).getProperty ("ui", {});
        return ui["theme"].toString() + "/" + ui["themeMode"].toString();
    }

    Selection current() const { return trovik::theme::getState().selection; }

    // The returned reference stays usable after the picker finishes, until the message loop runs
    // or the button is destroyed.
    trovik::ThemePicker& open()
    {
        button->showPicker();
        EXPECT_NE (button->getPicker(), nullptr);
        return *button->getPicker();
    }

    // Also checks that the picker took the key, so a key that is ignored fails here and not in a
    // later comparison.
    static void press (trovik::ThemePicker& picker, int keyCode)
    {
        EXPECT_TRUE (picker.keyPressed (juce::KeyPress (keyCode)));
    }

    // Looks among direct children by component name, which differs from the visible text: the
    // "Apply theme" button reads "Apply". Gives null if the name is absent or belongs to another
    // type.
    template <typename ComponentType>
    static ComponentType* child (juce::Component& parent,
                                 const juce::String& name)
    {
        for (auto* component : parent.getChildren())
            if (component->getName() == name)
                return dynamic_cast<ComponentType*> (component);
        return nullptr;
    }

    bool deferredDeletionDone()
    {
        return vexla::test::runMessageLoopUntil (
            [this]
            { return !button->hasRetiringPicker(); },
            2000);
    }

    // Declaration order matters here: the button refers to the menu, so it is declared after it
    // and destroyed before it, and the window outlives the children added to it.
    juce::Component window;
    trovik::PopupMenuPlacement::Host host;
    trovik::ThemeMenu menu{"TROVIK/Vexla", juce::File()};
    std::unique_ptr<trovik::ThemeButton> button =
        std::make_unique<trovik::ThemeButton> (menu);
    juce::File own = menu.getSettings().getSettingsFile();
    juce::File orvane = settingsOf ("TROVIK/Orvane");
    juce::File kessik = settingsOf ("TROVIK/Kessik");
};
} // namespace

TEST_F (ThemePickerTest,
        ArrowKeysPreviewWrappingAroundFamiliesAndModesWithoutSaving)
{
    // Starts on the last family, so the first Down has to wrap from 9 to 0. Left from mode 0
    // likewise wraps to mode 2.
    trovik::theme::applySelection ({9, 0}, false);
    auto& picker = open();
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 1);

    const std::pair<int, Selection> steps[] = {
        {juce::KeyPress::downKey, {0, 0}},
        {juce::KeyPress::leftKey, {0, 2}},
        {juce::KeyPress::rightKey, {0, 0}},
        {juce::KeyPress::upKey, {9, 0}},
        {juce::KeyPress::rightKey, {9, 1}},
    };
    for (const auto& [key, expected] : steps)
    {
        press (picker, key);
        EXPECT_EQ (picker.getPreviewSelection(), expected);
        EXPECT_EQ (current(), expected);
    }
    // Family 9 in light mode is 2 * 9 + 1 = 19.
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 19);

    // Keys with a modifier, and other keys, are left to others.
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress (
        juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress (
        juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (current(), (Selection{9, 1}));
    // Five previews have run by now, and still the product's own settings file has not been
    // created.
    EXPECT_FALSE (own.exists());
}

TEST_F (ThemePickerTest,
        EscapeAfterPreviewsRestoresTheAppearanceAndEverySibling)
{
    own.replaceWithText ("{\"ui\": {\"theme\": \"gruvbox\", \"themeMode\": "
                         "\"dark\", \"scale\": 1.25}, \"schema\": 1}");
    const auto ownBefore = own.loadFileAsString();
    const auto orvaneBefore = juce::JSON::parse (orvane);
    // Brings the state in line with the file written above: family 3 is gruvbox.
    trovik::theme::applySelection ({3, 0}, false);

    auto& picker = open();
    press (picker, juce::KeyPress::downKey);
    press (picker, juce::KeyPress::rightKey);
    // The keys have led to family 4, light. A press on a family row replaces the family and keeps
    // the mode, giving {6, 1}.
    picker.mouseDown (vexla::test::mouseEventAt (
        picker, picker.getLayout().familyRow (6).getCentre()));
    EXPECT_EQ (current(), (Selection{6, 1}));
    EXPECT_EQ (uiOf (orvane), "solarized/light");
    EXPECT_EQ (uiOf (kessik), "solarized/light");

    press (picker, juce::KeyPress::escapeKey);
    EXPECT_EQ (current(), (Selection{3, 0}));
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 6);
    EXPECT_EQ (own.loadFileAsString(), ownBefore);
    // The sibling's file was rewritten during the previews, so its formatting may differ. Both
    // sides are parsed and printed again to compare content alone.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (orvane)),
               juce::JSON::toString (orvaneBefore));
    // This sibling had no settings to return to, so it ends with the default theme, not with the
    // gruvbox that was current when the picker opened.
    EXPECT_EQ (uiOf (kessik), "catppuccin/dark");

    // Detached at once, deleted later: until then no window re-reads the
    // settings.
    EXPECT_EQ (button->getPicker(), nullptr);
    EXPECT_EQ (button->getBackdrop(), nullptr);
    // The popup host and the button remain; picker and backdrop are already detached.
    EXPECT_EQ (window.getNumChildComponents(), 2);
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 1);
    ASSERT_TRUE (deferredDeletionDone());
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 0);
}

TEST_F (ThemePickerTest, AClickOnTheBackdropAppliesThePreview)
{
    auto& picker = open();
    auto* backdrop = button->getBackdrop();
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->getName(), "Theme picker backdrop");
    EXPECT_EQ (backdrop->getBounds(), window.getLocalBounds());
    EXPECT_EQ (picker.getParentComponent(), &window);
    // Above the backdrop and the button (only the popup host, always on top, stays above it).
    EXPECT_GT (window.getIndexOfChildComponent (&picker), window.getIndexOfChildComponent (backdrop));
    EXPECT_GT (window.getIndexOfChildComponent (backdrop), window.getIndexOfChildComponent (button.get()));

    press (picker, juce::KeyPress::downKey);
    backdrop->mouseDown (vexla::test::mouseEventAt (*backdrop, {10, 400}));

    EXPECT_EQ (uiOf (own), "dracula/dark");
    EXPECT_EQ (uiOf (orvane), "dracula/dark");
    EXPECT_EQ (uiOf (kessik), "dracula/dark");
    EXPECT_EQ (current(), (Selection{1, 0}));
    EXPECT_EQ (button->getPicker(), nullptr);
    // Reading the backdrop through the old pointer works because the message loop has not run
    // since the click, so its deletion is still pending.
    EXPECT_EQ (backdrop->getParentComponent(), nullptr);
    ASSERT_TRUE (deferredDeletionDone());
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 0);
}

TEST_F (ThemePickerTest, ClickingTheButtonAgainKeepsTheTriedTheme)
{
    auto& picker = open();
    press (picker, juce::KeyPress::rightKey);
    // JUCE delivers a triggered click through the message queue, so the picker closes only once
    // the loop below has run.
    button->triggerClick();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil (
        [this]
        { return button->getPicker() == nullptr; },
        2000));
    EXPECT_EQ (uiOf (own), "catppuccin/light");
    EXPECT_EQ (current(), (Selection{0, 1}));
}

TEST_F (ThemePickerTest,
        ApplyWithoutAPreviewWritesTheCurrentSelectionToEverySibling)
{
    // No key is pressed in this test, so what gets written is the selection found at opening, with
    // its mode stored as "system" and not as the variant on show.
    trovik::theme::applySelection ({5, 2}, false);
    auto& picker = open();
    auto* apply = child<juce::TextButton> (picker, "Apply theme");
    ASSERT_NE (apply, nullptr);
    EXPECT_EQ (apply->getButtonText(), "Apply");
    apply->onClick();

    for (const auto& file : {own, orvane, kessik})
        EXPECT_EQ (uiOf (file), "rose-pine/system") << file.getFullPathName();
    EXPECT_TRUE (picker.isFinished());

    // Kept settings of the sibling survive the write.
    const auto orvaneRoot = juce::JSON::parse (orvane);
    EXPECT_EQ (orvaneRoot["ui"]["openGL"], juce::var (true));
    EXPECT_EQ (orvaneRoot["telemetry"]["install_id"], juce::var ("abc"));
}

TEST_F (ThemePickerTest,
        ShareToggleOffRestoresTheSiblingsAndOnWritesThePreview)
{
    auto& picker = open();
    auto* share = child<juce::ToggleButton> (picker, "Share theme");
    ASSERT_NE (share, nullptr);
    EXPECT_TRUE (share->getToggleState());
    EXPECT_EQ (share->getButtonText(), "Use it in my other TROVIK plugins too");

    press (picker, juce::KeyPress::downKey);
    EXPECT_EQ (uiOf (orvane), "dracula/dark");

    // Turning the toggle off undoes the preview in the siblings: one returns to its saved theme,
    // the one without settings goes to the default.
    share->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (uiOf (orvane), "retro/light");
    EXPECT_EQ (uiOf (kessik), "catppuccin/dark");

    // The preview moves on to family 2 in this window while the siblings stay put. Turning the
    // toggle on again must therefore send everforest, not the dracula they had last.
    press (picker, juce::KeyPress::downKey);
    EXPECT_EQ (uiOf (orvane), "retro/light");

    share->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (uiOf (orvane), "everforest/dark");
    EXPECT_EQ (uiOf (kessik), "everforest/dark");
    EXPECT_EQ (current(), (Selection{2, 0}));

    // The same selection is not written again.
    const auto modified = orvane.getLastModificationTime();
    // Moving the file's time back by an hour makes a repeated write visible even where timestamps
    // are coarse.
    ASSERT_TRUE (
        orvane.setLastModificationTime (modified - juce::RelativeTime::hours (1)));
    picker.pushPreviewToTargets();
    EXPECT_EQ (orvane.getLastModificationTime(),
               modified - juce::RelativeTime::hours (1));
}

TEST_F (ThemePickerTest,
        DestroyingTheButtonWithThePickerOpenPutsEverythingBack)
{
    trovik::theme::applySelection ({3, 0}, false);
    const auto orvaneBefore = orvane.loadFileAsString();
    auto& picker = open();
    press (picker, juce::KeyPress::downKey);
    press (picker, juce::KeyPress::rightKey);
    EXPECT_EQ (uiOf (orvane), "retro/light");
    // Down and Right lead to retro in light mode, which is what the sibling had saved. This step
    // makes it retro in dark mode, so the check after the reset can tell a restored file from an
    // untouched one.
    press (picker, juce::KeyPress::leftKey);

    button.reset();
    EXPECT_EQ (current(), (Selection{3, 0}));
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 6);
    EXPECT_EQ (uiOf (orvane), "retro/light");
    EXPECT_EQ (uiOf (kessik), "catppuccin/dark");
    EXPECT_FALSE (own.exists());
    // The message loop has not run, so the button's destructor must have deleted the picker
    // itself.
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 0);
    EXPECT_EQ (window.getNumChildComponents(), 1);
}

TEST_F (ThemePickerTest, ARetiredPickerGoesWithTheButtonAtTheLatest)
{
    auto& picker = open();
    // Return applies the selection found at opening. The picker is now retired: detached, but
    // still counted as a preview until it is deleted.
    press (picker, juce::KeyPress::returnKey);
    EXPECT_TRUE (button->hasRetiringPicker());
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 1);

    button.reset();
    EXPECT_EQ (trovik::theme::pickerPreviewCount, 0);
    // The queued deletion finds the button gone and does nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (uiOf (own), "catppuccin/dark");
}

TEST_F (ThemePickerTest, ASiblingFileThatIsNotASettingsObjectKeepsItsBytes)
{
    // Valid JSON, but an array has no place for a "ui" object. The picker must leave the file
    // alone in previews, on applying and on cancelling, while the other sibling is still served.
    ASSERT_TRUE (kessik.replaceWithText ("[1]"));
    {
        auto& picker = open();
        press (picker, juce::KeyPress::downKey);
        press (picker, juce::KeyPress::downKey);
        EXPECT_EQ (kessik.loadFileAsString(), "[1]");
        press (picker, juce::KeyPress::returnKey);
        EXPECT_EQ (kessik.loadFileAsString(), "[1]");
        EXPECT_EQ (uiOf (orvane), "everforest/dark");
    }
    // Waits for the first picker to be deleted, so that the second one opens from a settled state.
    ASSERT_TRUE (deferredDeletionDone());
    {
        auto& picker = open();
        press (picker, juce::KeyPress::downKey);
        press (picker, juce::KeyPress::escapeKey);
        EXPECT_EQ (kessik.loadFileAsString(), "[1]");
        // Cancelling goes back to what the sibling held when this second picker opened, not to the
        // retro theme from the fixture.
        EXPECT_EQ (uiOf (orvane), "everforest/dark");
    }
}

TEST_F (ThemePickerTest, RowsPreviewOnPressHoverOnMoveAndApplyOnDoubleClick)
{
    auto& picker = open();
    const auto layout = picker.getLayout();
    const auto at = [&] (juce::Point<int> point)
    {
        return vexla::test::mouseEventAt (picker, point);
    };

    // Moving the mouse marks the row under it without a preview; the selection changes on the
    // presses that follow.
    picker.mouseMove (at (layout.familyRow (4).getCentre()));
    EXPECT_EQ (picker.getHoveredCell(), (trovik::ThemePickerCell{false, 4}));
    picker.mouseDown (at (layout.familyRow (4).getCentre()));
    picker.mouseDown (at (layout.modeRow (1).getCentre()));
    EXPECT_EQ (current(), (Selection{4, 1}));
    picker.mouseExit (at ({0, 0}));
    EXPECT_EQ (picker.getHoveredCell(), trovik::ThemePickerCell{});

    // Outside every row nothing changes.
    picker.mouseDown (at ({3, 3}));
    picker.mouseDoubleClick (at ({3, 3}));
    EXPECT_FALSE (picker.isFinished());
    EXPECT_EQ (current(), (Selection{4, 1}));

    // A real double click begins with a press, which sets the preview to {7, 1}. The double click
    // then applies it.
    picker.mouseDown (at (layout.familyRow (7).getCentre()));
    picker.mouseDoubleClick (at (layout.familyRow (7).getCentre()));
    EXPECT_TRUE (picker.isFinished());
    EXPECT_EQ (uiOf (own), "tokyo-night/light");
}

TEST_F (ThemePickerTest, WithoutSiblingsThereIsNoShareToggle)
{
    // The folders are what make siblings count as installed, and they have to go before the picker
    // opens.
    ASSERT_TRUE (orvane.getParentDirectory().deleteRecursively());
    ASSERT_TRUE (kessik.getParentDirectory().deleteRecursively());
    auto& picker = open();
    EXPECT_FALSE (picker.hasShareToggle());
    EXPECT_EQ (child<juce::ToggleButton> (picker, "Share theme"), nullptr);
    // Apply and Cancel are the two children left. The rows are no child components; their clicks
    // go to the picker itself.
    EXPECT_EQ (picker.getNumChildComponents(), 2);

    auto* cancel = child<juce::TextButton> (picker, "Cancel theme");
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (cancel->getBounds(), picker.getLayout().cancelButton);
    cancel->onClick();
    EXPECT_TRUE (picker.isFinished());
}

TEST_F (ThemePickerTest, PickerOpensNextToTheButtonInsideTheHostsParent)
{
    auto& picker = open();
    EXPECT_EQ (picker.getRowHeight(), 24);
    // The button ends at y = 34 and the gap is 4 px. The right edges line up at 800 + 80 = 880.
    EXPECT_EQ (picker.getY(), 38);
    EXPECT_EQ (picker.getHeight(), 256);
    EXPECT_EQ (picker.getRight(), 880);
    EXPECT_EQ (picker.getWidth(), trovik::ThemePicker::familyColumnWidth (24) +
                                      trovik::ThemePicker::modeColumnWidth (24) +
                                      28);
    EXPECT_EQ (picker.getName(), "Theme picker");
    press (picker, juce::KeyPress::escapeKey);
    ASSERT_TRUE (deferredDeletionDone());

    // A host inside a panel: the panel is the parent. No host anywhere: the
    // top-level component.
    juce::Component panel;
    window.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 800, 400);
    panel.addAndMakeVisible (*button);
    button->setBounds (10, 300, 80, 24);
    // Adding the host to the panel takes it out of the window, since a JUCE component has one
    // parent at a time.
    panel.addAndMakeVisible (host);
    EXPECT_EQ (open().getParentComponent(), &panel);
    // Below the button the panel leaves 400 - 4 - 328 = 68 px, above it 296 - 4 = 292. The picker
    // needs 256, so it opens above.
    EXPECT_EQ (button->getPicker()->getBottom(), 300 - 4);
    button->getPicker()->cancelAndClose();
    ASSERT_TRUE (deferredDeletionDone());

    panel.removeChildComponent (&host);
    EXPECT_EQ (open().getParentComponent(), &window);
}

TEST (ThemePickerColumns, AreTheWidestTextPlusRoomForCheckAndSwatch)
{
    // The family names are wider than "Follow system" but the mode column has a
    // minimum.
    for (int rowHeight : {18, 24})
    {
        const auto font = trovik::ThemePicker::rowFont (rowHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), rowHeight * 0.6f);
        // Other family names may be wider in the font in use, so this text gives a lower bound and
        // not the exact width.
        const auto tokyo =
            juce::roundToInt (font.getStringWidthFloat ("Tokyo Night"));
        EXPECT_GE (trovik::ThemePicker::familyColumnWidth (rowHeight), tokyo + 118);
        EXPECT_EQ (trovik::ThemePicker::modeColumnWidth (rowHeight), 108 + 42);
    }
}
