#include "trovik/services/ServiceLinkButton.h"

#include "trovik/services/BrowserLauncher.h"

namespace trovik
{
ServiceLinkButton::ServiceLinkButton (const juce::String& text, const juce::URL& url)
    : juce::HyperlinkButton (text, url)
{
}

void ServiceLinkButton::clicked()
{
    // The base class would hand the URL to /bin/sh.
    const auto url = getURL().toString (true);
    if (url.isNotEmpty())
        services::openInBrowser (url);
}
} // namespace trovik
