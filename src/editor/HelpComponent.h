#pragma once

#include "trovik/services/HelpDialog.h"

/** The product's "Help & Privacy" dialog: the maker's help dialog filled with the product's own
    help sections, assistant note, version and guide link. */
class HelpComponent : public trovik::HelpDialog
{
public:
    HelpComponent();
    ~HelpComponent() override;

    void resized() override;

private:
    /** The product's help as the dialog shows it. */
    static trovik::HelpDialogConfig makeConfig();
};
