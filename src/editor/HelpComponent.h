#pragma once

#include "trovik/services/HelpDialog.h"

/** The product's "Help & Privacy" dialog. */
class HelpComponent : public trovik::HelpDialog
{
public:
    HelpComponent();
    ~HelpComponent() override;

    void resized() override;
};
