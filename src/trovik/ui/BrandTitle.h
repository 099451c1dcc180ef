#pragma once

#include "trovik/ui/ThemeListener.h"

#include <JuceHeader.h>

namespace trovik
{
/** The header's two-part title: the maker word in small gradient-filled capitals, a "//" in the
    accent colour and the product word in bold, all on one baseline. Takes no clicks. */
class BrandTitle : public juce::Component,
                   public theme::Listener
{
public:
    struct Fonts
    {
        juce::Font makerFont;
        juce::Font separatorFont;
        juce::Font productFont;
    };

    explicit BrandTitle (juce::String productWord);
    ~BrandTitle() override;

    /** The three fonts for a title of the given height. */
    static Fonts prepareFonts (float height);

    /** The width the title needs at the given height. */
    int getPreferredWidth (float height) const;

    void paint (juce::Graphics&) override;
    void themeChanged() override;

private:
    const juce::String productName;
    const int backgroundRole;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandTitle)
};
} // namespace trovik
