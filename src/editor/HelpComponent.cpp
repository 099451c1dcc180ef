#include "editor/HelpComponent.h"

HelpComponent::HelpComponent() = default;

HelpComponent::~HelpComponent() = default;

void HelpComponent::resized()
{
    trovik::HelpDialog::resized();
}
