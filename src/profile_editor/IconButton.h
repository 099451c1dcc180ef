#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** A square button that draws one icon instead of its text: 0 undo, 1 redo, 2 default (a star),
    3 play, 4 record (red; a stop square while on), 5 remove. */
class IconButton : public juce::TextButton
{
public:
    enum Kind
    {
        undo = 0,
        redo = 1,
        makeDefault = 2,
        play = 3,
        record = 4,
        remove = 5
    };

    IconButton() = default;
    ~IconButton() override;

    /** The icon in a 16 x 16 box; filled tells whether it is filled rather than stroked. */
    static juce::Path iconPath (int kind, bool on, bool& filled);

    int iconKind = undo;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace KitEditorWidgets
