/*
 * Exercises the kit browser on its own, with no overlay around it: which kits it lists, how the
 * selection moves, what it reports through its callbacks and where its rows are placed. The
 * fixture feeds kits in, opens the browser on an active kit and collects the reported ids in
 * string arrays, which the tests compare with the ids they expect. Clicks and typing reach the
 * browser through the message loop, so a test runs the loop briefly before it looks at the result.
 * Filter texts, arrow targets and layout numbers are also checked directly, as plain functions.
 */
#include "profile_editor/KitBrowserLayout.h"
#include "profile_editor/KitBrowserTestAccess.h"
#include "profile_editor/KitListFilter.h"
#include "profiles/ProfileCatalog.h"
#include "support/HeadlessWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using Access = KitBrowserTestAccess;
using DeviceProfiles::DeviceProfile;

namespace
{
DeviceProfile kit (const juce::String& id, const juce::String& name, bool factory, const juce::String& vendor = {})
{
    DeviceProfile k;
    k.id = id;
    k.name = name;
    k.vendor = vendor;
    k.isFactory = factory;
    return k;
}

/** A browser on a kit list, opened on an active kit, recording what it reports. */
struct BrowserFixture
{
    DeviceProfileBrowser browser;
    juce::StringArray selected, opened, favorites;

    // The callbacks are set after the kits are loaded and the browser is opened, so the arrays
    // record only what happens later. They capture this, so the fixture has to stay where it was
    // built.
    explicit BrowserFixture (std::vector<DeviceProfile> kits, const juce::String& activeId = "gm_standard")
    {
        browser.setBounds (0, 0, 800, 400);
        browser.setKits (std::move (kits), activeId);
        browser.resetForOpening (activeId);
        browser.onKitSelected = [this] (const juce::String& id)
        { selected.add (id); };
        browser.onKitOpened = [this] (const juce::String& id)
        { opened.add (id); };
        browser.onFavoriteToggled = [this] (const juce::String& id)
        { favorites.add (id); };
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (auto* button : Access::kitButtons (browser))
            names.add (button->getButtonText());
        return names;
    }

    /** Types into the search box as a user would; the box reports the change asynchronously. */
    void search (const juce::String& text)
    {
        Access::searchEditor (browser).setText (text, true);
        vexla::test::runMessageLoopFor (20);
    }

    // Returns nullptr for a kit that is not listed, which tests use to prove absence. Buttons
    // belong to the browser and can be replaced when the list changes, so look them up again after
    // such a step.
    DeviceProfileBrowser::KitButton* button (const juce::String& id)
    {
        for (auto* b : Access::kitButtons (browser))
            if (b->kitId == id)
                return b;
        return nullptr;
    }
};

std::vector<DeviceProfile> factoryKits() { return DeviceProfiles::loadOutputProfiles().profiles; }
} // namespace

TEST (KitBrowser, SearchMatchesEveryWordInNameOrMakerAnyCase)
{
    BrowserFixture f (factoryKits());
    // Extra spaces, word order and case do not count: "  8s   ROLAND " becomes the words 8s and
    // roland, and both occur in "Roland TR-8S".
    const std::pair<const char*, juce::StringArray> cases[] = {
        {"  8s   ROLAND ", {"Roland TR-8S"}},
        {"roland 8s", {"Roland TR-8S"}},
        {"sixteen", {}}, // only in descriptions
        {"bitwig", {"Bitwig - Acoustic", "Bitwig - Electronic", "Bitwig - Legendary"}},
    };
    for (const auto& [text, expected] : cases)
    {
        f.search (text);
        EXPECT_EQ (f.listedNames(), expected) << text;
    }
}

TEST (KitBrowser, LegacyKitsAreListedOnlyWhenActiveAtOpening)
{
    const juce::String legacy = "bitwig_acoustic_ludwig_1_clean";
    BrowserFixture f (factoryKits());
    EXPECT_EQ (f.button (legacy), nullptr);

    // Reopening alone brings the legacy kit in; the kits are not set again, so the browser must
    // still hold those it leaves out of the list.
    f.browser.resetForOpening (legacy);
    EXPECT_NE (f.button (legacy), nullptr);
    EXPECT_TRUE (f.button (legacy)->getToggleState()) << "the active kit opens selected";
}

TEST (KitBrowser, AllListsUserKitsFirstAndCategoriesFilter)
{
    // The user kits come second and fourth here but are listed first. Inside each group the given
    // order stays: Alpha before Gamma, General MIDI before Beta.
    BrowserFixture f ({kit ("gm_standard", "General MIDI", true), kit ("u1", "Alpha", false), kit ("f2", "Beta", true), kit ("u2", "Gamma", false)});
    EXPECT_EQ (f.listedNames(), juce::StringArray ({"Alpha", "Gamma", "General MIDI", "Beta"}));

    // triggerClick only posts the click, so the list changes once the message loop has run.
    Access::categoryButton (f.browser, 1).triggerClick();
    vexla::test::runMessageLoopFor (20);
    EXPECT_EQ (f.listedNames(), juce::StringArray ({"Alpha", "Gamma"}));
    Access::categoryButton (f.browser, 2).triggerClick();
    vexla::test::runMessageLoopFor (20);
    EXPECT_EQ (f.listedNames(), juce::StringArray ({"General MIDI", "Beta"}));
}

TEST (KitBrowser, HidingTheSelectionByCategoryDropsItButBySearchSelectsTheFirstMatch)
{
    BrowserFixture f ({kit ("gm_standard", "General MIDI", true), kit ("u1", "Alpha", false), kit ("u2", "Alpine", false)});

    // The selected General MIDI is a factory kit, so the my-kits category hides it. The browser
    // reports an empty id once and selects nothing in its place.
    Access::categoryButton (f.browser, 1).triggerClick();
    vexla::test::runMessageLoopFor (20);
    EXPECT_EQ (f.selected, juce::StringArray ({""}));
    EXPECT_EQ (f.browser.getSelectedKitId(), "");
    for (auto* button : Access::kitButtons (f.browser))
        EXPECT_FALSE (button->getToggleState());

    Access::categoryButton (f.browser, 0).triggerClick();
    vexla::test::runMessageLoopFor (20);
    // The test selects the kit again itself, then clears the record, so that only the search's own
    // report is compared. "alp" matches Alpha and Alpine, and the first of them, u1, becomes
    // selected.
    f.browser.setSelectedKit ("gm_standard");
    f.selected.clear();
    f.search ("alp");
    EXPECT_EQ (f.selected, juce::StringArray ({"u1"}));
    EXPECT_EQ (f.browser.getSelectedKitId(), "u1");
}

TEST (KitBrowser, EmptyListTexts)
{
    // A search of only spaces counts as no search, so it gives the category's own text; "x" gives
    // the text about no matches instead.
    const struct
    {
        int category;
        const char* search;
        const char* text;
    } cases[] = {
        {KitListFilter::all, "", "No kits available."},
        {KitListFilter::myKits, "", "No saved kits yet.\nCreate a kit to learn your own MIDI notes."},
        {KitListFilter::included, " ", "No included kits available."},
        {KitListFilter::included, "x", "No matching kits.\nTry another name or maker."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (KitListFilter::emptyListText (c.category, c.search), c.text) << c.category << c.search;

    BrowserFixture f ({kit ("gm_standard", "General MIDI", true)});
    Access::categoryButton (f.browser, 1).triggerClick();
    vexla::test::runMessageLoopFor (20);
    EXPECT_TRUE (Access::kitButtons (f.browser).isEmpty());
    EXPECT_TRUE (Access::emptyLabel (f.browser).isVisible());
    EXPECT_EQ (Access::emptyLabel (f.browser).getText(), "No saved kits yet.\nCreate a kit to learn your own MIDI notes.");
}

TEST (KitBrowser, ArrowKeysMoveThroughTwoColumns)
{
    using KitBrowserLayout::Arrow;
    // Five kits fill two columns as 0 1, 2 3 and 4. Down from 3 would be 5, which does not exist,
    // so it lands on the last kit, 4. Moves past an edge stay put, and -1, no selection, goes to 0
    // for both arrows tried.
    const struct
    {
        Arrow arrow;
        int from, to;
    } cases[] = {
        {Arrow::down, 3, 4},
        {Arrow::down, 4, 4},
        {Arrow::right, 4, 4},
        {Arrow::left, 0, 0},
        {Arrow::down, 0, 2},
        {Arrow::up, 3, 1},
        {Arrow::up, 1, 1},
        {Arrow::right, 2, 3},
        {Arrow::left, 3, 2},
        {Arrow::down, -1, 0},
        {Arrow::up, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (KitBrowserLayout::arrowTarget (c.arrow, c.from, 5), c.to) << (int)c.arrow << " from " << c.from;
}

TEST (KitBrowser, ArrowsInTheSearchBoxMoveTheSelectionAndReturnOpensIt)
{
    vexla::test::HeadlessWindow window ({0, 0, 800, 400});
    BrowserFixture f ({kit ("a", "A", true), kit ("b", "B", true), kit ("c", "C", true)}, "a");
    window.addAndMakeVisible (f.browser);
    auto& search = Access::searchEditor (f.browser);
    // Key presses go to the focused component, so the box needs the focus before the first key.
    search.grabKeyboardFocus();

    // Down moves by a whole row of two, so from a at index 0 it selects c at index 2 and skips b.
    // The focus must stay in the box, or the next key would go elsewhere.
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (f.selected, juce::StringArray ({"c"}));
    EXPECT_EQ (f.browser.getSelectedKitId(), "c");
    EXPECT_TRUE (search.hasKeyboardFocus (false));

    window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    vexla::test::runMessageLoopFor (20);
    EXPECT_EQ (f.opened, juce::StringArray ({"c"}));
}

TEST (KitBrowser, RightClickAsksForTheMenuWithoutSelecting)
{
    // The window sits away from the screen's origin so that window and screen coordinates differ;
    // at the origin, a menu area in the wrong coordinates would still pass.
    vexla::test::HeadlessWindow window ({100, 50, 800, 400});
    BrowserFixture f ({kit ("a", "A", true), kit ("b", "B", true)}, "a");
    window.addAndMakeVisible (f.browser);
    juce::String menuId;
    juce::Rectangle<int> menuArea;
    f.browser.onKitContextMenu = [&] (const juce::String& id, juce::Rectangle<int> area)
    {
        menuId = id;
        menuArea = area;
    };

    auto* b = f.button ("b");
    // The headless window cannot change the cursor, so the button must not ask for another one
    // when the mouse reaches it.
    b->setMouseCursor (juce::MouseCursor::NormalCursor);
    const auto at = window.getLocalPoint (b, juce::Point<int> (20, 10)).toFloat();
    const auto time = juce::Time::getMillisecondCounter();
    window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                    juce::MouseInputSource::defaultPressure, 0.0f, time);
    // The same position without a button held is the release, one millisecond after the press.
    window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.0f, time + 1);

    EXPECT_EQ (menuId, "b");
    // The area is a single pixel at the pointer, in screen coordinates: the window's offset of
    // 100, 50 plus the position inside it.
    EXPECT_EQ (menuArea, juce::Rectangle<int> (100 + (int)at.x, 50 + (int)at.y, 1, 1));
    EXPECT_TRUE (f.selected.isEmpty());
    EXPECT_EQ (f.browser.getSelectedKitId(), "a");
}

TEST (KitBrowser, StarReportsItsKitOrClearsTheFavorite)
{
    BrowserFixture f ({kit ("gm_standard", "General MIDI", true), kit ("b", "B", true)});
    // An empty favourite id stands for General MIDI, so its star is lit although no kit was named.
    f.browser.setStartupFavoriteId ({});
    EXPECT_TRUE (f.button ("gm_standard")->favoriteButton.getToggleState());

    const juce::KeyPress space (juce::KeyPress::spaceKey);
    // The star of another kit reports that kit's id, while the lit star reports an empty id, which
    // means clear the favourite.
    f.button ("b")->favoriteButton.keyPressed (space);
    f.button ("gm_standard")->favoriteButton.keyPressed (space);
    EXPECT_EQ (f.favorites, juce::StringArray ({"b", ""}));
    EXPECT_EQ (f.button ("b")->favoriteButton.getTitle(), "Use at startup: B");
}

TEST (KitBrowser, LayoutKeepsWholeRows)
{
    const auto l = KitBrowserLayout::compute (800, 400);
    // Below the top 45 pixels 355 remain. Rows are 28 high and start 34 apart, so ten need 9 * 34
    // + 28 = 334 and an eleventh would need 368; the viewport therefore stops at 334 and cuts no
    // row.
    EXPECT_EQ (l.viewport, juce::Rectangle<int> (0, 45, 800, 334));
    EXPECT_EQ (l.allButton, juce::Rectangle<int> (0, 0, 90, 32));
    EXPECT_EQ (l.searchBox, juce::Rectangle<int> (284, 0, 516, 32));
    // Index 3 is the right column of the second row, hence the top of 34.
    EXPECT_EQ (KitBrowserLayout::kitButtonBounds (3, 800), juce::Rectangle<int> (399, 34, 391, 28));
    // The view moves only as far as needed. A row from 100 to 128 in a view 60 high needs a top of
    // 128 - 60 = 68; a row above the view becomes its top, 10; a row from 50 to 78 already fits in
    // 40 to 100, so 40 stays.
    EXPECT_EQ (KitBrowserLayout::viewTopShowing (100, 28, 0, 60), 68);
    EXPECT_EQ (KitBrowserLayout::viewTopShowing (10, 28, 40, 60), 10);
    EXPECT_EQ (KitBrowserLayout::viewTopShowing (50, 28, 40, 60), 40);
}
