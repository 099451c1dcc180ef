#pragma once

#include <JuceHeader.h>

#include <vector>

namespace vexla::test
{
/** A desktop peer with no native window: its component counts as showing, keeps the keyboard
    focus it asks for, records the areas it is asked to repaint and fires display refreshes when
    the test says so. Lets window behaviour (frames, focus, repaints, mouse and key routing) run
    without a display. */
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& component, int styleFlags)
        : juce::ComponentPeer (component, styleFlags), bounds (component.getBounds())
    {
    }

    /** One display refresh: calls every refresh listener of this window. */
    void refreshDisplay()
    {
        vBlankListeners.call ([] (auto& listener)
                              { listener.onVBlank(); });
    }

    std::vector<juce::Rectangle<int>> repaintedAreas;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override
    {
        bounds = newBounds;
        handleMovedOrResized();
    }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> localPos, bool) const override { return bounds.withZeroOrigin().contains (localPos); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override { repaintedAreas.push_back (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** A top-level component that goes "on the desktop" through a HeadlessPeer. */
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Rectangle<int> bounds)
    {
        setBounds (bounds);
        setVisible (true);
        addToDesktop (0);
    }

    ~HeadlessWindow() override { removeFromDesktop(); }

    HeadlessPeer& peer() { return *static_cast<HeadlessPeer*> (getPeer()); }

    /** A left-button press and release at a point of this window. */
    void click (juce::Point<float> position)
    {
        const auto time = juce::Time::getMillisecondCounter();
        const auto left = juce::ModifierKeys::leftButtonModifier;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys (left),
                                 juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, 0.0f, time + 1);
    }

    void pressKey (const juce::KeyPress& key) { peer().handleKeyPress (key); }

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new HeadlessPeer (*this, styleFlags);
    }
};
} // namespace vexla::test
