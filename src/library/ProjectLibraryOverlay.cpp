/*
 * Covers its parent with a panel that lists saved projects beside a form for saving, and turns
 * clicks and keys into calls on the owner's callbacks. The confirming flag splits it into two
 * modes: a request either goes out at once or waits in pendingAction until it is confirmed.
 * Layout, painting and control visibility all read that flag, so a change to it while the panel
 * stays open must be followed by updateControlStates, resized and repaint. Entries, row buttons
 * and dirty marks run in parallel by index, so a new list has to come in through
 * setProjectEntries, which rebuilds the rows.
 */
#include "library/ProjectLibraryOverlay.h"

#include "library/ProjectLibraryLayout.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;
namespace role = trovik::theme::role;

juce::Colour paletteColour (int colourRole)
{
    return theme::roleColour (colourRole);
}

juce::Colour accentColour()
{
    return juce::Colour (theme::getState().accentColour);
}

/** The one button rule of the overlay: a fill, its pressed shade 6 % toward the text colour,
    and the text colour in both states. */
void styleButton (juce::TextButton& button, juce::Colour fill, juce::Colour text)
{
    // The text colour takes on the fill's alpha first, so blending 6 % toward it shifts the shade
    // and leaves the button's opacity as it was.
    const auto textOverFill = paletteColour (role::text).withAlpha (fill.getFloatAlpha());
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::buttonOnColourId, fill.interpolatedWith (textOverFill, 0.06f));
    button.setColour (juce::TextButton::textColourOnId, text);
    button.setColour (juce::TextButton::textColourOffId, text);
}

// True for Shift as well as for Ctrl, Alt and Command, so Shift+Return does not count as a plain
// Return.
bool hasCommandModifiers (const juce::KeyPress& key)
{
    return key.getModifiers().isAnyModifierKeyDown();
}

const juce::String dirtyMarkText = juce::String::charToString ((juce::juce_wchar)0x25CF);
} // namespace

ProjectLibraryOverlay::ProjectLibraryOverlay()
{
    // Without this the overlay could not hold the focus itself, and keyPressed would miss Return
    // and Escape while no child has it.
    setWantsKeyboardFocus (true);

    for (auto* label : {&nameLabel, &descriptionLabel, &statusLabel})
        label->setFont (juce::Font (12.0f, juce::Font::bold));
    confirmMessage.setFont (juce::Font (13.0f, juce::Font::bold));
    confirmMessage.setJustificationType (juce::Justification::centredLeft);
    emptyLabel.setJustificationType (juce::Justification::centred);

    nameField.setIndents (10, 5);
    nameField.onReturnKey = [this]
    { handleSave(); };
    nameField.onEscapeKey = [this]
    { close(); };
    descriptionField.setMultiLine (true, true);
    // Return belongs to the text here, so only the name field saves on Return.
    descriptionField.setReturnKeyStartsNewLine (true);
    descriptionField.setIndents (10, 6);
    descriptionField.onEscapeKey = [this]
    { close(); };

    // The false keeps ownership here: listContent is a member, and a viewport that owned it would
    // delete it a second time.
    listViewport.setViewedComponent (&listContent, false);
    listViewport.setScrollBarsShown (true, false);

    folderLink.setTooltip ("Open the project folder in your file manager");
    folderLink.setFont (juce::Font (11.5f, juce::Font::underlined), false, juce::Justification::centredRight);
    folderLink.onClick = [this]
    {
        if (onOpenProjectsFolder)
            onOpenProjectsFolder();
    };

    using Handler = void (ProjectLibraryOverlay::*)();
    // Every handler has the same signature, so one table wires all the plain buttons; a new button
    // needs a row here and a place in the child list below.
    const std::pair<juce::Button*, Handler> handlers[] = {{&saveButton, &ProjectLibraryOverlay::handleSave},
                                                          {&loadButton, &ProjectLibraryOverlay::handleLoad},
                                                          {&deleteButton, &ProjectLibraryOverlay::handleDelete},
                                                          {&confirmButton, &ProjectLibraryOverlay::confirmPendingAction},
                                                          {&cancelButton, &ProjectLibraryOverlay::cancelConfirmation},
                                                          {&closeButton, &ProjectLibraryOverlay::close}};
    // The init-capture copies the member pointer into the lambda, because C++17 does not let a
    // lambda capture a structured binding by its bare name.
    for (const auto& [button, handler] : handlers)
        button->onClick = [this, handler = handler]
        { (this->*handler)(); };

    // This makes every child visible, the confirmation controls included; updateControlStates at
    // the end of the constructor hides those that do not fit the starting mode.
    for (auto* child : std::initializer_list<juce::Component*>{&nameLabel, &nameField, &descriptionLabel, &descriptionField, &saveButton,
                                                               &listViewport, &folderLink, &emptyLabel, &loadButton, &deleteButton,
                                                               &confirmMessage, &confirmButton, &cancelButton, &statusLabel, &closeButton})
        addAndMakeVisible (child);

    applyThemeColours();
    selectedIndex = -1;
    setVisible (false);
    updateControlStates();
}

ProjectLibraryOverlay::~ProjectLibraryOverlay()
{
    // This only detaches the rows; rowButtons and dirtyMarks own them and delete them.
    listContent.removeAllChildren();
}

void ProjectLibraryOverlay::show (std::vector<ProjectEntry> newEntries, const juce::File& selectedFile)
{
    nameField.clear();
    descriptionField.clear();
    setStatus ({}, false);
    // The confirmation has to be gone before the entries are set, because setProjectEntries
    // updates the controls from this flag.
    confirming = false;
    pendingAction = nullptr;
    // This fills the emptied fields again when selectedFile matches an entry, so the form stays
    // blank only without a selection.
    setProjectEntries (std::move (newEntries), selectedFile);

    coverParent();
    // A component can take the focus only while it is on screen, which needs a visible parent too.
    // This comes after coverParent, which gives the focus to the overlay itself.
    if (isShowing())
        nameField.grabKeyboardFocus();
}

void ProjectLibraryOverlay::coverParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    setVisible (true);
    toFront (true);
    // setBounds calls resized only when the size changes, but entering a confirmation changes the
    // layout at the same size, so it is called here in any case.
    resized();
    repaint();
}

void ProjectLibraryOverlay::setProjectEntries (std::vector<ProjectEntry> newEntries, const juce::File& selectedFile)
{
    entries = std::move (newEntries);
    selectedIndex = -1;
    const auto path = selectedFile.getFullPathName();
    // An empty path means no selection; without this check it would match an entry that has no
    // file. The first match wins.
    if (path.isNotEmpty())
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].file.getFullPathName() == path)
            {
                selectedIndex = (int)i;
                break;
            }

    // The rows come first because their number must match the new entries before anything colours
    // them by index. The selection is already set, so the rebuild paints the right row.
    rebuildProjectButtons();
    fillFieldsFromSelection();
    updateControlStates();
}

void ProjectLibraryOverlay::setCurrentProject (const juce::File& file, bool dirty)
{
    // A missing file becomes an empty path and cannot be dirty. For example, a deleted file passed
    // with dirty true turns into an empty path and false; if nothing was marked before, that
    // equals the stored state and the call returns early.
    const auto path = file.existsAsFile() ? file.getFullPathName() : juce::String();
    dirty = dirty && path.isNotEmpty();
    if (path == currentProjectPath && dirty == currentProjectDirty)
        return;

    currentProjectPath = path;
    currentProjectDirty = dirty;
    updateRowColours();
    updateControlStates();
    resized();
    repaint();
}

void ProjectLibraryOverlay::showConfirmation (const juce::String& message, const juce::String& confirmText,
                                              std::function<void()> action, bool destructive)
{
    // Set before updateControlStates and coverParent, which both read it to show the confirmation
    // controls and lay them out.
    confirming = true;
    confirmMessage.setText (message, juce::dontSendNotification);
    confirmButton.setButtonText (confirmText);
    // Kept as a member so that a theme change can style the button again in the right colour.
    confirmDestructive = destructive;
    styleConfirmButton();
    pendingAction = std::move (action);
    setStatus ({}, false);

    updateControlStates();
    // Bringing the overlay to the front also moves the focus from the disabled text fields to the
    // overlay, where keyPressed handles Return and Escape.
    coverParent();
}

void ProjectLibraryOverlay::setStatus (const juce::String& text, bool isError)
{
    statusLabel.setText (text, juce::dontSendNotification);
    // Remembered because applyThemeColours has to choose between red and green again when the
    // theme changes.
    statusIsError = isError;
    statusLabel.setColour (juce::Label::textColourId, isError ? theme::readableRed() : theme::readableGreen());
}

juce::File ProjectLibraryOverlay::selectedFile() const
{
    return hasSelection() ? entries[(size_t)selectedIndex].file : juce::File();
}

void ProjectLibraryOverlay::close()
{
    confirming = false;
    // Dropping the action also frees what it captured, and no later confirmation can run it.
    pendingAction = nullptr;
    setVisible (false);
}

void ProjectLibraryOverlay::lookAndFeelChanged()
{
    // Colours set on a component are fixed values, so they have to be set again from the new
    // palette.
    applyThemeColours();
}

void ProjectLibraryOverlay::paint (juce::Graphics& g)
{
    // The same computation as in resized, so the painted panel and the child controls agree as
    // long as both run after confirming changes.
    const auto l = ProjectLibraryLayout::compute (getWidth(), getHeight(), confirming);
    const bool dark = theme::getState().palette.isDark;
    // The backdrop lets the editor show through: 0xD9 is 217 of 255, about 85 % opaque, on a dark
    // theme, and 0x6B is 107 of 255, about 42 %, on a light one.
    g.fillAll (dark ? paletteColour (role::mantle).withAlpha ((juce::uint8)0xD9)
                    : paletteColour (role::text).withAlpha ((juce::uint8)0x6B));

    g.setColour (paletteColour (role::base));
    g.fillRoundedRectangle (l.panel.toFloat(), 6.0f);

    g.setColour (paletteColour (role::mantle));
    g.fillRoundedRectangle (l.header.toFloat(), 6.0f);
    // Squares off the header's lower corners: the rectangle starts 6 pixels down, below the
    // rounded top corners, and covers the rounding at the bottom.
    g.fillRect (l.header.withTrimmedTop (6));

    g.setColour (paletteColour (role::text));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText (title, l.title, juce::Justification::centredLeft, true);

    g.setColour (paletteColour (role::subtext1));
    g.setFont (juce::Font (10.5f));
    g.drawText ("PROJECTS", l.listHeading, juce::Justification::centredLeft, true);

    if (!l.divider.isEmpty())
    {
        g.setColour (paletteColour (role::overlay2).withAlpha ((juce::uint8)0x47));
        g.fillRect (l.divider);
    }

    g.setColour (paletteColour (role::overlay2));
    // A 2 pixel stroke lies half on each side of its path, so an inset of 1 puts its outer edge on
    // the panel's edge, and the radius drops from 6 to 5 to match. The lower bound of 0 keeps a
    // tiny panel from giving a negative size.
    g.drawRoundedRectangle (juce::Rectangle<float> ((float)l.panel.getX() + 1.0f, (float)l.panel.getY() + 1.0f,
                                                    (float)std::max (l.panel.getWidth() - 2, 0), (float)std::max (l.panel.getHeight() - 2, 0)),
                            5.0f, 2.0f);
}

bool ProjectLibraryOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so shortcuts with a modifier still reach the parent
    // components.
    if (hasCommandModifiers (key))
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Outside a confirmation Return has no meaning here and is left to others; saving by
        // Return is wired to the name field alone.
        if (!confirming)
            return false;
        confirmPendingAction();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape steps back one level at a time: the first press drops the question, the next one
        // closes the overlay.
        if (confirming)
            cancelConfirmation();
        else
            close();
        return true;
    }
    return false;
}

void ProjectLibraryOverlay::resized()
{
    const auto l = ProjectLibraryLayout::compute (getWidth(), getHeight(), confirming);
    closeButton.setBounds (l.closeButton);
    deleteButton.setBounds (l.deleteButton);
    loadButton.setBounds (l.loadButton);
    saveButton.setBounds (l.saveButton);
    statusLabel.setBounds (l.status);
    nameLabel.setBounds (l.nameLabel);
    nameField.setBounds (l.nameField);
    descriptionLabel.setBounds (l.descriptionLabel);
    descriptionField.setBounds (l.descriptionField);
    folderLink.setBounds (l.folderLink);
    listViewport.setBounds (l.list);
    emptyLabel.setBounds (l.list);
    confirmMessage.setBounds (l.confirmMessage);
    cancelButton.setBounds (l.cancelButton);
    confirmButton.setBounds (l.confirmButton);
    // Has to follow the viewport's new bounds, because the rows take their width from it.
    layoutRows();
}

void ProjectLibraryOverlay::layoutRows()
{
    const int width = listViewport.getWidth();
    const auto content = ProjectLibraryLayout::content (width, listViewport.getHeight(), rowButtons.size());
    for (int i = 0; i < rowButtons.size(); ++i)
    {
        rowButtons[i]->setBounds (ProjectLibraryLayout::rowButton (width, i));
        dirtyMarks[i]->setBounds (ProjectLibraryLayout::dirtyMark (width, i));
    }
    // The content size sets how far the viewport can scroll, so it has to follow the number of
    // rows.
    listContent.setSize (content.getWidth(), content.getHeight());
}

void ProjectLibraryOverlay::rebuildProjectButtons()
{
    rowButtons.clear();
    dirtyMarks.clear();
    listContent.removeAllChildren();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto* button = rowButtons.add (std::make_unique<juce::TextButton> (entries[i].name));
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The captured index stays right because the rows are rebuilt whenever the entries are
        // replaced.
        button->onClick = [this, index = (int)i]
        { selectRow (index); };
        listContent.addAndMakeVisible (button);

        auto* mark = dirtyMarks.add (std::make_unique<juce::Label> (juce::String(), dirtyMarkText));
        mark->setFont (juce::Font (14.0f, juce::Font::bold));
        mark->setJustificationType (juce::Justification::centred);
        mark->setBorderSize ({});
        // The mark lies over the row, so a click on it has to fall through to the button below.
        mark->setInterceptsMouseClicks (false, false);
        mark->setColour (juce::Label::textColourId, theme::readablePeach());
        listContent.addAndMakeVisible (mark);
    }

    // Also hides the marks that do not apply, since adding them made each one visible.
    updateRowColours();
    layoutRows();
}

void ProjectLibraryOverlay::selectRow (int index)
{
    selectedIndex = index;
    // The question was about the earlier selection, so choosing a row drops it instead of letting
    // it run later.
    confirming = false;
    pendingAction = nullptr;
    updateControlStates();
    resized();
    repaint();
    // Text typed into the form and not saved is replaced by the chosen entry's name and
    // description.
    fillFieldsFromSelection();
    updateRowColours();
    updateControlStates();
}

bool ProjectLibraryOverlay::hasSelection() const
{
    // With three entries the indices 0 to 2 count as a selection; -1 and anything from 3 up do
    // not, which guards each lookup by selectedIndex.
    return selectedIndex >= 0 && selectedIndex < (int)entries.size();
}

void ProjectLibraryOverlay::fillFieldsFromSelection()
{
    // The false suppresses the change notification, as this is not an edit by the user.
    nameField.setText (hasSelection() ? entries[(size_t)selectedIndex].name : juce::String(), false);
    descriptionField.setText (hasSelection() ? entries[(size_t)selectedIndex].description : juce::String(), false);
}

void ProjectLibraryOverlay::updateControlStates()
{
    const bool listed = !entries.empty();
    // The list and the empty label share the same bounds, so exactly one of them is shown.
    listViewport.setVisible (listed);
    emptyLabel.setVisible (!listed);

    saveButton.setVisible (!confirming);
    saveButton.setEnabled (!confirming);
    nameField.setEnabled (!confirming);
    descriptionField.setEnabled (!confirming);

    for (auto* button : {&loadButton, &deleteButton})
    {
        button->setVisible (!confirming);
        button->setEnabled (hasSelection());
    }

    confirmMessage.setVisible (confirming);
    confirmButton.setVisible (confirming);
    cancelButton.setVisible (confirming);
}

// Needs an entry and a mark for every row button, as all three are read by the same index.
void ProjectLibraryOverlay::updateRowColours()
{
    const auto text = paletteColour (role::text);
    for (int j = 0; j < rowButtons.size(); ++j)
    {
        auto& button = *rowButtons[j];
        const bool selected = j == selectedIndex;
        const bool current = currentProjectPath.isNotEmpty() && entries[(size_t)j].file.getFullPathName() == currentProjectPath;

        if (current)
        {
            // The open project's row is tinted with the accent colour: 0x4C is 76 of 255, about 30
            // %, when selected and 0x33, 20 %, when not. Pressed it rises to 0x5C, about 36 %.
            button.setColour (juce::TextButton::buttonColourId, accentColour().withAlpha ((juce::uint8) (selected ? 0x4C : 0x33)));
            button.setColour (juce::TextButton::buttonOnColourId, accentColour().withAlpha ((juce::uint8)0x5C));
            button.setColour (juce::TextButton::textColourOnId, text);
            button.setColour (juce::TextButton::textColourOffId, text);
        }
        else
        {
            const auto fill = paletteColour (selected ? role::surface1 : role::surface0);
            const auto rowText = selected ? theme::readableTextOnSurface1() : text;
            button.setColour (juce::TextButton::buttonColourId, fill);
            button.setColour (juce::TextButton::buttonOnColourId, fill);
            button.setColour (juce::TextButton::textColourOnId, rowText);
            button.setColour (juce::TextButton::textColourOffId, rowText);
        }

        auto& mark = *dirtyMarks[j];
        mark.setVisible (currentProjectDirty && current);
        // Keeps the mark above its button; the false leaves the keyboard focus where it is.
        mark.toFront (false);
    }
}

void ProjectLibraryOverlay::applyThemeColours()
{
    nameLabel.setColour (juce::Label::textColourId, paletteColour (role::subtext1));
    descriptionLabel.setColour (juce::Label::textColourId, paletteColour (role::subtext1));
    theme::styleTextEditor (nameField);
    theme::styleTextEditor (descriptionField);

    const auto surface0 = paletteColour (role::surface0);
    styleButton (saveButton, surface0, theme::readableAccent());
    styleButton (loadButton, surface0, theme::readableAccent());
    styleButton (deleteButton, surface0, theme::readableRed());
    styleButton (cancelButton, surface0, paletteColour (role::text));
    styleButton (closeButton, surface0, paletteColour (role::text));
    styleConfirmButton();

    folderLink.setColour (juce::HyperlinkButton::textColourId, theme::readableOnBackground (accentColour()));
    emptyLabel.setColour (juce::Label::textColourId, paletteColour (role::subtext1).withAlpha ((juce::uint8)0xB8));
    confirmMessage.setColour (juce::Label::textColourId, paletteColour (role::text));
    statusLabel.setColour (juce::Label::textColourId, statusIsError ? theme::readableRed() : theme::readableGreen());
    for (auto* mark : dirtyMarks)
        mark->setColour (juce::Label::textColourId, theme::readablePeach());

    updateRowColours();
    repaint();
}

void ProjectLibraryOverlay::styleConfirmButton()
{
    styleButton (confirmButton, paletteColour (role::surface0), confirmDestructive ? theme::readableRed() : theme::readableAccent());
}

void ProjectLibraryOverlay::handleSave()
{
    // Return in the name field arrives here too, not only the button, so the mode is checked
    // again.
    if (confirming)
        return;

    // Spaces alone count as an empty name, and " Demo " is handed on as "Demo".
    const auto name = nameField.getText().trim();
    if (name.isEmpty())
    {
        setStatus ("Name cannot be empty.", true);
        return;
    }
    if (onSaveProject)
        onSaveProject (name, descriptionField.getText().trim());
}

// The pointer leads into entries and holds only until the list is next replaced.
const ProjectEntry* ProjectLibraryOverlay::entryToActOn()
{
    if (confirming)
        return nullptr;
    if (!hasSelection())
    {
        setStatus ("Choose a project first.", true);
        return nullptr;
    }
    return &entries[(size_t)selectedIndex];
}

void ProjectLibraryOverlay::handleLoad()
{
    // The entry is looked up before the callback is tested, so the hint to choose a project
    // appears even when no callback is set.
    if (const auto* entry = entryToActOn(); entry != nullptr && onLoadProject)
        onLoadProject (entry->file);
}

void ProjectLibraryOverlay::handleDelete()
{
    const auto* chosen = entryToActOn();
    if (chosen == nullptr)
        return;

    // A copy, so the question and its action do not depend on the list. The action keeps the file
    // and not the row index, so new entries arriving meanwhile cannot change what is deleted.
    const auto entry = *chosen;
    showConfirmation (
        "Delete \"" + entry.name + "\" from the local project library?", "Delete",
        [this, file = entry.file]
        {
            if (onDeleteProject)
                onDeleteProject (file);
        },
        true);
}

void ProjectLibraryOverlay::confirmPendingAction()
{
    // The action is moved out and the mode is reset before it runs, so it may open another
    // confirmation or close the overlay without this method undoing that afterwards. A moved-from
    // std::function has no specified content, hence the explicit nullptr.
    auto action = std::move (pendingAction);
    pendingAction = nullptr;
    confirming = false;
    updateControlStates();
    resized();
    repaint();
    if (action)
        action();
}

// Leaves the selection, the form and the overlay as they are, unlike close.
void ProjectLibraryOverlay::cancelConfirmation()
{
    confirming = false;
    pendingAction = nullptr;
    updateControlStates();
    resized();
    repaint();
}
