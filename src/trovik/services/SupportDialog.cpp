#include "trovik/services/SupportDialog.h"

namespace trovik
{
SupportDialog::SupportDialog (Config configToUse)
    : config (std::move (configToUse))
{
}

SupportDialog::~SupportDialog() = default;

void SupportDialog::open (const juce::String&) {}

void SupportDialog::paint (juce::Graphics&) {}

void SupportDialog::resized() {}
} // namespace trovik
