/*
 * Computes the project library's rectangles from plain sizes. compute() centres a panel of limited
 * size and places the rest relative to it; confirming trades Save, Load and Delete for a question
 * below a shorter description field. The row helpers use the list content's coordinates instead
 * and share one width rule, which keeps buttons, marks and content aligned.
 */
#include "library/ProjectLibraryLayout.h"

namespace
{
constexpr int maximumPanelWidth = 700;
constexpr int maximumPanelHeight = 520;
constexpr int margin = 80;
constexpr int rightPaneOffset = 262;
constexpr int headerButtonY = 16;
constexpr int headerButtonHeight = 23;
constexpr int confirmBand = 106;

// At least 19, so a row is still one pixel wide after the scroll bar's 18 are taken off.
int viewportRoom (int viewportWidth)
{
    return std::max (viewportWidth, ProjectLibraryLayout::scrollBarRoom + 1);
}
} // namespace

ProjectLibraryLayout ProjectLibraryLayout::compute (int width, int height, bool confirming)
{
    ProjectLibraryLayout l;
    // The panel is 320 to 700 wide. An overlay 300 wide still gets 320, so x0 becomes -10 and the
    // panel overhangs both sides.
    const int pw = std::min (std::max (width, 400) - margin, maximumPanelWidth);
    const int ph = std::min (std::max (height, 380) - margin, maximumPanelHeight);
    const int x0 = (width - pw) / 2;
    const int y0 = (height - ph) / 2;
    const int right = x0 + pw;
    const int xr = x0 + rightPaneOffset;
    const int m = pw - 284;

    l.panel = {x0, y0, pw, ph};
    l.header = {x0, y0, pw, headerHeight};
    l.title = {x0 + 25, y0, pw - 50, headerHeight};
    l.listHeading = {x0 + 22, y0 + 73, 220, 16};
    if (ph - 100 > 0)
        l.divider = {x0 + 252, y0 + 78, 1, ph - 100};

    l.closeButton = {right - 89, y0 + headerButtonY, 64, headerButtonHeight};
    l.status = {xr, y0 + ph - 40, m, 22};
    l.nameLabel = {xr, y0 + 77, m, 18};
    l.nameField = {xr, y0 + 99, m, 32};
    l.descriptionLabel = {xr, y0 + 141, m, 18};
    // Confirming takes 88 pixels off the field. At the minimum panel height of 300 that leaves it
    // one pixel high.
    l.descriptionField = {xr, y0 + 163, m, confirming ? ph - 299 : ph - 211};
    l.folderLink = {x0 + 116, y0 + 73, 126, 24};
    l.list = {x0 + 22, y0 + 97, 220, ph - 115};

    if (!confirming)
    {
        // The narrowest panel, 320, leaves 54 for Save, which then starts level with the title.
        const int sw = std::min (pw - 266, 60);
        l.deleteButton = {right - 165, y0 + headerButtonY, 68, headerButtonHeight};
        l.loadButton = {right - 233, y0 + headerButtonY, 60, headerButtonHeight};
        l.saveButton = {right - 241 - sw, y0 + headerButtonY, sw, headerButtonHeight};
        return l;
    }

    // The question and its buttons share the band below the shortened description field.
    int top = l.descriptionField.getBottom() + 12;
    // Counts down the band: 106 less the message's 30 and the gap's 10 leaves 66, so the buttons
    // get 30.
    int rest = confirmBand;
    const int messageHeight = std::min (rest, 30);
    l.confirmMessage = {xr, top, m, messageHeight};
    top += messageHeight;
    rest -= messageHeight;
    const int gap = std::min (rest, 10);
    top += gap;
    rest -= gap;
    const int buttonHeight = std::min (std::max (rest, 2), 32) - 2;
    // A panel of 700 gives two buttons of 203 with 10 between; an odd spare pixel goes to the
    // confirm button.
    const int cw = std::min (m, (pw - 294) / 2);
    const int g = std::min (m - cw, 10);
    l.cancelButton = {xr, top + 1, cw, buttonHeight};
    l.confirmButton = {xr + cw + g, top + 1, m - cw - g, buttonHeight};
    return l;
}

juce::Rectangle<int> ProjectLibraryLayout::rowButton (int viewportWidth, int row)
{
    return {0, rowPitch * row, viewportRoom (viewportWidth) - scrollBarRoom, rowHeight};
}

juce::Rectangle<int> ProjectLibraryLayout::dirtyMark (int viewportWidth, int row)
{
    // Ends two pixels inside the row button's right edge: a viewport of 220 has buttons 202 wide
    // and the mark from 184 to 200.
    return {viewportRoom (viewportWidth) - 36, rowPitch * row + 2, 16, 16};
}

juce::Rectangle<int> ProjectLibraryLayout::content (int viewportWidth, int viewportHeight, int rows)
{
    // Never shorter than the viewport, so a short list still fills it.
    return {0, 0, viewportRoom (viewportWidth) - scrollBarRoom, std::max (rowPitch * rows, viewportHeight)};
}
