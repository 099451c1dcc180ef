#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** A hyperlink whose click opens its URL through the product's own browser launcher: only a
    safe https URL opens, and no shell ever sees it. An empty URL makes the click do nothing. */
class ServiceLinkButton : public juce::HyperlinkButton
{
public:
    ServiceLinkButton (const juce::String& text, const juce::URL& url);

    void clicked() override;
};
} // namespace trovik
