/*
 * Checks the theme menu from its item ids down to the settings file on disk. Most selection tests
 * pass an id to the result handler, as a closed popup would, then compare three places that must
 * agree: the JSON file, the process-wide theme state and the button text. The other tests build
 * the popup without showing it, and check its items, its choice of one or two columns and the
 * swatches drawn beside family names. A selection is a pair of family index and mode index, where
 * mode 0 is dark, 1 light and 2 follows the system.
 */
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeMenu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A snapshot for proving that a file was not written. Bytes alone would miss a rewrite with the
// same content; the inode also shows when a new file has been moved into its place.
struct FileIdentity
{
    juce::MemoryBlock bytes;
    ino_t inode = 0;
    bool exists = false;

    static FileIdentity of (const juce::File& file)
    {
        FileIdentity identity;
        struct stat info;
        identity.exists = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;
        // For a missing file the inode and bytes keep their defaults, so two snapshots of a
        // missing file compare equal, and the unfilled stat buffer is not read.
        if (identity.exists)
        {
            identity.inode = info.st_ino;
            file.loadFileAsData (identity.bytes);
        }
        return identity;
    }

    bool operator== (const FileIdentity& other) const
    {
        return exists == other.exists && inode == other.inode &&
               bytes == other.bytes;
    }
};

struct ThemeMenuTest : ::testing::Test
{
    // The theme state outlives a test, so it is put back to family 0, dark; a selection left by
    // another test would change ticks and appearance indexes. This call leaves the settings file
    // unwritten.
    ThemeMenuTest() { trovik::theme::applySelection ({0, 0}, false); }

    // Must stay ahead of the next two members, because their initialisers dereference it and
    // members are initialised in declaration order.
    std::unique_ptr<trovik::ThemeMenu> menu =
        std::make_unique<trovik::ThemeMenu> ("TROVIK/Vexla", juce::File());
    juce::File file = menu->getSettings().getSettingsFile();
    std::function<void (int)> choose = trovik::ThemeMenu::makeResultHandler (*menu);

    // Parses the file again on each call, so the checks see what is on disk and not a value held
    // by the menu.
    juce::var ui() const { return juce::JSON::parse (file).getProperty ("ui", {}); }
    trovik::theme::Selection current() const
    {
        return trovik::theme::getState().selection;
    }
};

// Flattens a menu into one string per item so that whole menus compare in one check. A ticked
// second mode that ends a column would read "2 Light * |".
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("---")
                                    : juce::String (item.itemID) + " " + item.text +
                                          (item.isTicked ? " *" : "") +
                                          (item.shouldBreakAfter ? " |" : ""));
    }
    return items;
}
} // namespace

TEST_F (ThemeMenuTest, ChoosingAModeSavesItKeepsTheFamilyAndShowsTheAppearance)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // The scale belongs to no theme choice. It is there to show that saving a mode changes its own
    // keys and keeps the neighbours.
    ASSERT_TRUE (
        file.replaceWithText ("{\"ui\": {\"theme\": \"catppuccin\", "
                              "\"themeMode\": \"dark\", \"scale\": 1.5}}"));
    EXPECT_EQ (menu->getButtonText(), "Catppuccin Mocha");

    choose (2);
    EXPECT_EQ (ui()["themeMode"], juce::var ("light"));
    EXPECT_EQ (ui()["theme"], juce::var ("catppuccin"));
    EXPECT_EQ (ui()["scale"], juce::var (1.5));
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 1);
    EXPECT_EQ (menu->getButtonText(), "Catppuccin Latte");

    // Family ids start at 100, so 105 is family 5. Appearances come in dark and light pairs: 2 * 5
    // + 1 = 11 for light.
    choose (105);
    EXPECT_EQ (ui()["theme"], juce::var ("rose-pine"));
    EXPECT_EQ (ui()["themeMode"], juce::var ("light"));
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 11);

    // Follow system: the appearance follows the desktop's dark mode.
    choose (3);
    EXPECT_EQ (ui()["themeMode"], juce::var ("system"));
    const auto systemDark = juce::Desktop::getInstance().isDarkModeActive();
    EXPECT_EQ (trovik::theme::getState().appearanceIndex,
               10 + (systemDark ? 0 : 1));
}

TEST_F (ThemeMenuTest, TheTickedItemDismissalAndUnknownIdsWriteNothing)
{
    choose (101);
    ASSERT_EQ (ui()["theme"], juce::var ("dracula"));
    const auto before = FileIdentity::of (file);
    const auto selection = current();

    // 101 and 1 are the family and mode already chosen, and 0 is what JUCE reports for a dismissed
    // menu. The rest lie just outside the valid ranges 1 to 3 and 100 to 109, or far from them.
    for (int id : {101, 1, 0, -1, 4, 99, 110, 1000})
    {
        SCOPED_TRACE (id);
        choose (id);
        EXPECT_TRUE (FileIdentity::of (file) == before);
        EXPECT_EQ (current(), selection);
    }
}

TEST_F (ThemeMenuTest, AResultArrivingAfterTheMenuIsGoneDoesNothing)
{
    // The handler was made from the menu in the fixture and is called after the menu's
    // destruction, as happens when a popup closes late. It has to notice this before touching the
    // menu.
    menu.reset();
    choose (2);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (current(), (trovik::theme::Selection{0, 0}));
}

TEST_F (ThemeMenuTest, ApplyAndSaveWritesEvenAnUnchangedSelection)
{
    // Unlike a chosen menu item, this call does not skip a selection that is already current, so
    // the file comes into being here.
    menu->applyAndSave ({0, 0});
    EXPECT_EQ (file.loadFileAsString(),
               "{\"ui\": {\"theme\": \"catppuccin\", \"themeMode\": \"dark\"}, "
               "\"schema\": 1}");
}

TEST_F (ThemeMenuTest, MenuListsModesThenFamiliesWithTheCurrentOnesTicked)
{
    trovik::theme::applySelection ({6, 1}, false);
    const juce::StringArray modes{"1 Dark", "2 Light *", "3 Follow system"};
    const juce::StringArray families{
        "100 Catppuccin", "101 Dracula",
        "102 Everforest", "103 Gruvbox",
        "104 Retro", juce::String::fromUTF8 ("105 Ros\xc3\xa9 Pine"),
        "106 Solarized *", "107 Tokyo Night",
        "108 Cupertino", "109 Redmond"};

    auto oneColumn = modes;
    oneColumn.add ("---");
    oneColumn.addArray (families);
    EXPECT_EQ (describe (menu->buildMenu (false)), oneColumn);

    auto twoColumns = modes;
    // The column break takes the place of the separator, so the two-column menu has 13 entries and
    // not 14.
    twoColumns.set (2, "3 Follow system |");
    twoColumns.addArray (families);
    EXPECT_EQ (describe (menu->buildMenu (true)), twoColumns);
}

TEST_F (ThemeMenuTest, MenuGoesIntoTwoColumnsWhenItsParentIsTooShort)
{
    auto& lookAndFeel = menu->getMenuLookAndFeel();
    lookAndFeel.refresh (*menu);
    // 13 items of 24 px, a separator of 2, and a border of 2 above and below.
    const auto oneColumnHeight = trovik::ThemeMenu::measureMenuHeight (
        lookAndFeel, menu->buildMenu (false), 24);
    EXPECT_EQ (oneColumnHeight, 13 * 24 + 2 + 4);
    // The taller column sets the height: ten families at 24 px plus the borders make 244, against
    // 318 for one column.
    EXPECT_EQ (trovik::ThemeMenu::measureMenuHeight (lookAndFeel,
                                                     menu->buildMenu (true), 24),
               10 * 24 + 4);

    juce::Component parent;
    const auto options = juce::PopupMenu::Options().withParentComponent (&parent);
    const auto isTwoColumns = [&] (const juce::PopupMenu& built)
    {
        return describe (built).contains ("3 Follow system |");
    };

    // The two heights, 348 and 347, lie on either side of the switch, so a change of one pixel in
    // the margins fails one of the checks.
    parent.setSize (400, oneColumnHeight + 2 * 2 + 26);
    EXPECT_FALSE (isTwoColumns (menu->buildMenuFor (options)));
    parent.setSize (400, oneColumnHeight + 2 * 2 + 25);
    EXPECT_TRUE (isTwoColumns (menu->buildMenuFor (options)));
    // Without a parent the menu is always one column.
    EXPECT_FALSE (isTwoColumns (menu->buildMenuFor (juce::PopupMenu::Options())));
}

TEST_F (ThemeMenuTest, InAWindowWithAPopupHostTheSpaceBesideTheButtonDecides)
{
    juce::Component window;
    trovik::PopupMenuPlacement::Host host;
    window.addAndMakeVisible (host);
    window.addAndMakeVisible (*menu);
    menu->getMenuLookAndFeel().refresh (*menu);
    const auto columnsIn = [&] (int windowHeight)
    {
        window.setSize (960, windowHeight);
        menu->setBounds (800, 10, 100, 24);
        const auto options = trovik::PopupMenuPlacement::adjustOptions (
            juce::PopupMenu::Options().withTargetComponent (menu.get()));
        EXPECT_EQ (options.getParentComponent(), &host);
        return describe (menu->buildMenuFor (options)).contains ("3 Follow system |") ? 2 : 1;
    };
    // The host spans from under the button to 4 px above the window's bottom.
    EXPECT_EQ (columnsIn (518), 1);
    // The button ends at y = 34, so the host is 518 - 4 - 34 = 480 px high in the first case,
    // enough for the 318 px column. Here it is 262.
    EXPECT_EQ (columnsIn (300), 2);
}

TEST_F (ThemeMenuTest, FamilyItemsAreWiderAndEndInTheFamilysSwatch)
{
    auto& lookAndFeel = menu->getMenuLookAndFeel();
    // Following the system, the swatches show whichever variant the system's
    // dark mode picks.
    const auto systemVariant =
        juce::Desktop::getInstance().isDarkModeActive() ? 0 : 1;
    for (const auto& [mode, variant] :
         {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, systemVariant}})
    {
        SCOPED_TRACE (mode);
        trovik::theme::applySelection ({2, mode}, false);
        lookAndFeel.refresh (*menu);

        const auto ideal = [&] (juce::PopupMenu::LookAndFeelMethods& methods,
                                const juce::String& text, bool separator)
        {
            int width = 0, height = 0;
            methods.getIdealPopupMenuItemSizeWithOptions (text, separator, 24, width,
                                                          height, {});
            return width;
        };
        const auto plainWidth = [&] (const juce::String& text)
        {
            int width = 0, height = 0;
            lookAndFeel.getIdealPopupMenuItemSize (text, false, 24, width, height);
            return width;
        };
        // The extra 60 px go to items whose text is exactly a family name. Mode names and the
        // lower-case "dracula" below keep the plain width.
        EXPECT_EQ (ideal (lookAndFeel, "Dracula", false), plainWidth ("Dracula") + 60);
        EXPECT_EQ (
            ideal (lookAndFeel, juce::String::fromUTF8 ("Ros\xc3\xa9 Pine"), false),
            plainWidth (juce::String::fromUTF8 ("Ros\xc3\xa9 Pine")) + 60);
        EXPECT_EQ (ideal (lookAndFeel, "Dark", false), plainWidth ("Dark"));
        EXPECT_EQ (ideal (lookAndFeel, "dracula", false), plainWidth ("dracula"));

        juce::PopupMenu::Item item ("Tokyo Night");
        item.itemID = 107;
        juce::Image image (juce::Image::ARGB, 300, 24, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuItemWithOptions (g, {0, 0, 300, 24}, false, item,
                                                      {});
        }
        // The current family is 2 but the item is family 7, so the squares must take their colours
        // from the item's own family, in the variant of the current mode.
        const auto& appearance = trovik::theme::appearances[2 * 7 + variant];
        const int roles[] = {23, 22, 3, 9, 6};
        // The squares start 58 px from the right edge and are 10 px apart. Sampling 4 px into each
        // gives x = 246, 256, 266, 276 and 286, clear of the edges.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (image.getPixelAt (300 - 58 + 10 * k + 4, 12),
                       juce::Colour (appearance.colours[(size_t)roles[k]]))
                << "square " << k;
    }
}
