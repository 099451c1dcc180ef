/*
 * Drives the kit overlay on a real processor through choosing, loading, editing and leaving kits,
 * and checks the overlay's state together with the processor's active kit. Mode 1 is the kit list
 * and mode 0 the editor, and selecting a kit is a separate step from loading or editing it.
 * Questions to the user are collected with their reply functions, so a test answers them by
 * calling the reply. The startup favourite is checked on disk, down to file permissions and
 * symbolic links.
 */
#include "profile_editor/KitBrowserTestAccess.h"
#include "profile_editor/KitOverlayOnProcessor.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using Access = KitOverlayTestAccess;
using vexla::test::KitOverlayOnProcessor;
using vexla::test::userKit;

namespace
{
// Keeps the order of the choices, since the tests compare order as well as content.
std::vector<int> notesOf (const DeviceProfiles::InstrumentMapping& mapping)
{
    std::vector<int> notes;
    for (const auto& choice : mapping.choices)
        notes.push_back (choice.note);
    return notes;
}

// Uses lstat, so a symbolic link would show its own mode and not its target's. The mask drops the
// file type and keeps the permission bits, ready to compare with octal values such as 0600. If the
// call fails, the expectation reports it and the zeroed struct gives 0.
int modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    return (int)(info.st_mode & 07777);
}

juce::File startupKitFile() { return DeviceProfiles::userProfilesFolder().getChildFile ("startup-kit.txt"); }
} // namespace

TEST (KitChoosing, EveryOpeningStartsOnTheActiveKit)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    auto& browser = Access::kitBrowser (overlay);
    EXPECT_EQ (Access::mode (overlay), 1);
    EXPECT_EQ (Access::loadedProfile (overlay).id, "gm_standard");
    EXPECT_EQ (browser.getSelectedKitId(), "gm_standard");

    // From here to the hiding, each piece of state that an opening must reset is moved off its
    // starting value: mode, row, draft name, category, search text and scroll position.
    Access::loadOrEditSelectedKit (overlay, true);
    Access::selectedRow (overlay) = 3;
    Access::nameEditor (overlay).setText ("Changed", false);
    KitBrowserTestAccess::categoryButton (browser, 2).triggerClick();
    vexla::test::runMessageLoopFor (20);
    // An assert, because the later check that this category is off proves nothing unless it was on
    // first.
    ASSERT_TRUE (KitBrowserTestAccess::categoryButton (browser, 2).getToggleState());
    KitBrowserTestAccess::searchEditor (browser).setText ("roland", false);
    KitBrowserTestAccess::viewport (browser).setViewPosition (0, 100);
    overlay.setVisible (false);

    // The changed name is dropped without being saved: the editor shows the active kit's own name
    // again.
    overlay.showBrowser();
    EXPECT_EQ (Access::mode (overlay), 1);
    EXPECT_EQ (Access::selectedRow (overlay), 0);
    EXPECT_EQ (Access::nameEditor (overlay).getText(), "General MIDI");
    EXPECT_TRUE (KitBrowserTestAccess::categoryButton (browser, 0).getToggleState());
    EXPECT_FALSE (KitBrowserTestAccess::categoryButton (browser, 2).getToggleState());
    EXPECT_EQ (KitBrowserTestAccess::searchEditor (browser).getText(), "");
    EXPECT_EQ (KitBrowserTestAccess::viewport (browser).getViewPositionY(), 0);
    EXPECT_EQ (browser.getSelectedKitId(), "gm_standard");
}

TEST (KitChoosing, EditOnTheActiveKitSwitchesWithoutReloading)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    // Opening has already fetched the list, so the count is compared with its value here and not
    // with zero. An equal count shows that the loaded draft is edited as it is.
    const int callsBefore = f.listCalls;
    Access::loadOrEditSelectedKit (overlay, true);
    EXPECT_EQ (Access::mode (overlay), 0);
    EXPECT_EQ (f.listCalls, callsBefore);
    EXPECT_TRUE (f.questions.empty());
}

TEST (KitChoosing, EditOnAnotherKitReloadsItAndKeepsTheActiveKit)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    // A row other than the first is set so that its return to 0 shows that the draft was loaded
    // afresh.
    Access::selectedRow (overlay) = 4;
    Access::selectKit (overlay, "multi_channel");
    Access::loadOrEditSelectedKit (overlay, true);
    EXPECT_EQ (Access::mode (overlay), 0);
    EXPECT_EQ (Access::loadedProfile (overlay).id, "multi_channel");
    EXPECT_EQ (Access::selectedRow (overlay), 0);
    EXPECT_EQ (f.activeId(), "gm_standard");
}

// Loading has three effects that belong together: the processor's active kit changes, the overlay
// hides and onKitChanged runs exactly once.
TEST (KitChoosing, LoadActivatesHidesAndReports)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    int kitChanges = 0;
    overlay.onKitChanged = [&]
    { ++kitChanges; };
    Access::selectKit (overlay, "multi_channel");
    Access::loadOrEditSelectedKit (overlay, false);
    EXPECT_EQ (f.activeId(), "multi_channel");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (kitChanges, 1);
}

TEST (KitChoosing, FailingLoadKeepsTheListWithTheMessageInRed)
{
    const struct
    {
        bool hookSet;
        // A hook that fails supplies its own message, while an empty hook gets the overlay's text.
        // The two differ in one word, profile or kit, which tells the paths apart.
        const char* message;
    } cases[] = {{true, "Could not activate the profile."}, {false, "Could not activate the kit."}};
    for (const auto& c : cases)
    {
        // The std::function is spelled out so that both arms of the conditional have a common
        // type; a bare lambda and nullptr have none.
        KitOverlayOnProcessor f ([&] (DeviceProfileOverlay::Callbacks& callbacks)
                                 { callbacks.activateProfile = c.hookSet ? std::function<juce::Result (const juce::String&)> ([] (const juce::String&)
                                                                                                                              { return juce::Result::fail ("Could not activate the profile."); })
                                                                         : nullptr; });
        auto& overlay = f.o();
        Access::selectKit (overlay, "multi_channel");
        Access::loadOrEditSelectedKit (overlay, false);
        EXPECT_TRUE (overlay.isVisible()) << c.message;
        EXPECT_EQ (Access::mode (overlay), 1);
        EXPECT_EQ (Access::statusLabel (overlay).getText(), c.message);
        EXPECT_TRUE (Access::statusLabel (overlay).isVisible());
        EXPECT_TRUE (Access::statusIsError (overlay));
        EXPECT_EQ (Access::statusLabel (overlay).findColour (juce::Label::textColourId), trovik::theme::readableRed());
        // A failed load must leave the processor on its earlier kit, even though another one is
        // selected in the list.
        EXPECT_EQ (f.activeId(), "gm_standard");
    }
}

TEST (KitChoosing, DirtyDraftAsksBeforeLoadEditOrCancel)
{
    enum Action
    {
        load,
        edit,
        cancel
    };
    // Six rounds, three actions with two answers each, and every round has a new overlay so that
    // no draft or question carries over.
    for (const auto action : {load, edit, cancel})
        for (const int answer : {0, 1})
        {
            KitOverlayOnProcessor f;
            auto& overlay = f.o();
            // Cancel needs the editor open on the active kit. Load and edit need another kit
            // selected, so that discarding has somewhere to go.
            if (action == cancel)
                Access::loadOrEditSelectedKit (overlay, true);
            else
                Access::selectKit (overlay, "multi_channel");
            // The text is set without a notification, so the draft must be found changed by
            // comparing the field and not by a change callback.
            Access::nameEditor (overlay).setText ("General MIDI 2", false);

            if (action == cancel)
                Access::closeOrCancel (overlay);
            else
                Access::loadOrEditSelectedKit (overlay, action == edit);

            const auto context = juce::String (action) + "/" + juce::String (answer);
            ASSERT_EQ (f.questions.size(), 1u) << context;
            const auto& q = f.questions.front();
            EXPECT_EQ (q.getTitle(), "Unsaved kit changes");
            // The question names the kit by its loaded name, neither the typed "General MIDI 2"
            // nor the newly selected kit.
            EXPECT_EQ (q.getMessage(), "Discard your changes to \"General MIDI\"?");
            EXPECT_EQ (q.getButtonText (0), "Discard Changes");
            EXPECT_EQ (q.getButtonText (1), "Keep Editing");
            EXPECT_EQ (q.getAssociatedComponent(), &overlay);
            // Read before the reply, because cancel starts in the editor and the other two actions
            // in the list.
            const int modeBefore = Access::mode (overlay);

            // The reply value is not the button's index: 1 discards although that button has index
            // 0, and 0 keeps editing.
            f.replies.front() (answer);
            if (answer == 0)
            {
                EXPECT_EQ (Access::mode (overlay), modeBefore) << context;
                EXPECT_EQ (Access::nameEditor (overlay).getText(), "General MIDI 2") << context;
                EXPECT_EQ (f.activeId(), "gm_standard") << context;
                continue;
            }
            if (action == load)
            {
                EXPECT_EQ (f.activeId(), "multi_channel");
                EXPECT_FALSE (overlay.isVisible());
            }
            else if (action == edit)
            {
                EXPECT_EQ (Access::mode (overlay), 0);
                EXPECT_EQ (Access::loadedProfile (overlay).id, "multi_channel");
            }
            else
            {
                // Discarding on cancel goes back to the list with the active kit's saved name in
                // the editor, and the overlay is not reloaded with another kit.
                EXPECT_EQ (Access::mode (overlay), 1);
                EXPECT_EQ (Access::nameEditor (overlay).getText(), "General MIDI");
                EXPECT_EQ (Access::kitBrowser (overlay).getSelectedKitId(), "gm_standard");
            }
        }
}

TEST (KitChoosing, DrumRowsShareTheirSoundsAndEmptyRowsGetNote60)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    auto kit = userKit ("user_shared", "Shared");
    // Rows 2 and 3 are partners that offer the same notes. Row 2 brings 38 and 40, row 3 brings 40
    // and 37; 40 is listed once, which gives 38, 40, 37 for both.
    kit.instruments[2].choices = {{38, "Snare A", false}, {40, "Snare B", true}};
    kit.instruments[2].defaultIndex = 1;
    kit.instruments[3].choices = {{40, "Other B", false}, {37, "Rim", true}};
    kit.instruments[3].defaultIndex = 1;
    // Two ways of having no sound: row 4 keeps a mapping without choices, while row 5 has no
    // mapping at all.
    kit.instruments[4].choices.clear();
    kit.instruments.erase (5);
    Access::loadProfileIntoDraft (overlay, kit);

    auto& draft = Access::draft (overlay);
    EXPECT_EQ (notesOf (draft.instruments[2]), std::vector<int> ({38, 40, 37}));
    EXPECT_EQ (notesOf (draft.instruments[3]), std::vector<int> ({38, 40, 37}));
    // The default follows its note and not its index: row 3 had 37 at index 1, but in the merged
    // list index 1 holds 40, so its default index has to become 2.
    EXPECT_EQ (draft.instruments[2].choices[(size_t)draft.instruments[2].defaultIndex].note, 40);
    EXPECT_EQ (draft.instruments[3].choices[(size_t)draft.instruments[3].defaultIndex].note, 37);
    EXPECT_EQ (draft.instruments[2].choices[2].label, "Rim") << "a note taken from the partner keeps its label";
    EXPECT_EQ (draft.instruments[3].choices[1].label, "Other B") << "a row keeps its own label";

    for (const int row : {4, 5})
    {
        ASSERT_EQ (draft.instruments[row].choices.size(), 1u);
        EXPECT_EQ (draft.instruments[row].choices[0].note, 60);
        EXPECT_EQ (draft.instruments[row].choices[0].label, "");
        EXPECT_EQ (Access::row (overlay, row).noteEditor.getText(), "60");
        EXPECT_EQ (Access::row (overlay, row).variantNameEditor.getText(), "");
    }
    // With its mapping gone, row 5 has no channel of its own and shows channel 1.
    EXPECT_EQ (Access::row (overlay, 5).channelBox.getSelectedId(), 1);
    // The field shows the default choice, 40, and not the first one, 38.
    EXPECT_EQ (Access::row (overlay, 2).noteEditor.getText(), "40");
}

TEST (KitChoosing, ContextMenuReplyActsOnlyWhileTheListShows)
{
    // A menu can be answered after the overlay has gone. Item 1 loads the kit while the list
    // shows; when the overlay is hidden the same reply must leave the active kit alone.
    for (const bool hidden : {true, false})
    {
        KitOverlayOnProcessor f;
        auto& overlay = f.o();
        if (hidden)
            overlay.setVisible (false);
        Access::kitMenuChosen (overlay, "multi_channel", 1);
        EXPECT_EQ (f.activeId(), hidden ? "gm_standard" : "multi_channel");
    }
}

TEST (KitChoosing, AKitAddedElsewhereDuringAClickIsListed)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    // Added after the overlay fetched its list, so the kit can appear only if the selection below
    // fetches it again.
    f.addUserKit (userKit ("user_new", "Newcomer"));
    Access::selectKit (overlay, "multi_channel");
    auto& buttons = KitBrowserTestAccess::kitButtons (Access::kitBrowser (overlay));
    ASSERT_FALSE (buttons.isEmpty());
    // User kits are listed first, so the newcomer moves the others along. The selection must be
    // kept by id, because its old index now belongs to a different button.
    EXPECT_EQ (buttons.getFirst()->kitId, "user_new");
    EXPECT_EQ (Access::kitBrowser (overlay).getSelectedKitId(), "multi_channel");
    EXPECT_EQ (Access::selectedProfile (overlay)->id, "multi_channel");
}

TEST (KitChoosing, StarSavesAndClearsTheStartupFavorite)
{
    KitOverlayOnProcessor f;
    auto& overlay = f.o();
    auto& browser = Access::kitBrowser (overlay);

    Access::setStartupFavorite (overlay, "multi_channel");
    const auto file = startupKitFile();
    EXPECT_EQ (file.loadFileAsString(), "multi_channel");
    // "multi_channel" has 13 characters, so the file holds the bare id with no line end.
    EXPECT_EQ (file.getSize(), 13);
    // Only the owner may read or write the file, and only the owner may enter its folder.
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (modeOf (file.getParentDirectory()), 0700);
    EXPECT_EQ (Access::statusLabel (overlay).getText(), "Startup favorite saved for new Vexla instances.");
    EXPECT_FALSE (Access::statusIsError (overlay));
    EXPECT_EQ (browser.getStartupFavoriteId(), "multi_channel");

    // The star of the favourite clears it.
    browser.onFavoriteToggled ({});
    // Clearing leaves an empty file in place and does not delete it; the browser then goes back to
    // General MIDI as the favourite.
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (Access::statusLabel (overlay).getText(), "New instances will use General MIDI.");
    EXPECT_EQ (browser.getStartupFavoriteId(), "gm_standard");
}

TEST (KitChoosing, StartupFavoriteRefusesLinksAndVanishedKits)
{
    const auto elsewhere = juce::File::createTempFile ("elsewhere");
    const auto folder = DeviceProfiles::userProfilesFolder();
    enum Case
    {
        fileIsLink,
        folderIsLink,
        kitGone
    };
    // In each case, watched is the file that would be overwritten if the save went through. It
    // holds "keep" beforehand and must still hold it afterwards.
    for (const auto c : {fileIsLink, folderIsLink, kitGone})
    {
        KitOverlayOnProcessor f;
        juce::File watched = startupKitFile();
        if (c == fileIsLink)
        {
            folder.createDirectory();
            elsewhere.replaceWithText ("keep");
            // The link is created at the argument and points to the object the method is called
            // on, so the startup file becomes a link to elsewhere.
            ASSERT_TRUE (elsewhere.createSymbolicLink (startupKitFile(), true));
            watched = elsewhere;
        }
        else if (c == folderIsLink)
        {
            // The real folder has to go first, since the link takes its name. Here the startup
            // file is an ordinary one and only its folder is a link.
            folder.deleteRecursively();
            elsewhere.deleteRecursively();
            elsewhere.createDirectory();
            elsewhere.getChildFile ("startup-kit.txt").replaceWithText ("keep");
            ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
            watched = elsewhere.getChildFile ("startup-kit.txt");
        }
        else
        {
            // No links in this case: the refusal comes only from an id that is in no kit list, and
            // it has its own message.
            folder.createDirectory();
            startupKitFile().replaceWithText ("keep");
        }

        Access::setStartupFavorite (f.o(), c == kitGone ? "user_gone" : "multi_channel");
        EXPECT_EQ (Access::statusLabel (f.o()).getText(), c == kitGone ? "This kit is no longer available." : "Could not save the startup favorite.") << (int)c;
        EXPECT_TRUE (Access::statusIsError (f.o()));
        EXPECT_EQ (watched.loadFileAsString(), "keep") << (int)c;
        EXPECT_EQ (Access::kitBrowser (f.o()).getStartupFavoriteId(), "gm_standard");

        // deleteFile removes the folder's name when it is a link, and fails on a real folder that
        // is not empty; deleteRecursively then removes that one. Both are needed so that the next
        // case starts without leftovers.
        folder.deleteFile();
        folder.deleteRecursively();
        elsewhere.deleteRecursively();
    }
}
