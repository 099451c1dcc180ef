/*
 * Checks the appearance table and the process-wide theme state built on it: choosing a selection,
 * reading it from JSON settings, notifying listeners and resolving accent roles. A selection is a
 * family and a mode, where 0 is dark, 1 is light and 2 follows the system; it leads to the table
 * index family * 2, plus 1 for light. Applying one updates palette and accent colour, and calls
 * the listeners if the index changed. Several tests expect the initial state, so they rely on
 * nothing earlier in the process having changed it.
 */
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace theme = trovik::theme;
using vexla::test::showAppearance;

namespace
{
// Writes itself to a log shared by several listeners, which shows the order of calls across them.
// The log is held by reference and must outlive the listener.
struct RecordingListener : theme::Listener
{
    RecordingListener (std::vector<RecordingListener*>& callLog) : log (callLog) {}

    void themeChanged() override
    {
        ++calls;
        // Logged before onCall runs, so a callback that removes its listener or starts a nested
        // round still leaves its own entry first.
        log.push_back (this);
        if (onCall)
            onCall();
    }

    std::vector<RecordingListener*>& log;
    std::function<void()> onCall;
    int calls = 0;
};
} // namespace

TEST (ThemeAppearances, TableMatchesItsChecksumNamesAndFamilies)
{
    juce::String text;
    for (const auto& appearance : theme::appearances)
        for (auto colour : appearance.colours)
            text << "FF" << juce::String::toHexString ((int)(colour & 0xffffff)).paddedLeft ('0', 6).toUpperCase() << "\n";

    // Each line is "FF", six hex digits and a newline, 9 bytes, so 4680 bytes are 520 colours: 26
    // for each of 20 appearances.
    EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t)4680);
    EXPECT_EQ (juce::SHA256 (text.toUTF8()).toHexString(), "cbce9823cd901a67d1ad40e6443d6af07b8310380216b0716e090838e8846e92");

    // The text above masks the alpha out and writes a fixed "FF", so the checksum cannot notice a
    // wrong alpha; this loop does.
    for (const auto& appearance : theme::appearances)
        for (auto colour : appearance.colours)
            EXPECT_EQ (colour >> 24, 0xffu) << appearance.id;

    const char* const ids[] = {"catppuccin-mocha", "catppuccin-latte", "dracula", "alucard", "everforest-dark",
                               "everforest-light", "gruvbox-dark", "gruvbox-light", "retro-dark", "retro-light",
                               "rose-pine-main", "rose-pine-dawn", "solarized-dark", "solarized-light",
                               "tokyo-night-night", "tokyo-night-day", "cupertino-dark", "cupertino-light",
                               "redmond-dark", "redmond-light"};
    const char* const names[] = {"Catppuccin Mocha", "Catppuccin Latte", "Dracula", "Alucard", "Everforest Dark",
                                 "Everforest Light", "Gruvbox Dark", "Gruvbox Light", "Retro Dark", "Retro Light",
                                 "Ros\xc3\xa9 Pine", "Ros\xc3\xa9 Pine Dawn", "Solarized Dark", "Solarized Light",
                                 "Tokyo Night", "Tokyo Night Day", "Cupertino Dark", "Cupertino Light",
                                 "Redmond Dark", "Redmond Light"};
    for (int index = 0; index < theme::appearanceCount; ++index)
    {
        EXPECT_STREQ (theme::appearances[index].id, ids[index]);
        EXPECT_STREQ (theme::appearances[index].displayName, names[index]);
        // Dark variants sit at even indices and light ones at odd. The index arithmetic of
        // selections depends on this order.
        EXPECT_EQ (theme::appearances[index].isDark, index % 2 == 0 ? 1 : 0) << index;
    }
    EXPECT_EQ (juce::String::fromUTF8 (theme::appearances[10].displayName), juce::String (juce::CharPointer_UTF8 ("Ros\xc3\xa9 Pine")));
    // The accented e takes two bytes in UTF-8: ten bytes must decode to nine characters.
    EXPECT_EQ (juce::String::fromUTF8 (theme::appearances[10].displayName).length(), 9);

    const std::pair<const char*, const char*> familyRows[] = {
        {"catppuccin", "Catppuccin"}, {"dracula", "Dracula"}, {"everforest", "Everforest"}, {"gruvbox", "Gruvbox"}, {"retro", "Retro"}, {"rose-pine", "Ros\xc3\xa9 Pine"}, {"solarized", "Solarized"}, {"tokyo-night", "Tokyo Night"}, {"cupertino", "Cupertino"}, {"redmond", "Redmond"}};
    for (int family = 0; family < theme::familyCount; ++family)
    {
        EXPECT_STREQ (theme::families[family].id, familyRows[family].first);
        EXPECT_STREQ (theme::families[family].displayName, familyRows[family].second);
    }
}

TEST (ThemeState, FreshStateShowsCatppuccinMochaWithTheMauveAccent)
{
    const auto& state = theme::getState();
    EXPECT_EQ (state.appearanceIndex, 0);
    EXPECT_EQ (state.selection, (theme::Selection{0, 0}));
    EXPECT_EQ (state.accentRole, 3);
    EXPECT_EQ (state.accentColour, 0xffcba6f7u);
    EXPECT_TRUE (state.palette.isDark);
    EXPECT_EQ (state.palette.colours, theme::appearances[0].colours);
    // The list is created by the first addListener. Once emptied it stays, as an existing list of
    // size 0.
    EXPECT_EQ (state.listeners, nullptr);
    EXPECT_EQ (theme::pickerPreviewCount, 0);

    // Removing from a list that was never created does nothing.
    theme::removeListener (nullptr);
    EXPECT_EQ (state.listeners, nullptr);
}

TEST (ThemeState, MakePaletteCopiesColoursAndDarkFlag)
{
    const auto palette = theme::makePalette (theme::appearances[7]);
    EXPECT_EQ (palette.colours, theme::appearances[7].colours);
    EXPECT_FALSE (palette.isDark);

    auto oddFlag = theme::appearances[7];
    // The table's flag is an integer and the palette's a bool; any value but 0 counts as dark, not
    // just 1.
    oddFlag.isDark = 5;
    EXPECT_TRUE (theme::makePalette (oddFlag).isDark);
}

TEST (ThemeState, SelectionsChangeTheAppearanceAndNotifyOnlyOnChange)
{
    std::vector<RecordingListener*> log;
    RecordingListener first (log), second (log);
    theme::addListener (&first);
    theme::addListener (&second);
    theme::addListener (&first); // already present: still called once

    struct Step
    {
        const char* what;
        theme::Selection selection;
        bool systemIsDark;
        int expectedAppearance;
        theme::Selection expectedStored;
        int expectedCallsEach;
    };
    const auto gruvboxSystem = theme::parseSelection ("gruvbox", "system");
    EXPECT_EQ (gruvboxSystem, (theme::Selection{3, 2}));

    // The rows form one sequence that starts at appearance 0, so their order matters. The index
    // goes to 7 (3 * 2 + 1), then 6, stays at 6 for two rows without a call, then 19, 1 and 0. The
    // stored family is clamped, but an unknown mode such as 7 is stored as given.
    const Step steps[] = {
        {"gruvbox follows a light system", gruvboxSystem, false, 7, {3, 2}, 1},
        {"the system turns dark", gruvboxSystem, true, 6, {3, 2}, 1},
        {"same appearance chosen as dark: stored, nobody told", {3, 0}, false, 6, {3, 0}, 0},
        {"same again", {3, 0}, true, 6, {3, 0}, 0},
        {"family beyond the table clamps to the last", {42, 1}, false, 19, {9, 1}, 1},
        {"negative family clamps to the first, unknown mode means light", {-3, 7}, true, 1, {0, 7}, 1},
        {"dark mode ignores the system", {0, 0}, false, 0, {0, 0}, 1},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto before = first.calls;
        theme::applySelection (step.selection, step.systemIsDark);

        const auto& state = theme::getState();
        EXPECT_EQ (state.appearanceIndex, step.expectedAppearance);
        EXPECT_EQ (state.selection, step.expectedStored);
        EXPECT_EQ (state.palette.colours, theme::appearances[step.expectedAppearance].colours);
        EXPECT_EQ (state.palette.isDark, theme::appearances[step.expectedAppearance].isDark != 0);
        EXPECT_EQ (first.calls - before, step.expectedCallsEach);
        EXPECT_EQ (second.calls, first.calls);
    }

    theme::removeListener (&first);
    theme::removeListener (&second);
    // Removing a listener that is no longer in the list has no effect.
    theme::removeListener (&second);
    EXPECT_EQ (theme::getState().listeners->size(), 0);
}

TEST (ThemeState, ParseSelectionMatchesExactIdsAndModes)
{
    struct Case
    {
        // These are vars because settings come from JSON, where a value may be a number or missing
        // instead of a string.
        juce::var theme, mode;
        theme::Selection expected;
    };
    // Theme and mode fall back separately, each to 0: an unusable theme with "light" gives {0, 1},
    // and "dracula" with the misspelt "Light" gives {1, 0}.
    const Case cases[] = {
        {"gruvbox", "system", {3, 2}},
        {"Gruvbox", "dark", {0, 0}},
        {3, "light", {0, 1}},
        {"catppuccin", "light", {0, 1}},
        {"dracula", "Light", {1, 0}},
        {"rose-pine", "system", {5, 2}},
        {"tokyo-night", 1, {7, 0}},
        {"redmond", "dark", {9, 0}},
        {" redmond", "", {0, 0}},
        {{}, {}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme.toString() + " / " + c.mode.toString());
        EXPECT_EQ (theme::parseSelection (c.theme, c.mode), c.expected);
    }

    for (int family = 0; family < theme::familyCount; ++family)
        EXPECT_EQ (theme::parseSelection (theme::families[family].id, "light"), (theme::Selection{family, 1}));
}

TEST (ThemeState, LoadSelectionReadsTheUiSection)
{
    const trovik::SettingsStore store ("TROVIK/Vexla");
    EXPECT_EQ (theme::loadSelection (store), (theme::Selection{0, 0})) << "no file";

    const auto file = store.getSettingsFile();
    // The folder must exist first, since replaceWithText writes a temporary file beside the
    // target.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    struct Case
    {
        const char* json;
        theme::Selection expected;
    };
    // A number is not taken as a family index: theme 6 gives family 0, although solarized is
    // family 6. Text that is not JSON gives the same default as a missing file.
    const Case cases[] = {
        {"{\"ui\": 5}", {0, 0}},
        {"{\"ui\": {}}", {0, 0}},
        {"{\"ui\": {\"theme\": \"solarized\", \"themeMode\": \"light\"}}", {6, 1}},
        {"{\"ui\": {\"theme\": \"cupertino\", \"themeMode\": \"system\"}}", {8, 2}},
        {"{\"ui\": {\"theme\": 6, \"themeMode\": true}}", {0, 0}},
        {"not json", {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // The same store is used throughout, so loadSelection has to pick up each new content of
        // the file.
        ASSERT_TRUE (file.replaceWithText (c.json));
        EXPECT_EQ (theme::loadSelection (store), c.expected);
    }
}

TEST (ThemeState, ListenersAreCalledInTheOrderAddedAndMayRemoveThemselves)
{
    std::vector<RecordingListener*> log;
    RecordingListener first (log), middle (log), last (log);
    for (auto* listener : {&first, &middle, &last})
        theme::addListener (listener);

    // Every showAppearance call in this test uses an index that is not current, since applying the
    // current one would call nobody.
    showAppearance (2);
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first, &middle, &last}));

    log.clear();
    // The list shrinks while the round is running, yet last, which follows middle, must still get
    // its call.
    middle.onCall = [&]
    { theme::removeListener (&middle); };
    showAppearance (3);
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first, &middle, &last}));

    log.clear();
    showAppearance (4);
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first, &last}));

    // One that removes a listener not yet called skips it; one added during the call waits.
    log.clear();
    RecordingListener added (log);
    first.onCall = [&]
    {
        theme::removeListener (&last);
        theme::addListener (&added);
        // middle left the list earlier, so it now goes to the end, behind added.
        theme::addListener (&middle);
    };
    showAppearance (5);
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first}));

    log.clear();
    first.onCall = nullptr;
    // Otherwise middle would remove itself again and be missing from the nested rounds below.
    middle.onCall = nullptr;
    showAppearance (6);
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first, &added, &middle}));

    // A listener that changes the appearance again from its callback starts a nested round.
    log.clear();
    added.onCall = [&]
    {
        added.onCall = nullptr;
        showAppearance (8);
    };
    showAppearance (7);
    // The outer round reaches first and added; added then starts the inner round of first, added
    // and middle, after which the outer one resumes with middle.
    EXPECT_EQ (log, (std::vector<RecordingListener*>{&first, &added, &first, &added, &middle, &middle}));
    EXPECT_EQ (theme::getState().appearanceIndex, 8);

    // The listeners are local objects, and the shared list would keep pointers to them after the
    // test. last is already gone from it, which does no harm.
    for (auto* listener : {&first, &middle, &last, &added})
        theme::removeListener (listener);
}

TEST (ThemeState, AccentFollowsTheAccentRoleAsTheFamilyResolvesIt)
{
    EXPECT_EQ (theme::getState().accentColour, 0xffcba6f7u);
    theme::getState().accentRole = 9;
    // Writing accentRole directly leaves the old colour in place until this call. The cases below
    // need no such call, because a change of appearance refreshes the colour itself.
    theme::refreshAccentColour();
    EXPECT_EQ (theme::getState().accentColour, 0xff94e2d5u) << "catppuccin keeps teal";

    struct Case
    {
        const char* id;
        juce::uint32 expected;
    };
    // Role 9 is still set for all of these: rose-pine-dawn takes colour 10 in its place, while
    // tokyo-night-day uses colour 9 itself.
    const Case cases[] = {
        {"dracula", 0xff8be9fd},
        {"gruvbox-dark", 0xff8ec07c},
        {"retro-dark", theme::appearances[8].colours[3]},
        {"cupertino-dark", theme::appearances[16].colours[3]},
        {"redmond-light", theme::appearances[19].colours[3]},
        {"rose-pine-dawn", theme::appearances[11].colours[10]},
        {"tokyo-night-day", theme::appearances[15].colours[9]},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        showAppearance (c.id);
        EXPECT_EQ (theme::getState().accentColour, c.expected);
    }
}

TEST (ThemeState, FamilySubstitutesForTealSkyAndLavender)
{
    struct Case
    {
        int appearance;
        int teal, sky, lavender;
    };
    // Both variants of a family share the same substitutes, so rows come in equal pairs. In 10 and
    // 11, for example, role 9 becomes 10, role 10 stays and role 13 becomes 3.
    const Case cases[] = {
        {0, 9, 10, 13},
        {1, 9, 10, 13},
        {2, 10, 10, 13},
        {3, 10, 10, 13},
        {4, 9, 12, 12},
        {5, 9, 12, 12},
        {6, 9, 12, 12},
        {7, 9, 12, 12},
        {8, 12, 10, 13},
        {9, 12, 10, 13},
        {10, 10, 10, 3},
        {11, 10, 10, 3},
        {12, 9, 9, 12},
        {13, 9, 9, 12},
        {14, 9, 10, 13},
        {15, 9, 10, 13},
        {16, 3, 3, 3},
        {17, 3, 3, 3},
        {18, 3, 3, 3},
        {19, 3, 3, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (theme::appearances[c.appearance].id);
        // mapRoleForAppearance takes only the role and reads the appearance from the shared state,
        // so this has to come first.
        showAppearance (c.appearance);
        EXPECT_EQ (theme::mapRoleForAppearance (9), c.teal);
        EXPECT_EQ (theme::mapRoleForAppearance (10), c.sky);
        EXPECT_EQ (theme::mapRoleForAppearance (13), c.lavender);
        // Other roles pass through unchanged, among them 3 and 12, which serve as substitutes
        // above.
        for (int other : {0, 3, 11, 12, 14, 25})
            EXPECT_EQ (theme::mapRoleForAppearance (other), other);
    }
}
