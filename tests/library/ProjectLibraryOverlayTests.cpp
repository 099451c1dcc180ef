/*
 * Checks the project library in two halves: pure layout arithmetic, then the overlay driven
 * through its widgets. Overlay tests build a shown overlay, act on it by clicks, keys or direct
 * calls, and read the outcome through the access struct. Clicks are posted to the message queue,
 * so each is followed by a short run of the dispatch loop before anything is checked. Callbacks
 * only record what they were given, which lets a test prove that a request was or was not made.
 */
#include "library/ProjectLibraryLayout.h"
#include "library/ProjectLibraryOverlay.h"
#include "library/ProjectLibraryOverlayTestAccess.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
using Access = ProjectLibraryOverlayTestAccess;
namespace theme = trovik::theme;

// The paths need not exist, since selection works on the path alone. Gamma has an empty
// description.
std::vector<ProjectEntry> threeEntries()
{
    return {{juce::File ("/p/a.json"), "Alpha", "first"}, {juce::File ("/p/b.json"), "Beta", "second"}, {juce::File ("/p/c.json"), "Gamma", ""}};
}

/** An overlay shown over a 960 x 518 parent. */
struct ShownOverlay
{
    // Declared before the overlay, so the overlay is destroyed first and leaves a parent that
    // still exists.
    juce::Component parent;
    ProjectLibraryOverlay overlay;

    explicit ShownOverlay (std::vector<ProjectEntry> entries = threeEntries(), const juce::File& selected = {})
    {
        parent.setSize (960, 518);
        // Added hidden on purpose: visibility must come from show(), which runs once the parent
        // has its size.
        parent.addChildComponent (overlay);
        overlay.show (std::move (entries), selected);
    }
};

// Reads the accent at the time of the call and replaces its alpha, so 0x33 gives 51/255, or 20
// percent.
juce::Colour accentAt (juce::uint8 alpha)
{
    return juce::Colour (theme::getState().accentColour).withAlpha (alpha);
}

TEST (ProjectLibraryLayout, AtTheEditorsSizeThePanelIs700By438)
{
    // The panel is centred: (960 - 700) / 2 = 130 and (518 - 438) / 2 = 40. The header buttons run
    // leftwards from Close with gaps of 8, for example 665 + 68 + 8 = 741. The list and the status
    // line share a bottom edge, 137 + 323 = 438 + 22 = 460.
    const auto l = ProjectLibraryLayout::compute (960, 518, false);
    EXPECT_EQ (l.panel, juce::Rectangle<int> (130, 40, 700, 438));
    EXPECT_EQ (l.closeButton, juce::Rectangle<int> (741, 56, 64, 23));
    EXPECT_EQ (l.deleteButton, juce::Rectangle<int> (665, 56, 68, 23));
    EXPECT_EQ (l.loadButton, juce::Rectangle<int> (597, 56, 60, 23));
    EXPECT_EQ (l.saveButton, juce::Rectangle<int> (529, 56, 60, 23));
    EXPECT_EQ (l.nameField, juce::Rectangle<int> (392, 139, 416, 32));
    EXPECT_EQ (l.descriptionField, juce::Rectangle<int> (392, 203, 416, 227));
    EXPECT_EQ (l.status, juce::Rectangle<int> (392, 438, 416, 22));
    EXPECT_EQ (l.folderLink, juce::Rectangle<int> (246, 113, 126, 24));
    EXPECT_EQ (l.list, juce::Rectangle<int> (152, 137, 220, 323));
    EXPECT_EQ (l.divider, juce::Rectangle<int> (382, 118, 1, 338));
    EXPECT_TRUE (l.confirmMessage.isEmpty());
    EXPECT_TRUE (l.confirmButton.isEmpty());

    // Confirming shortens the description from 227 to 139 pixels to make room below it for the
    // message and two buttons. Those split the form's width evenly: 203 + 10 + 203 = 416. The
    // buttons for saving, loading and deleting get empty bounds.
    const auto c = ProjectLibraryLayout::compute (960, 518, true);
    EXPECT_EQ (c.descriptionField, juce::Rectangle<int> (392, 203, 416, 139));
    EXPECT_EQ (c.confirmMessage, juce::Rectangle<int> (392, 354, 416, 30));
    EXPECT_EQ (c.cancelButton, juce::Rectangle<int> (392, 395, 203, 30));
    EXPECT_EQ (c.confirmButton, juce::Rectangle<int> (605, 395, 203, 30));
    EXPECT_TRUE (c.saveButton.isEmpty());
    EXPECT_TRUE (c.loadButton.isEmpty());
    EXPECT_TRUE (c.deleteButton.isEmpty());
}

TEST (ProjectLibraryLayout, TheSmallestPanelIs320By300WithA54PixelSaveButton)
{
    // 400 x 380 less 40 pixels on every side is exactly 320 x 300. 100 x 50 is far below that, so
    // the minimum wins and the panel is larger than its parent.
    for (const auto& [w, h] : {std::pair{400, 380}, {100, 50}})
    {
        const auto l = ProjectLibraryLayout::compute (w, h, false);
        EXPECT_EQ (l.panel.getWidth(), 320);
        EXPECT_EQ (l.panel.getHeight(), 300);
        EXPECT_EQ (l.saveButton.getWidth(), 54);
        // Save narrows from 60 to 54 pixels, yet the gap of 8 before Load is kept.
        EXPECT_EQ (l.saveButton.getRight(), l.loadButton.getX() - 8);
    }
}

TEST (ProjectLibraryLayout, RowsLeaveRoomForTheScrollBarAndTheMarkSitsAtTheRowsRightEnd)
{
    // Rows are 28 high and start every 34 pixels, so index 2 is at 68. The width gives up 18
    // pixels to the scroll bar: 220 - 18 = 202.
    EXPECT_EQ (ProjectLibraryLayout::rowButton (220, 2), juce::Rectangle<int> (0, 68, 202, 28));
    // The mark ends at 184 + 16 = 200, which is 2 pixels inside the row's right end.
    EXPECT_EQ (ProjectLibraryLayout::dirtyMark (220, 2), juce::Rectangle<int> (184, 70, 16, 16));
    // Three rows need 3 * 34 = 102 pixels, so the content takes the viewport's 323; twenty rows
    // need 680 and the list scrolls.
    EXPECT_EQ (ProjectLibraryLayout::content (220, 323, 3), juce::Rectangle<int> (0, 0, 202, 323));
    EXPECT_EQ (ProjectLibraryLayout::content (220, 323, 20), juce::Rectangle<int> (0, 0, 202, 680));
    // With no list width the subtraction would go negative; the row is held at 1 pixel.
    EXPECT_EQ (ProjectLibraryLayout::rowButton (0, 0).getWidth(), 1);
}

TEST (ProjectLibraryOverlay, ShowingListsTheEntriesSelectsByExactPathAndFillsTheForm)
{
    ShownOverlay shown (threeEntries(), juce::File ("/p/b.json"));
    auto& o = shown.overlay;
    EXPECT_TRUE (o.isVisible());
    EXPECT_EQ (o.getBounds(), juce::Rectangle<int> (0, 0, 960, 518));
    EXPECT_EQ (Access::selectedIndex (o), 1);
    EXPECT_EQ (Access::nameField (o).getText(), "Beta");
    EXPECT_EQ (Access::descriptionField (o).getText(), "second");
    EXPECT_EQ (Access::row (o, 2).getButtonText(), "Gamma");
    EXPECT_TRUE (Access::button (o, "Load").isEnabled());

    // Differs from Beta's path only in case. JUCE's File equality ignores case on Windows and
    // macOS, so the selection has to compare the path text itself to give no match there. Without
    // a match the form is emptied and Load and Delete are disabled.
    o.setProjectEntries (threeEntries(), juce::File ("/p/B.json"));
    EXPECT_EQ (Access::selectedIndex (o), -1);
    EXPECT_TRUE (Access::nameField (o).isEmpty());
    EXPECT_TRUE (Access::descriptionField (o).isEmpty());
    EXPECT_FALSE (Access::button (o, "Load").isEnabled());
    EXPECT_FALSE (Access::button (o, "Delete").isEnabled());
}

TEST (ProjectLibraryOverlay, AnEmptyLibraryShowsItsLabelAndStillSaves)
{
    // The empty vector is spelled out because the default argument would supply three entries.
    ShownOverlay shown (std::vector<ProjectEntry>{});
    auto& o = shown.overlay;
    EXPECT_FALSE (Access::list (o).isVisible());
    EXPECT_TRUE (Access::emptyLabel (o).isVisible());
    EXPECT_FALSE (Access::button (o, "Load").isEnabled());

    std::vector<std::pair<juce::String, juce::String>> saved;
    o.onSaveProject = [&] (const juce::String& name, const juce::String& description)
    { saved.emplace_back (name, description); };
    // A name of spaces alone counts as empty: the callback is not run and the status line turns
    // red.
    Access::nameField (o).setText ("   ");
    Access::button (o, "Save").triggerClick();
    // triggerClick() only posts the click, so the loop must run before its effect can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (saved.empty());
    EXPECT_EQ (Access::status (o).getText(), "Name cannot be empty.");
    EXPECT_EQ (Access::status (o).findColour (juce::Label::textColourId), theme::readableRed());

    // Both fields are trimmed at the ends before the callback gets them, line breaks included: "
    // first\n " arrives as "first". Return in the name field saves just as the button does.
    Access::nameField (o).setText (" Beat ");
    Access::descriptionField (o).setText ("  first\n ");
    Access::nameField (o).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0], std::make_pair (juce::String ("Beat"), juce::String ("first")));
}

TEST (ProjectLibraryOverlay, TheOpenProjectsRowIsInTheAccentAndMarkedOnlyWhileDirty)
{
    // This test needs real files, because the open project is marked only if its file exists.
    // createTempFile() merely picks an unused name; the folder is made by the next call.
    const auto folder = juce::File::createTempFile ("library");
    folder.createDirectory();
    const auto open = folder.getChildFile ("b.json");
    open.replaceWithText ("{}");
    std::vector<ProjectEntry> entries{{folder.getChildFile ("a.json"), "A", ""}, {open, "B", ""}};

    ShownOverlay shown (entries, open);
    auto& o = shown.overlay;
    const auto fill = [&] (int i)
    { return Access::row (o, i).findColour (juce::TextButton::buttonColourId); };

    // The row is both open and selected here, which gives the stronger accent fill of 0x4C. Being
    // clean, it has no mark.
    o.setCurrentProject (open, false);
    EXPECT_EQ (fill (1), accentAt (0x4C));
    EXPECT_EQ (Access::row (o, 1).findColour (juce::TextButton::buttonOnColourId), accentAt (0x5C));
    EXPECT_EQ (fill (0), theme::roleColour (theme::role::surface0));
    EXPECT_FALSE (Access::mark (o, 1).isVisible());

    o.setCurrentProject (open, true);
    EXPECT_TRUE (Access::mark (o, 1).isVisible());
    EXPECT_FALSE (Access::mark (o, 0).isVisible());
    EXPECT_EQ (Access::mark (o, 1).getText(), juce::String::charToString ((juce::juce_wchar)0x25CF));
    EXPECT_EQ (Access::mark (o, 1).findColour (juce::Label::textColourId), theme::readablePeach());

    // Selecting the other row moves the selection only. Row 1 is still the open project, so it
    // keeps the accent at the weaker alpha of 0x33, while row 0 gets the plain selected fill.
    Access::row (o, 0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (fill (1), accentAt (0x33));
    EXPECT_EQ (fill (0), theme::roleColour (theme::role::surface1));
    EXPECT_EQ (Access::row (o, 0).findColour (juce::TextButton::textColourOffId), theme::readableTextOnSurface1());

    // A file that is not there (or a folder) marks nothing, whatever the flag says.
    open.deleteFile();
    // The arguments equal those of the last call, so skipping repeated calls cannot rest on path
    // and flag alone: whether the file exists has to count as well.
    o.setCurrentProject (open, true);
    EXPECT_EQ (fill (1), theme::roleColour (theme::role::surface0));
    EXPECT_FALSE (Access::mark (o, 1).isVisible());
    // The path exists again, but as a folder, so a bare existence check would wrongly mark the
    // row.
    open.createDirectory();
    o.setCurrentProject (open, true);
    EXPECT_FALSE (Access::mark (o, 1).isVisible());
    folder.deleteRecursively();
}

TEST (ProjectLibraryOverlay, RepeatingTheCurrentProjectDoesNothing)
{
    const auto file = juce::File::createTempFile ("open.json");
    file.replaceWithText ("{}");
    ShownOverlay shown ({{file, "Open", ""}});
    auto& o = shown.overlay;
    // Sets the state that the calls below repeat; it must come before the close button is moved.
    o.setCurrentProject (file, true);

    // Any layout or repaint would put the close button back in its place.
    auto& close = Access::button (o, "Close");
    // Deliberately wrong bounds that serve as a tripwire: they survive only as long as no layout
    // runs.
    close.setBounds (1, 2, 3, 4);
    for (int i = 0; i < 3; ++i)
        o.setCurrentProject (file, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // Changing only the dirty flag is a real change and must lay out again. This also proves that
    // the tripwire works.
    o.setCurrentProject (file, false);
    EXPECT_NE (close.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    file.deleteFile();
}

TEST (ProjectLibraryOverlay, DeleteAsksInlineAndEscapeFirstCancelsThenCloses)
{
    ShownOverlay shown (threeEntries(), juce::File ("/p/c.json"));
    auto& o = shown.overlay;
    std::vector<juce::File> deleted;
    o.onDeleteProject = [&] (const juce::File& file)
    { deleted.push_back (file); };

    // Delete only opens the confirmation; the callback must wait for an answer.
    Access::button (o, "Delete").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (Access::confirming (o));
    EXPECT_EQ (Access::confirmMessage (o).getText(), "Delete \"Gamma\" from the local project library?");
    EXPECT_EQ (Access::button (o, "Delete").getBounds(), juce::Rectangle<int>());
    EXPECT_FALSE (Access::nameField (o).isEnabled());
    EXPECT_EQ (Access::button (o, "Confirm").findColour (juce::TextButton::textColourOffId), theme::readableRed());

    // The first Escape is used up by the confirmation and leaves the overlay open. The second
    // finds none pending and closes the overlay. Neither may run the delete callback.
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (Access::confirming (o));
    EXPECT_TRUE (o.isVisible());
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (o.isVisible());
    EXPECT_TRUE (deleted.empty());

    // Return confirms; the request names the file as it was when asked.
    shown.overlay.show (threeEntries(), juce::File ("/p/a.json"));
    Access::button (o, "Delete").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Return with Shift is left unhandled and must not confirm, so the plain Return after it finds
    // the question still pending. That one sends a single request, ends the confirmation and keeps
    // the overlay open.
    EXPECT_FALSE (o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (deleted, std::vector<juce::File>{juce::File ("/p/a.json")});
    EXPECT_FALSE (Access::confirming (o));
    EXPECT_TRUE (o.isVisible());
}

TEST (ProjectLibraryOverlay, ARowClickCancelsAConfirmationAndSelectsTheRow)
{
    ShownOverlay shown;
    auto& o = shown.overlay;
    bool ran = false;
    // The last argument picks the confirm button's text colour: false gives the accent, whereas
    // the delete question shows red.
    o.showConfirmation (
        "Overwrite existing project \"Alpha\"?", "Overwrite", [&]
        { ran = true; },
        false);
    EXPECT_EQ (Access::button (o, "Overwrite").findColour (juce::TextButton::textColourOffId), theme::readableAccent());
    o.setStatus ("old", true);
    // A row click is an answer of no: the pending action is dropped, the row is selected and its
    // entry fills the form.
    Access::row (o, 1).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (Access::confirming (o));
    EXPECT_EQ (Access::selectedIndex (o), 1);
    EXPECT_EQ (Access::nameField (o).getText(), "Beta");
    EXPECT_TRUE (Access::button (o, "Save").isVisible());
    // Return is no longer handled, which shows that the dropped action cannot be run later.
    EXPECT_FALSE (o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (ran);
}

TEST (ProjectLibraryOverlay, TheLinkRunsItsCallbackAlsoWhileConfirming)
{
    ShownOverlay shown;
    int opened = 0;
    shown.overlay.onOpenProjectsFolder = [&]
    { ++opened; };
    // Brings up a confirmation first, since other controls, such as the name field, are disabled
    // or hidden during one, but the link has to keep working.
    shown.overlay.showConfirmation (
        "?", "Go", [] {}, false);
    Access::link (shown.overlay).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, 1);
}
} // namespace
