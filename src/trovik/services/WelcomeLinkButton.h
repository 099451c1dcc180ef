#pragma once

#include "trovik/services/ServiceLinkButton.h"

namespace trovik
{
/** The welcome card's "Terms & Privacy" link: bold text without underline, brighter on hover. */
class WelcomeLinkButton : public ServiceLinkButton
{
public:
    using ServiceLinkButton::ServiceLinkButton;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace trovik
