/*
 * Exercises EditorScaling with real settings files and a running message loop, checking the zoom
 * it restores, applies, shows and saves. Each fixture test starts without a settings folder, may
 * write one, then builds the scaling object, which sizes nothing until initialise(). Afterwards
 * setScale(), menu results and constrained resizes change the component, and its resized()
 * callback reports the new size back to the scaling object. Saves happen on a delayed timer tick
 * or in the destructor, so a test must either run the message loop or destroy the object before it
 * reads the store.
 */
#include "support/MessageLoop.h"
#include "trovik/ui/EditorScaling.h"
#include "trovik/ui/ZoomFit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// With a base of 960 × 518 and zoom limits of 0.5 and 2.0, sizes run from 480 × 259 to 1920 ×
// 1036, the constrainer limits expected below. Tests that need other settings change a copy.
const trovik::EditorScalingConfig editorConfig{960, 518, 0.5, 2.0, 1.0, false, 0, 0, 0, 0};

// Stands in for the editor: follows its size through the zoom control as the editor's resized() does.
struct ZoomedEditor : juce::Component
{
    void resized() override
    {
        if (onResized)
            onResized();
    }

    std::function<void()> onResized;
};

struct EditorScalingTest : ::testing::Test
{
    ZoomedEditor editor;
    juce::ComponentBoundsConstrainer constrainer;
    trovik::SettingsStore store{"TROVIK/Vexla"};
    // The store uses the same application name as makeScaling(), so this is the very file that the
    // tested object reads and replaces.
    juce::File file = store.getSettingsFile();

    // Also clears up after blockSettingsFolder(): deleteRecursively() removes a regular file at
    // that path as well as a folder.
    void SetUp() override { file.getParentDirectory().deleteRecursively(); }

    std::unique_ptr<trovik::EditorScaling> makeScaling (trovik::EditorScalingConfig config = editorConfig)
    {
        auto scaling = std::make_unique<trovik::EditorScaling> (editor, constrainer, "TROVIK/Vexla", config);
        // The callback holds a plain pointer, so the editor must not be resized once the returned
        // object has been destroyed.
        editor.onResized = [control = scaling.get()]
        { control->editorResized(); };
        return scaling;
    }

    // The fragment goes into the file unchanged, so a caller can store values of the wrong type:
    // "\"abc\"" makes the scale a JSON string.
    void storeRawScale (const juce::String& json)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("{\"ui\": {\"scale\": " + json + "}, \"schema\": 1}"));
    }

    // A regular file where the settings folder must be: every write fails.
    void blockSettingsFolder()
    {
        file.getParentDirectory().deleteRecursively();
        // The folder above must exist before a file can be put in the settings folder's place.
        ASSERT_TRUE (file.getParentDirectory().getParentDirectory().createDirectory());
        ASSERT_TRUE (file.getParentDirectory().replaceWithText ("in the way"));
    }

    // A save that swaps in a new file changes the inode even when the text is identical, which a
    // comparison of contents would miss. A missing file gives -1, so creating it counts as a
    // change too.
    juce::int64 inode() const
    {
        struct stat info
        {
        };
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64)info.st_ino : -1;
    }

    // Runs the message loop for a while and notes when the settings file was replaced.
    std::vector<double> replacementTimesMs (double sinceMs, int forMs)
    {
        std::vector<double> times;
        auto last = inode();
        const auto end = juce::Time::getMillisecondCounterHiRes() + forMs;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            // Slices of 2 ms keep the noted time close to the real one. Two replacements within
            // one slice would be counted as one.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            if (const auto now = inode(); now != last)
            {
                times.push_back (juce::Time::getMillisecondCounterHiRes() - sinceMs);
                last = now;
            }
        }
        return times;
    }

    // Builds a new menu on each call, so the ticks show the zoom at that moment.
    static std::vector<std::pair<int, bool>> tickedItems (const trovik::EditorScaling& scaling)
    {
        juce::PopupMenu menu;
        scaling.addZoomItems (menu);
        std::vector<std::pair<int, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.emplace_back (it.getItem().itemID, it.getItem().isTicked);
        return items;
    }

    static int tickedCount (const trovik::EditorScaling& scaling)
    {
        int count = 0;
        for (const auto& item : tickedItems (scaling))
            count += item.second ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (EditorScalingTest, StoredZoomIsSanitisedBeforeTheEditorIsSized)
{
    struct Case
    {
        juce::String stored;
        int width, height;
        juce::String text;
    };
    const Case cases[] = {
        {"1.5", 1440, 777, "UI 150%"},
        {"3.0", 960, 518, "UI 100%"}, // above the maximum: the default, not the maximum
        {"0.3", 480, 259, "UI 50%"},  // below the minimum: the minimum
        {"0", 960, 518, "UI 100%"},
        {"-1", 960, 518, "UI 100%"},
        {"\"abc\"", 960, 518, "UI 100%"},
        {"1.15", 1104, 596, "UI 115%"},
    };
    // Editor and constrainer are shared by all cases, so each initialise() has to replace the size
    // left by the one before. The scaling object is destroyed at the end of each pass, and the
    // next storeRawScale() overwrites whatever it saved.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeRawScale (c.stored);
        auto scaling = makeScaling();
        // Tells only that a value is present: it is true even for "abc", and already before
        // initialise().
        EXPECT_TRUE (scaling->isScaleStored());
        scaling->initialise();
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_EQ (scaling->getButtonText(), c.text);
        EXPECT_EQ (constrainer.getMinimumWidth(), 480);
        EXPECT_EQ (constrainer.getMinimumHeight(), 259);
        EXPECT_EQ (constrainer.getMaximumWidth(), 1920);
        EXPECT_EQ (constrainer.getMaximumHeight(), 1036);
        EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 960.0 / 518.0);
    }
}

// The resize callback is already connected here, so setBounds() also checks that editorResized()
// is ignored before initialise(), just like setScale().
TEST_F (EditorScalingTest, NothingHappensBeforeInitialise)
{
    auto scaling = makeScaling();
    editor.setBounds (10, 20, 300, 200);
    scaling->setScale (1.5);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_EQ (scaling->getButtonText(), "");
    EXPECT_FALSE (scaling->hasPendingChange());
}

TEST_F (EditorScalingTest, StoredZoomIsWrittenBackOnceShortlyAfterOpening)
{
    storeRawScale ("1.25");
    auto scaling = makeScaling();
    // Taken before initialise(), so the measured delay can only come out longer than the real one
    // and the lower bound of 250 ms stays valid.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    scaling->initialise();

    // Watching for 1500 ms, beyond the latest accepted time, lets an unwanted second write show up
    // in the count.
    const auto times = replacementTimesMs (start, 1500);
    ASSERT_EQ (times.size(), 1u);
    EXPECT_GE (times[0], 250.0);
    EXPECT_LE (times[0], 1000.0); // two 250 ms ticks, with room for a busy machine
    // The exact text shows that the rewrite kept the schema entry and the layout of the file.
    EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"scale\": 1.25}, \"schema\": 1}");
    EXPECT_FALSE (scaling->hasPendingChange());
}

TEST_F (EditorScalingTest, FittedFirstZoomIsNeverWritten)
{
    auto scaling = makeScaling();
    EXPECT_FALSE (scaling->isScaleStored());
    scaling->initialise();
    EXPECT_FALSE (scaling->hasPendingChange());
    // Only emptiness matters, so the times need no real starting point. 700 ms is long enough for
    // two 250 ms ticks.
    EXPECT_TRUE (replacementTimesMs (0, 700).empty());
    // Destroying the object gives the destructor its chance to write before the file is looked
    // for.
    scaling.reset();
    EXPECT_FALSE (file.exists());
}

TEST_F (EditorScalingTest, BurstOfChangesIsWrittenOnceAfterTheLast)
{
    storeRawScale ("1.0");
    auto scaling = makeScaling();
    scaling->initialise();
    // Opening with a stored zoom causes a write of its own. It has to be over before the burst, or
    // it would be counted as one of the burst's writes.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return !scaling->hasPendingChange(); },
                                                   2000));

    double lastChange = 0;
    for (auto zoom : {1.15, 1.25, 1.5, 1.75})
    {
        scaling->setScale (zoom);
        lastChange = juce::Time::getMillisecondCounterHiRes();
        // Each pause of 60 ms is shorter than a 250 ms tick, and the file must stay untouched
        // throughout it.
        EXPECT_TRUE (replacementTimesMs (lastChange, 60).empty());
    }

    const auto times = replacementTimesMs (lastChange, 1500);
    ASSERT_EQ (times.size(), 1u);
    // Measured from the last change, so the earlier changes of the burst must not shorten the
    // wait.
    EXPECT_GE (times[0], 250.0);
    EXPECT_LE (times[0], 1000.0); // as above
    EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 0), 1.75);
}

TEST_F (EditorScalingTest, CornerDragSetsTheZoomFromTheWidth)
{
    auto scaling = makeScaling();
    scaling->initialise();

    // As the resize corner does: the constrainer keeps the aspect ratio and the limits.
    constrainer.setBoundsForComponent (&editor, {0, 0, 1000, 400}, false, false, true, true);
    // The requested height of 400 is replaced to keep the aspect ratio: 1000 × 518 / 960 = 539.6,
    // rounded to 540.
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 540);
    // The zoom comes from the width alone. The rounded height would give 540 / 518 = 1.0425
    // instead of 1.0417.
    EXPECT_NEAR (scaling->getScale(), 1000.0 / 960.0, 1e-12);
    EXPECT_EQ (scaling->getButtonText(), "UI 104%");
    // 104% is not one of the menu's steps, so no item is ticked.
    EXPECT_EQ (tickedCount (*scaling), 0);

    constrainer.setBoundsForComponent (&editor, {0, 0, 1440, 700}, false, false, true, true);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_EQ (editor.getHeight(), 777);
    EXPECT_EQ (scaling->getScale(), 1.5);
    EXPECT_EQ (scaling->getButtonText(), "UI 150%");
    const auto items = tickedItems (*scaling);
    // Item IDs are 1000 plus the percentage, so 150% is 1150.
    EXPECT_EQ (std::count (items.begin(), items.end(), std::pair<int, bool> (1150, true)), 1);
    EXPECT_EQ (tickedCount (*scaling), 1);

    // Beyond the limits the constrainer stops the drag.
    constrainer.setBoundsForComponent (&editor, {0, 0, 4000, 3000}, false, false, true, true);
    EXPECT_EQ (scaling->getButtonText(), "UI 200%");
    constrainer.setBoundsForComponent (&editor, {0, 0, 100, 50}, false, false, true, true);
    EXPECT_EQ (scaling->getButtonText(), "UI 50%");
}

TEST_F (EditorScalingTest, ZoomMenuOffersTheStepsWithinTheRange)
{
    auto config = editorConfig;
    // Steps outside 0.8 to 1.6 stay in the menu but are disabled, as the expected text below shows
    // for 75%, 175% and 200%.
    config.minimumScale = 0.8;
    config.maximumScale = 1.6;
    storeRawScale ("1.15");
    auto scaling = makeScaling (config);
    scaling->initialise();

    juce::PopupMenu menu;
    scaling->addZoomItems (menu);
    juce::StringArray seen;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        seen.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " disabled") + (item.isTicked ? " ticked" : ""));
    }
    EXPECT_EQ (seen.joinIntoString (", "),
               "1075 75% disabled, 1090 90%, 1100 100%, 1115 115% ticked, 1125 125%, 1150 150%, 1175 175% disabled, 1200 200% disabled");

    scaling->applyMenuResult (1200); // outside the range: nothing
    scaling->applyMenuResult (0);    // dismissed: nothing
    scaling->applyMenuResult (1116); // not an item: nothing
    EXPECT_EQ (scaling->getButtonText(), "UI 115%");
    scaling->applyMenuResult (1150);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_EQ (scaling->getButtonText(), "UI 150%");
}

TEST_F (EditorScalingTest, FailedWriteIsRetriedEveryTickAndOnDestruction)
{
    auto scaling = makeScaling();
    scaling->initialise();
    // Blocked only after initialise(), so the first write to fail is the one for the setScale()
    // below.
    blockSettingsFolder();

    scaling->setScale (1.5);
    // Long enough for several 250 ms ticks, and the change must still be pending after all of
    // them.
    vexla::test::runMessageLoopFor (800);
    EXPECT_TRUE (scaling->hasPendingChange());
    EXPECT_TRUE (scaling->isScaleStored()); // a save was attempted

    // Cleared before the next tick: that tick writes it.
    ASSERT_TRUE (file.getParentDirectory().deleteFile());
    // 400 ms is more than one 250 ms tick but less than two, so the very next tick has to succeed.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return file.existsAsFile(); },
                                                   400));
    EXPECT_FALSE (scaling->hasPendingChange());
    EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 0), 1.5);

    // Still failing when closed a moment after a change: the destructor tries once more.
    blockSettingsFolder();
    // blockSettingsFolder() has deleted the file holding 1.5, so the 2.0 read at the end can only
    // come from a new write.
    scaling->setScale (2.0);
    vexla::test::runMessageLoopFor (600);
    EXPECT_TRUE (scaling->hasPendingChange());
    ASSERT_TRUE (file.getParentDirectory().deleteFile());
    scaling.reset();
    EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 0), 2.0);
}

TEST_F (EditorScalingTest, ChangeJustBeforeClosingIsWrittenByTheDestructor)
{
    storeRawScale ("1.0");
    auto scaling = makeScaling();
    scaling->initialise();
    // No message loop runs between this call and reset(), so no timer tick can do the save.
    scaling->setScale (1.25);
    scaling.reset();
    EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 0), 1.25);
}

TEST_F (EditorScalingTest, ResizableLogicalSizeKeepsTheZoomAndStoresTheSize)
{
    auto config = editorConfig;
    config.resizableLogicalSize = true;
    config.minimumLogicalWidth = 600;
    config.minimumLogicalHeight = 400;
    config.maximumLogicalWidth = 1600;
    config.maximumLogicalHeight = 1000;
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("{\"ui\": {\"scale\": 1.5, \"logicalWidth\": 1200, \"logicalHeight\": \"tall\"}}"));

    auto scaling = makeScaling (config);
    // The logical size is read on construction, before initialise() applies it.
    EXPECT_EQ (scaling->getLogicalWidth(), 1200);
    EXPECT_EQ (scaling->getLogicalHeight(), 518); // not a number: the configured height
    scaling->initialise();
    // A ratio of 0 means none is fixed, so width and height can change independently.
    EXPECT_EQ (constrainer.getFixedAspectRatio(), 0.0);
    // 1200 × 1.5 = 1800 and 518 × 1.5 = 777. The maximum width follows the zoom as well: 1600 ×
    // 1.5 = 2400.
    EXPECT_EQ (editor.getWidth(), 1800);
    EXPECT_EQ (editor.getHeight(), 777);
    EXPECT_EQ (constrainer.getMaximumWidth(), 2400);

    // With a resizable logical size the zoom stays at 1.5 and the size is divided by it: 1500 /
    // 1.5 = 1000 and 1200 / 1.5 = 800, both within the configured limits.
    editor.setSize (1500, 1200);
    EXPECT_EQ (scaling->getScale(), 1.5);
    EXPECT_EQ (scaling->getLogicalWidth(), 1000);
    EXPECT_EQ (scaling->getLogicalHeight(), 800);
    scaling.reset();
    EXPECT_EQ (store.getProperty ("ui", "logicalWidth"), juce::var (1000));
    EXPECT_EQ (store.getProperty ("ui", "logicalHeight"), juce::var (800));
}
