/*
 * Keeps an editor's pixel size, its resize limits and the stored zoom in step. initialise has to
 * run first, because setScale, editorResized and savePendingChange return early until it has. The
 * start-up zoom, menu picks and corner drags all end in setScale, which sanitises the factor,
 * resizes the editor and marks the state dirty. The timer writes that state once changes have
 * paused, and the destructor writes whatever is still pending.
 */
#include "trovik/ui/EditorScaling.h"

#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ZoomFit.h"

#include <cmath>

namespace trovik
{
namespace
{
const juce::Identifier uiSection{"ui"};
const juce::Identifier scaleKey{"scale"};
const juce::Identifier logicalWidthKey{"logicalWidth"};
const juce::Identifier logicalHeightKey{"logicalHeight"};

constexpr int saveDelayMs = 250;

int roundToNearest (double x)
{
    return (int)std::lround (x);
}

// A stored logical size: a number in range, else the configured size.
int readLogicalSize (const SettingsStore& settings, const juce::Identifier& key, int configured, int minimum, int maximum)
{
    // A stored string or bool is not taken as a number and gives the configured size. A number out
    // of range is clamped: with limits of 400 and 1600, a stored 2000.4 gives 1600.
    const auto stored = settings.getProperty (uiSection, key);
    if (!(stored.isInt() || stored.isInt64() || stored.isDouble()) || !std::isfinite ((double)stored))
        return configured;
    return (int)ZoomFit::clampToRange (std::round ((double)stored), minimum, maximum);
}

juce::String percentText (double factor)
{
    return juce::String (roundToNearest (factor * 100.0)) + "%";
}
} // namespace

EditorScaling::EditorScaling (juce::Component& editorToScale, juce::ComponentBoundsConstrainer& editorConstrainer,
                              const juce::String& settingsFolder, EditorScalingConfig configToUse)
    : editor (editorToScale),
      constrainer (editorConstrainer),
      settings (settingsFolder),
      config (configToUse),
      logicalWidth (config.logicalWidth),
      logicalHeight (config.logicalHeight)
{
    scale = settings.getDoubleProperty (uiSection, scaleKey, config.defaultScale);
    // The value read above cannot tell a stored default from a missing entry, so presence is
    // tested separately; initialise uses it to choose between restoring and fitting.
    scaleStored = !settings.getProperty (uiSection, scaleKey).isVoid();

    if (config.resizableLogicalSize)
    {
        logicalWidth = readLogicalSize (settings, logicalWidthKey, config.logicalWidth,
                                        config.minimumLogicalWidth, config.maximumLogicalWidth);
        logicalHeight = readLogicalSize (settings, logicalHeightKey, config.logicalHeight,
                                         config.minimumLogicalHeight, config.maximumLogicalHeight);
    }

    setName ("UI scaling");
    setTooltip ("Choose UI size. Drag the bottom-right corner to resize.");
    onClick = [this]
    { showMenu(); };
}

EditorScaling::~EditorScaling()
{
    // The last change may be younger than the save delay, so it is written here, after the timer
    // and the menu can no longer cause another.
    stopTimer();
    menus.dismiss();
    savePendingChange();
}

void EditorScaling::initialise()
{
    // Set before the setScale calls below, which would otherwise do nothing.
    initialised = true;

    const auto aspectRatio = config.logicalHeight > 0 ? (double)config.logicalWidth / config.logicalHeight : 0.0;
    // A ratio of 0 tells JUCE to enforce none, so a resizable content size can change shape
    // freely. A fixed 800 x 600 editor gives about 1.333.
    constrainer.setFixedAspectRatio (config.resizableLogicalSize ? 0.0 : juce::jmax (0.0, aspectRatio));

    if (scaleStored)
    {
        // dirty stays set: the restored zoom is written back on the first tick.
        setScale (scale);
    }
    else
    {
        const auto room = getAvailableDisplaySize();
        setScale (ZoomFit::firstScale (config, room.x, room.y, logicalWidth, logicalHeight));
        // setScale has just marked the state dirty. Clearing it keeps a zoom fitted to this
        // display out of the settings, so that the next start fits again unless something changes
        // the zoom first.
        dirty = false;
    }

    startTimer (saveDelayMs);
}

void EditorScaling::setScale (double requestedScale)
{
    if (!initialised)
        return;

    // setBounds calls the editor's resized() before it returns, and that leads back to
    // editorResized; the flag makes that call return instead of starting another setScale.
    const juce::ScopedValueSetter<bool> applying (updating, true);

    // Above the maximum means a damaged value, not a wish for the largest zoom.
    auto sanitised = requestedScale;
    // With a range of 0.5 to 2.0 and a default of 1.0, a request for 3.0 gives 1.0, while 0.2
    // passes this test and is raised to 0.5 below.
    if (!std::isfinite (sanitised) || sanitised <= 0.0 || sanitised > config.maximumScale)
        sanitised = config.defaultScale;
    scale = ZoomFit::clampToRange (sanitised, config.minimumScale, config.maximumScale);

    applyConstrainerLimits();
    // Only whole pixels are possible: a logical width of 801 at 0.75 is 600.75 and becomes 601, so
    // a fixed-size editor ends up at 601 / 801, about 0.7503.
    editor.setBounds (editor.getX(), editor.getY(),
                      juce::jmax (1, roundToNearest (logicalWidth * scale)),
                      juce::jmax (1, roundToNearest (logicalHeight * scale)));

    // The pixel width decides: the stored zoom is exactly what the window shows.
    if (!config.resizableLogicalSize && config.logicalWidth > 0)
        scale = editor.getWidth() / (double)config.logicalWidth;

    setButtonText ("UI " + percentText (scale));

    // Set even when the factor is unchanged, because the logical size may have changed. Each call
    // restarts the delay, so a continuous drag is written after it pauses.
    dirty = true;
    lastChangeMs = juce::Time::getMillisecondCounter();
}

void EditorScaling::applyConstrainerLimits()
{
    if (config.resizableLogicalSize)
    {
        // These limits are content sizes times the current zoom, so they must be redone at each
        // zoom change: a minimum width of 400 is 600 pixels at zoom 1.5.
        const auto minimumWidth = juce::jmax (1, roundToNearest (config.minimumLogicalWidth * scale));
        const auto minimumHeight = juce::jmax (1, roundToNearest (config.minimumLogicalHeight * scale));
        constrainer.setSizeLimits (minimumWidth, minimumHeight,
                                   juce::jmax (minimumWidth, roundToNearest (config.maximumLogicalWidth * scale)),
                                   juce::jmax (minimumHeight, roundToNearest (config.maximumLogicalHeight * scale)));
        return;
    }

    // With a fixed content size the limits come from the zoom range alone: a width of 800 and
    // zooms of 0.5 to 2.0 allow 400 to 1600 pixels. The jmax calls keep each maximum from falling
    // below its minimum.
    const auto minimumWidth = juce::jmax (1, roundToNearest (config.minimumScale * config.logicalWidth));
    const auto minimumHeight = juce::jmax (1, roundToNearest (config.minimumScale * config.logicalHeight));
    constrainer.setSizeLimits (minimumWidth, minimumHeight,
                               juce::jmax (minimumWidth, roundToNearest (config.maximumScale * config.logicalWidth)),
                               juce::jmax (minimumHeight, roundToNearest (config.maximumScale * config.logicalHeight)));
}

juce::Point<int> EditorScaling::getAvailableDisplaySize() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;

    std::optional<juce::Rectangle<int>> windowBounds;
    if (editor.isOnDesktop() || editor.isShowing())
        windowBounds = editor.getScreenBounds();

    // The mouse position is read only while the editor has no place on screen to go by.
    const auto mouse = windowBounds.has_value() ? juce::Point<int>() : juce::Desktop::getMousePosition();
    if (const auto* display = ZoomFit::chooseDisplay (displays, windowBounds, mouse))
        return ZoomFit::availableSize (*display);
    return {};
}

void EditorScaling::editorResized()
{
    if (!initialised || updating)
        return;

    if (!config.resizableLogicalSize)
    {
        // The cap matters because setScale treats anything above the maximum as damaged. With a
        // maximum of 2.0, a drag to 1610 pixels on a width of 800 gives 2.0125, which would
        // otherwise jump back to the default zoom.
        if (config.logicalWidth > 0)
            setScale (juce::jmin (editor.getWidth() / (double)config.logicalWidth, config.maximumScale));
        return;
    }

    if (scale > 0.0)
    {
        // The zoom stays and the content size follows the window: 900 pixels at zoom 1.5 make a
        // logical width of 600.
        logicalWidth = (int)ZoomFit::clampToRange (std::round (editor.getWidth() / scale),
                                                   config.minimumLogicalWidth, config.maximumLogicalWidth);
        logicalHeight = (int)ZoomFit::clampToRange (std::round (editor.getHeight() / scale),
                                                    config.minimumLogicalHeight, config.maximumLogicalHeight);
    }
    // The same zoom is applied again to snap the window to the clamped logical size and to mark
    // that size for saving.
    setScale (scale);
}

void EditorScaling::addZoomItems (juce::PopupMenu& menu) const
{
    // Ticked within half a logical pixel of width, so a dragged size ticks no step.
    const auto tolerance = (logicalWidth > 0 ? 0.5 / logicalWidth : 0.0) + 1e-9;
    for (const auto& step : ZoomFit::steps)
    {
        // Steps outside the configured range stay in the menu, greyed out.
        const auto enabled = step.factor >= config.minimumScale && step.factor <= config.maximumScale;
        // The tolerance covers the pixel rounding in setScale: 75% on a width of 801 is kept as
        // about 0.7503, which is 0.0003 off and within 0.5 / 801, about 0.0006.
        menu.addItem (step.itemId, percentText (step.factor), enabled, std::abs (scale - step.factor) <= tolerance);
    }
}

void EditorScaling::applyMenuResult (int itemId)
{
    // The range is tested again because ids also arrive from other menus, such as DisplayMenu's.
    // An id that matches no step changes nothing.
    for (const auto& step : ZoomFit::steps)
        if (step.itemId == itemId && step.factor >= config.minimumScale && step.factor <= config.maximumScale)
            setScale (step.factor);
}

void EditorScaling::showMenu()
{
    juce::PopupMenu menu;
    addZoomItems (menu);

    auto& lookAndFeel = getLookAndFeel();
    for (auto colourId : {juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId,
                          juce::PopupMenu::headerTextColourId, juce::PopupMenu::highlightedBackgroundColourId,
                          juce::PopupMenu::highlightedTextColourId})
        menuLookAndFeel.setColour (colourId, lookAndFeel.findColour (colourId));
    menuLookAndFeel.menuFont = lookAndFeel.getPopupMenuFont();

    // The popup is still open after showMenu returns, so its look and feel is a member and not a
    // local.
    menu.setLookAndFeel (&menuLookAndFeel);

    const auto options = PopupMenuPlacement::adjustOptions (juce::PopupMenu::Options()
                                                                .withTargetComponent (this)
                                                                .withMaximumNumColumns (1)
                                                                .withStandardItemHeight (24));
    menus.show (std::move (menu), options, [button = juce::Component::SafePointer<EditorScaling> (this)] (int result)
                {
                    if (button != nullptr)
                        button->applyMenuResult (result); });
}

void EditorScaling::savePendingChange()
{
    if (!dirty || !initialised)
        return;

    auto written = settings.setProperty (uiSection, scaleKey, scale);
    if (config.resizableLogicalSize)
    {
        // setProperty stands before the && so that both sizes are still attempted after an earlier
        // write has failed.
        written = settings.setProperty (uiSection, logicalWidthKey, logicalWidth) && written;
        written = settings.setProperty (uiSection, logicalHeightKey, logicalHeight) && written;
    }

    // After a failed write dirty stays set, and the next timer tick tries again.
    if (written)
        dirty = false;
    scaleStored = true;
}

void EditorScaling::timerCallback()
{
    // A signed difference, so the counter's wrap after 49 days does not stall the write.
    const auto sinceLastChange = (juce::int32) (juce::Time::getMillisecondCounter() - lastChangeMs);
    // With lastChangeMs at 4294967290 and the counter wrapped round to 244, the difference is 250
    // and the write goes ahead.
    if (sinceLastChange >= saveDelayMs)
        savePendingChange();
}
} // namespace trovik
