/*
 * Feeds made-up mouse events to the export button and checks the hover text, the status text and
 * the folders it leaves on disk. A drag counts only after a press, and one press yields at most
 * one export however many drag events follow. The fixture supplies the processor and the export
 * folder, and the recorded strings outlive the button that reports to them.
 */
#include "library/ExportFixture.h"
#include "library/RowExportButton.h"

namespace
{
// Position and press position are the same point, so only the flag tells JUCE that the mouse has
// been dragged since the press.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, bool dragged = false)
{
    const juce::Point<float> position (5.0f, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, dragged);
}

class RowExportButtonMouse : public vexla::test::ExportFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the song and the button both need its processor.
        ExportFixture::SetUp();
        setSong ({"Verse"}, {pattern ({{Vexla::BD, "x..............."}})});
        button = std::make_unique<RowExportButton> (*processor, -2, [this] (const juce::String& text)
                                                    { hovers.add (text); });
        button->setSize (30, 26);
        button->onStatus = [this] (const juce::String& text)
        { statuses.add (text); };
    }

    void TearDown() override
    {
        // The button was built on the fixture's processor, so it goes before the fixture is torn
        // down.
        button.reset();
        ExportFixture::TearDown();
    }

    int exportFolders() const
    {
        return exportsFolder().getChildFile ("Vexla").getNumberOfChildFiles (juce::File::findDirectories);
    }

    std::unique_ptr<RowExportButton> button;
    juce::StringArray hovers, statuses;
};
} // namespace

TEST_F (RowExportButtonMouse, HoverTellsTheTooltipAndLeavingClearsIt)
{
    button->mouseEnter (mouseEvent (*button, {}));
    button->mouseExit (mouseEvent (*button, {}));
    EXPECT_EQ (hovers, juce::StringArray ({"Drag to export | Right-click: copy or save | Alt-drag: held vexla", ""}));
}

TEST_F (RowExportButtonMouse, ADragBuildsOneFilePerPressAndReportsTheOutcome)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // A drag without a press must neither report nor write.
    button->mouseDrag (mouseEvent (*button, left, true));
    EXPECT_TRUE (statuses.isEmpty()) << "no press began";
    EXPECT_EQ (exportFolders(), 0);

    // Headless, the platform has no window to drag from: the file is built, the drag refused.
    button->mouseDown (mouseEvent (*button, left));
    button->mouseDrag (mouseEvent (*button, left, true));
    // The second drag event of the same press must not build another file, hence one status and
    // one folder below.
    button->mouseDrag (mouseEvent (*button, left, true));
    // Called through Component, where mouseUp() is public; virtual dispatch still reaches the
    // button's own handler.
    static_cast<juce::Component&> (*button).mouseUp (mouseEvent (*button, left));
    EXPECT_EQ (statuses, juce::StringArray ("Status: Could not start Pattern MIDI drag. Try again or use Save to Disk."));
    EXPECT_EQ (exportFolders(), 1);

    button->mouseDown (mouseEvent (*button, left));
    button->mouseDrag (mouseEvent (*button, left.withFlags (juce::ModifierKeys::ctrlModifier), true));
    EXPECT_EQ (statuses.size(), 1) << "a Ctrl drag is the menu's gesture";
}
