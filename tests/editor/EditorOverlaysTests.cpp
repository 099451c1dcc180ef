/*
 * Opens the editor's overlays in a fixed 960 by 518 area and compares their rectangles, texts, key
 * handling, callbacks and colours with written-out values. Hosted supplies the parent component
 * and the button look for the cards, which are opened through their own functions and then read
 * through their child components. Keys go straight to keyPressed and take effect within the call,
 * while triggerClick only posts a message, so a short run of the message loop follows each click.
 * The appearance is shared state, so the tests that change it set appearance 0 again at their end.
 */
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/OverlayCard.h"
#include "editor/PatternDragGhost.h"
#include "editor/ProjectDirtyOverlay.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Editor = VexlaAudioProcessorEditor;
using Rect = juce::Rectangle<int>;

// The expected rectangles depend on this size. A card 500 wide is centred at (960 - 500) / 2 = 230
// and one 190 high at (518 - 190) / 2 = 164, so another size here moves the cards and everything
// laid out in them.
constexpr int logicalWidth = 960, logicalHeight = 518;

/** The editor's content area with the editor's button look, holding one overlay. */
template <typename Overlay>
struct Hosted
{
    Hosted()
    {
        // The theme's colours go into the look before the content starts to use it. The overlay
        // finds the look through its parent, so it needs no call of its own.
        trovik::theme::applyToLookAndFeel (lookAndFeel);
        content.setLookAndFeel (&lookAndFeel);
        content.setSize (logicalWidth, logicalHeight);
        // The overlay is added hidden and without bounds. Its own opening function has to show it
        // and fit it to the parent, and the tests rely on that when they check visibility and
        // size.
        content.addChildComponent (overlay);
    }
    // A component must not keep pointing at a look that is being destroyed, so the content lets go
    // of it before the members are torn down. The members then go in reverse order: overlay,
    // content, look.
    ~Hosted() { content.setLookAndFeel (nullptr); }

    // A scale of 1 makes image pixels equal to component coordinates, so a test can pick a pixel
    // by the same numbers as a card's rectangle.
    juce::Image render() { return content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f); }

    Editor::EditorButtonLookAndFeel lookAndFeel;
    juce::Component content;
    Overlay overlay;
};

/** With VEXLA_OVERLAY_PNG_DIR set to a folder, writes the rendering there for a person to look at. */
void keepRendering (const juce::Image& image, const juce::String& name)
{
    // Without the variable the function returns before it touches the disk, so the expectations of
    // a normal run do not depend on any folder. The value should be an absolute path, as
    // juce::File expects one.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_OVERLAY_PNG_DIR", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream on an existing file continues at its end. Without the deletion a
    // second run would append its PNG behind the old one, and a viewer would still show the old
    // picture.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

// Names a single button. The card adds its own "Cancel" beside it, which is why the message cases
// below also expect bounds for a cancel button.
juce::MessageBoxOptions message (const juce::String& button)
{
    return juce::MessageBoxOptions().withTitle ("Kit").withMessage ("Saved.").withButton (button);
}

TEST (ConfirmationOverlay, CardsAtTheEditorSizeWithAndWithoutASecondButtonAndAsAMessage)
{
    // One way of opening the card and the rectangles that must follow. An empty second rectangle
    // also stands for the expectation that the second button is hidden.
    struct Case
    {
        const char* name;
        std::function<void (Editor::ConfirmationOverlay&)> open;
        Rect card, message, confirm, second, cancel;
    };
    // An empty lambda still makes a std::function that is not null, so the overlay counts it as an
    // action. That separates the "second button" case from the one that passes nullptr.
    const auto none = [] {};
    // In a confirmation the buttons end 25 inside the card's right edge: 623 + 82 = 705 in a card
    // that ends at 730. In a message the confirm button also keeps its right edge when its text
    // grows, 599 + 96 = 695 and 541 + 154 = 695, and Cancel moves left by the same 58, from 469 to
    // 411.
    const Case cases[] = {
        {"confirmation", [&] (auto& o)
         { o.show ("Delete Section", "Delete \"Verse\" and its patterns?", "Delete", none); },
         {230, 164, 500, 190},
         {255, 255, 450, 54},
         {465, 180, 150, 23},
         {},
         {623, 180, 82, 23}},
        {"second button", [&] (auto& o)
         { o.show ("Unsaved", "Write first?", "Discard", none, "Write & Continue", none); },
         {135, 164, 690, 190},
         {160, 255, 640, 54},
         {402, 180, 150, 23},
         {560, 180, 150, 23},
         {718, 180, 82, 23}},
        // A second text without its callback offers no second button and keeps the narrow card.
        {"second text only", [&] (auto& o)
         { o.show ("Delete", "Sure?", "Delete", none, "Write & Continue", nullptr); },
         {230, 164, 500, 190},
         {255, 255, 450, 54},
         {465, 180, 150, 23},
         {},
         {623, 180, 82, 23}},
        {"message", [&] (auto& o)
         { o.openMessage (message ("OK"), nullptr); },
         {240, 151, 480, 216},
         {265, 215, 430, 88},
         {599, 319, 96, 30},
         {},
         {469, 319, 120, 30}},
        {"message, long button", [&] (auto& o)
         { o.openMessage (message ("Discard kit"), nullptr); },
         {240, 151, 480, 216},
         {265, 215, 430, 88},
         {541, 319, 154, 30},
         {},
         {411, 319, 120, 30}},
    };
    for (const auto& c : cases)
    {
        // A new host for each case, so that neither a text nor a visible second button from the
        // case before can make this one pass.
        Hosted<Editor::ConfirmationOverlay> hosted;
        auto& o = hosted.overlay;
        c.open (o);
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (o.isVisible());
        EXPECT_EQ (o.getBounds(), Rect (0, 0, logicalWidth, logicalHeight));
        // The card's rectangle is computed by layoutFor from the state the open overlay is in,
        // including the length of the confirm text. The rectangles after it are read from the
        // components themselves, so both the calculation and its use are checked.
        EXPECT_EQ (Editor::ConfirmationOverlay::layoutFor (logicalWidth, logicalHeight, o.messageMode, o.secondButton.isVisible(), o.confirmButton.getButtonText().length()).card, c.card);
        EXPECT_EQ (o.messageLabel.getBounds(), c.message);
        EXPECT_EQ (o.confirmButton.getBounds(), c.confirm);
        EXPECT_EQ (o.secondButton.isVisible(), !c.second.isEmpty());
        // The bounds of a hidden second button are left unchecked, since only its visibility
        // matters to the user.
        if (o.secondButton.isVisible())
        {
            EXPECT_EQ (o.secondButton.getBounds(), c.second);
        }
        EXPECT_EQ (o.cancelButton.getBounds(), c.cancel);
        EXPECT_EQ (o.cancelButton.getButtonText(), "Cancel");
        keepRendering (hosted.render(), juce::String ("confirmation-") + c.name);
    }
}

TEST (ConfirmationOverlay, KeysAndButtonsReportOnceAndDropEveryCallbackFirst)
{
    Hosted<Editor::ConfirmationOverlay> hosted;
    auto& o = hosted.overlay;
    std::vector<int> results;
    const auto record = [&] (int r)
    { results.push_back (r); };

    // A message with the overlay itself focused: Return reports 0, as Escape does.
    o.openMessage (message ("OK"), record);
    EXPECT_TRUE (o.keyPressed (returnKey));
    o.openMessage (message ("OK"), record);
    EXPECT_TRUE (o.keyPressed (escapeKey));
    o.openMessage (message ("OK"), record);
    o.confirmButton.triggerClick();
    // The click is delivered here and reports 1, unlike the two key presses, which had already
    // reported 0 when keyPressed returned.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (results, (std::vector<int>{0, 0, 1}));
    EXPECT_FALSE (o.isVisible());

    // A message holds every key but Tab; a confirmation lets them pass.
    o.openMessage (message ("OK"), record);
    EXPECT_TRUE (o.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (o.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    // This opens a confirmation over a message that is still showing. The mode has to change and
    // the message's onDismiss has to go, or closing the confirmation could report to the message's
    // caller.
    o.show ("Delete", "Sure?", "Delete", [] {});
    EXPECT_FALSE (o.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (o.messageMode);
    EXPECT_TRUE (o.onDismiss == nullptr);

    // Escape on a confirmation calls nothing; Return confirms.
    int confirmed = 0, second = 0;
    o.show (
        "Delete", "Sure?", "Delete", [&]
        { ++confirmed; },
        "Other", [&]
        { ++second; });
    EXPECT_TRUE (o.keyPressed (escapeKey));
    // The sum is zero only if neither action ran, as both counters only count upwards.
    EXPECT_EQ (confirmed + second, 0);
    EXPECT_TRUE (o.onConfirm == nullptr);

    // A confirm callback that opens the card again starts clean: the old second action is gone.
    o.show (
        "First", "Sure?", "Delete", [&]
        { o.show ("Second", "Really?", "Yes", [&]
                  { ++confirmed; }); },
        "Other", [&]
        { ++second; });
    // The first card's callback calls show() from inside this key press. The overlay must
    // therefore empty its callbacks before it runs the one it took out; clearing them afterwards
    // would wipe the second card's action, and the next Return would leave confirmed at 0.
    EXPECT_TRUE (o.keyPressed (returnKey));
    EXPECT_TRUE (o.isVisible());
    EXPECT_EQ (o.title, "Second");
    EXPECT_FALSE (o.secondButton.isVisible());
    EXPECT_TRUE (o.onSecond == nullptr);
    EXPECT_TRUE (o.keyPressed (returnKey));
    // Only the inner card's action counts, so 1 shows that it ran once and that the first card's
    // action was not run again by the second Return.
    EXPECT_EQ (confirmed, 1);
    EXPECT_EQ (second, 0);
}

TEST (ChainNameOverlay, CardsInBothModesAndGrowingWithAnError)
{
    Hosted<Editor::ChainNameOverlay> hosted;
    auto& o = hosted.overlay;

    // In rename mode the category row is hidden and the error label has no area until there is an
    // error. The buttons sit in the header and end level with the fields: 609 + 76 = 685 and 275 +
    // 410 = 685.
    o.openRename ("Rename Section", "Rename", "SECTION NAME", "Verse");
    EXPECT_TRUE (o.isVisible());
    EXPECT_FALSE (o.categoryBox.isVisible());
    EXPECT_EQ (o.nameLabel.getText(), "SECTION NAME");
    EXPECT_EQ (o.confirmButton.getButtonText(), "Rename");
    EXPECT_EQ (o.cancelButton.getBounds(), Rect (609, 194, 76, 23));
    EXPECT_EQ (o.confirmButton.getBounds(), Rect (537, 194, 64, 23));
    EXPECT_EQ (o.nameLabel.getBounds(), Rect (275, 258, 410, 18));
    EXPECT_EQ (o.nameEditor.getBounds(), Rect (275, 280, 410, 34));
    EXPECT_TRUE (o.errorLabel.getBounds().isEmpty());
    keepRendering (hosted.render(), "chain-name-rename");

    o.nameEditor.setText ("   ");
    // A refused name keeps the card open for another try. The error row needs room, so the name
    // field moves up by 15, from 280 to 265, and the message takes the place below it at 308.
    EXPECT_TRUE (o.keyPressed (returnKey));
    EXPECT_TRUE (o.isVisible());
    EXPECT_EQ (o.errorLabel.getText(), "Name cannot be empty.");
    EXPECT_EQ (o.errorLabel.getBounds(), Rect (275, 308, 410, 22));
    EXPECT_EQ (o.nameEditor.getBounds(), Rect (275, 265, 410, 34));
    keepRendering (hosted.render(), "chain-name-error");

    // Longer than a project file holds: 86 CJK characters are 258 bytes.
    o.nameEditor.setText (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 86));
    EXPECT_TRUE (o.keyPressed (returnKey));
    EXPECT_TRUE (o.isVisible());
    EXPECT_EQ (o.errorLabel.getText(), "Name is too long.");
    keepRendering (hosted.render(), "chain-name-too-long");

    // Opens the same overlay while the error from the last attempt is still up, so the cleared
    // error text shows that opening resets it.
    o.openWithCategory ("Save Pattern", "Save", "Groove", {"Rock", "  ", "Funk"}, "  Rock ");
    EXPECT_TRUE (o.errorLabel.getText().isEmpty());
    EXPECT_EQ (o.caption, "USER PATTERN");
    EXPECT_EQ (o.categoryBox.getNumItems(), 2);
    // Item ids follow the entries that were kept, not the places in the given list. "Funk" is
    // third in the list but second in the box, so its id is 2; the blank entry is dropped and
    // leaves no gap.
    EXPECT_EQ (o.categoryBox.getItemId (1), 2);
    // The wanted category was passed as "  Rock " and is trimmed before it is shown.
    EXPECT_EQ (o.categoryBox.getText(), "Rock");
    // With a category the error row keeps its place even while its text is empty, unlike in rename
    // mode, so the fields need not move when an error appears.
    EXPECT_EQ (o.errorLabel.getBounds(), Rect (275, 353, 410, 22));
    EXPECT_EQ (o.categoryLabel.getBounds(), Rect (275, 217, 410, 18));
    EXPECT_EQ (o.categoryBox.getBounds(), Rect (275, 239, 410, 34));
    EXPECT_EQ (o.nameLabel.getBounds(), Rect (275, 285, 410, 18));
    EXPECT_EQ (o.nameEditor.getBounds(), Rect (275, 307, 410, 34));
    keepRendering (hosted.render(), "chain-name-category");
}

TEST (ChainNameOverlay, SubmitsTrimmedTextsAndRefusesBlankOnes)
{
    Hosted<Editor::ChainNameOverlay> hosted;
    auto& o = hosted.overlay;
    juce::StringArray submitted;
    // Both callbacks write to one list, the second with a "|" between name and category. One
    // comparison at the end then shows the trimmed texts, their order and which callback was used.
    o.onSubmit = [&] (const juce::String& name)
    { submitted.add (name); };
    o.onSubmitWithCategory = [&] (const juce::String& name, const juce::String& category)
    { submitted.add (name + "|" + category); };

    o.openRename ("Rename Pattern", "Rename", "PATTERN NAME", "  Intro  ");
    o.confirmButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (o.isVisible());

    o.openWithCategory ("Save Pattern", "Save", "Fill A", {"Rock"}, "Rock");
    // The name "Fill A" is valid, so the refusal that follows can only come from the category.
    o.categoryBox.setText ("   ", juce::dontSendNotification);
    EXPECT_TRUE (o.keyPressed (returnKey));
    EXPECT_EQ (o.errorLabel.getText(), "Category cannot be empty.");
    EXPECT_TRUE (o.isVisible());

    // A typed category that is not in the list passes as typed, trimmed.
    o.categoryBox.setText ("  Breaks ", juce::dontSendNotification);
    EXPECT_TRUE (o.keyPressed (returnKey));
    // Two entries for three attempts: the blank category never reached a callback.
    EXPECT_EQ (submitted, (juce::StringArray{"Intro", "Fill A|Breaks"}));

    // Escape hides; the callbacks stay for the next opening.
    o.openRename ("Rename Pattern", "Rename", "PATTERN NAME", "x");
    EXPECT_TRUE (o.keyPressed (escapeKey));
    EXPECT_FALSE (o.isVisible());
    // A hidden overlay takes no keys, so typing goes on to the rest of the editor.
    EXPECT_FALSE (o.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (o.onSubmit != nullptr);
}

// Opens the unsaved-project card with callbacks that record their calls and return a text the test
// can choose. An empty result lets the card close, any other text is shown as the error. The
// callbacks hold the fixture's address, so it must stay in place while they are set.
struct DirtyFixture
{
    Hosted<Editor::ProjectDirtyOverlay> hosted;
    Editor::ProjectDirtyOverlay& o = hosted.overlay;
    juce::StringArray calls;
    juce::String saveError, copyError;

    // Can be called again on the same fixture. It has to set all three callbacks each time,
    // because the overlay drops them whenever it closes.
    void open (bool saved)
    {
        o.title = "Unsaved Project";
        o.canSaveInPlace = saved;
        o.defaultName = "Song";
        o.defaultDescription = "Chorus ideas";
        o.messageLabel.setText (saved ? "Save changes to \"Song\" before loading another project?"
                                      : "Save this unsaved project before loading another project?",
                                juce::dontSendNotification);
        o.onSaveAndLoad = [this]
        { calls.add ("save"); return saveError; };
        o.onSaveCopyAndLoad = [this] (const juce::String& name, const juce::String& description)
        { calls.add ("copy " + name + "|" + description); return copyError; };
        o.onDiscardAndLoad = [this]
        { calls.add ("discard"); };
        // Opening comes last, after the title, the defaults and canSaveInPlace are set, as that
        // flag decides whether the button for saving in place is offered.
        o.open();
    }

    bool callbacksDropped() const { return o.onSaveAndLoad == nullptr && o.onSaveCopyAndLoad == nullptr && o.onDiscardAndLoad == nullptr; }
};

TEST (ProjectDirtyOverlay, ChoiceWithAndWithoutASavedFileAndTheForm)
{
    for (const bool saved : {true, false})
    {
        DirtyFixture f;
        f.open (saved);
        SCOPED_TRACE (saved);
        EXPECT_EQ (f.o.mode, 0);
        EXPECT_EQ (f.o.saveAndLoadButton.isVisible(), saved);
        if (saved)
        {
            EXPECT_EQ (f.o.saveAndLoadButton.getBounds(), Rect (330, 284, 118, 32));
        }
        // The row is laid out from the right: 718 + 82 = 800 is also the right edge of the
        // message, 160 + 640. The save button is leftmost, so hiding it leaves the other three
        // where they are, and these bounds hold in both cases.
        EXPECT_EQ (f.o.saveAsButton.getBounds(), Rect (458, 284, 104, 32));
        EXPECT_EQ (f.o.discardAndLoadButton.getBounds(), Rect (572, 284, 136, 32));
        EXPECT_EQ (f.o.cancelButton.getBounds(), Rect (718, 284, 82, 32));
        EXPECT_EQ (f.o.messageLabel.getBounds(), Rect (160, 222, 640, 43));
        EXPECT_EQ (f.o.errorLabel.getBounds(), Rect (160, 329, 640, 22));
        EXPECT_FALSE (f.o.nameEditor.isVisible());
        EXPECT_FALSE (f.o.saveCopyAndLoadButton.isVisible());
        keepRendering (f.hosted.render(), saved ? "dirty-choice-saved" : "dirty-choice-unsaved");
    }

    DirtyFixture f;
    f.open (true);
    // Asking for a copy calls nothing yet. It turns the same card into a form, mode 1, filled from
    // defaultName and defaultDescription.
    f.o.saveAsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.o.mode, 1);
    EXPECT_EQ (f.o.title, "Save Project As");
    EXPECT_EQ (f.o.nameEditor.getText(), "Song");
    EXPECT_EQ (f.o.descriptionEditor.getText(), "Chorus ideas");
    EXPECT_FALSE (f.o.messageLabel.isVisible());
    EXPECT_FALSE (f.o.saveAsButton.isVisible());
    EXPECT_EQ (f.o.saveCopyAndLoadButton.getBounds(), Rect (485, 398, 158, 32));
    EXPECT_EQ (f.o.cancelButton.getBounds(), Rect (653, 398, 82, 32));
    EXPECT_EQ (f.o.nameLabel.getBounds(), Rect (225, 142, 510, 18));
    EXPECT_EQ (f.o.nameEditor.getBounds(), Rect (225, 164, 510, 34));
    EXPECT_EQ (f.o.descriptionLabel.getBounds(), Rect (225, 210, 510, 18));
    EXPECT_EQ (f.o.descriptionEditor.getBounds(), Rect (225, 232, 510, 116));
    EXPECT_EQ (f.o.errorLabel.getBounds(), Rect (225, 356, 510, 22));
    keepRendering (f.hosted.render(), "dirty-form");
}

TEST (ProjectDirtyOverlay, SavesKeepTheCardOnErrorAndEveryCloseDropsTheCallbacks)
{
    DirtyFixture f;
    f.open (true);

    // Return in the choice is not the overlay's; Escape is.
    EXPECT_FALSE (f.o.keyPressed (returnKey));
    EXPECT_TRUE (f.calls.isEmpty());

    // A failed save leaves the card open with the returned text and keeps its callbacks, so the
    // user can try again or choose another way, as the next steps do.
    f.saveError = "Could not write the project.";
    f.o.saveAndLoadButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (f.o.isVisible());
    EXPECT_EQ (f.o.errorLabel.getText(), "Could not write the project.");
    EXPECT_FALSE (f.callbacksDropped());

    f.o.saveAsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    f.o.nameEditor.setText ("  ");
    // The blank name is refused before the copy callback is reached, which the list of calls below
    // confirms.
    EXPECT_TRUE (f.o.keyPressed (returnKey));
    EXPECT_EQ (f.o.errorLabel.getText(), "Project name required.");
    f.o.nameEditor.setText (" New Song ", true);
    // A text editor posts its change notice, so the error is still there until the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (f.o.errorLabel.getText().isEmpty()) << "typing in the form clears the error";

    f.o.descriptionEditor.setText ("  two lines\nhere  ");
    EXPECT_TRUE (f.o.keyPressed (returnKey));
    EXPECT_FALSE (f.o.isVisible());
    EXPECT_TRUE (f.callbacksDropped());
    // Name and description are trimmed at both ends only; the line break inside the description
    // survives.
    EXPECT_EQ (f.calls, (juce::StringArray{"save", "copy New Song|two lines\nhere"}));

    f.calls.clear();
    f.open (false);
    f.o.discardAndLoadButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.calls, juce::StringArray ("discard"));
    EXPECT_TRUE (f.callbacksDropped());

    f.open (false);
    EXPECT_TRUE (f.o.keyPressed (escapeKey));
    EXPECT_FALSE (f.o.isVisible());
    EXPECT_TRUE (f.callbacksDropped());
    // The list still holds the one entry from the card before, so Escape closed this card without
    // running an action.
    EXPECT_EQ (f.calls, juce::StringArray ("discard"));
}

TEST (PatternDragGhost, NarrowGhostsUseTheSmallFontAndUnnamedPatternsReadPattern)
{
    struct Case
    {
        int width;
        const char* name;
        float fontHeight;
        const char* label;
    };
    // The step lies between 64 and 65: up to 64 the font is 10.5 high, from 65 it is 13. Names are
    // trimmed, and one that is empty or all spaces reads "Pattern".
    const Case cases[] = {{60, "", 10.5f, "Pattern"}, {64, "   ", 10.5f, "Pattern"}, {65, " Verse A ", 13.0f, "Verse A"}, {124, "Verse A", 13.0f, "Verse A"}};
    for (const auto& c : cases)
    {
        Editor::PatternDragGhost ghost;
        ghost.pattern.name = c.name;
        ghost.setSize (c.width, 30);
        EXPECT_EQ (Editor::PatternDragGhost::fontHeightFor (c.width), c.fontHeight) << c.width;
        EXPECT_EQ (ghost.labelText(), c.label);
        keepRendering (ghost.createComponentSnapshot (ghost.getLocalBounds()), "ghost-" + juce::String (c.width));
    }
    Editor::PatternDragGhost ghost;
    // Both flags start as true, so the false values must have been written by the ghost. It lets
    // the mouse through to whatever lies beneath it during a drag.
    bool self = true, children = true;
    ghost.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (OverlayCard, RedButtonTextStaysReadableAndSystemLooksKeepWhite)
{
    namespace theme = trovik::theme;
    // Goes through every appearance in the table, so a newly added one is covered without a change
    // here.
    for (int index = 0; index < theme::appearanceCount; ++index)
    {
        vexla::test::showAppearance (index);
        const auto red = theme::roleColour (theme::role::red);
        const auto text = OverlayCard::textOnRed();
        const auto plain = theme::readableTextOn (red, 4.5f);
        const juce::String id (theme::appearances[index].id);
        // For ids with these two beginnings the text must be exactly white, provided
        // readableTextOn would choose white too. In all other cases the text needs a contrast of
        // 4.4, or what the plain choice reaches if that is less: for 7.0 the bar is 4.4, for 3.9
        // it is 3.9.
        if ((id.startsWith ("cupertino") || id.startsWith ("redmond")) && plain == theme::white)
            EXPECT_EQ (text, theme::white) << id;
        else
            EXPECT_GE (theme::contrastRatio (text, red), juce::jmin (4.4f, theme::contrastRatio (plain, red))) << id;
    }
    vexla::test::showAppearance (0);
}
} // namespace

namespace
{
TEST (OverlayCard, LightAppearancesDimWithTextAndDarkOnesWithMantle)
{
    namespace theme = trovik::theme;
    for (const int appearance : {0, 1})
    {
        // The appearance is set before the host is built, because the host copies the theme's
        // colours into its look only once.
        vexla::test::showAppearance (appearance);
        Hosted<Editor::ConfirmationOverlay> hosted;
        hosted.overlay.show ("Delete User Pattern", "Delete \"Groove\" from saved patterns?", "Delete", [] {});
        const auto image = hosted.render();
        // The palette itself says whether it is dark, so the test does not assume which index is
        // which. The dim layer is much denser on dark palettes, 0xD9 or 217 of 255, than on light
        // ones, 0x6B or 107.
        const auto backdrop = theme::getState().palette.isDark ? theme::roleColour (theme::role::mantle).withAlpha ((juce::uint8)0xD9)
                                                               : theme::roleColour (theme::role::text).withAlpha ((juce::uint8)0x6B);
        // This point is outside the card, and the content paints nothing of its own, so the pixel
        // shows the dim layer alone, with its alpha intact.
        const auto pixel = image.getPixelAt (5, 5);
        EXPECT_EQ (pixel.getAlpha(), backdrop.getAlpha()) << appearance;
        // Images with alpha store colours multiplied by it, so reading one back can be off by a
        // step or two.
        EXPECT_NEAR (pixel.getRed(), backdrop.getRed(), 2) << appearance;
        EXPECT_EQ (image.getPixelAt (300, 300), theme::roleColour (theme::role::base)) << "inside the card";
        keepRendering (image, "confirmation-appearance-" + juce::String (appearance));

        // The two cards from here on are only drawn for the optional pictures; nothing is expected
        // of them.
        Hosted<Editor::ProjectDirtyOverlay> dirty;
        dirty.overlay.canSaveInPlace = true;
        dirty.overlay.messageLabel.setText ("Save changes to \"Song\" before loading another project?", juce::dontSendNotification);
        dirty.overlay.open();
        keepRendering (dirty.render(), "dirty-appearance-" + juce::String (appearance));

        Hosted<Editor::ChainNameOverlay> chainName;
        chainName.overlay.openWithCategory ("Save Pattern", "Save", "Groove", {"Rock"}, "Rock");
        keepRendering (chainName.render(), "chain-name-appearance-" + juce::String (appearance));
    }
    vexla::test::showAppearance (0);
}
} // namespace
