#pragma once

#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/RoundedShapes.h"
#include "trovik/ui/SmoothViewport.h"

#include <JuceHeader.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

/** The pattern browser: a modal overlay over the whole editor that lets the user pick one pattern
    of the library or of the recent list. The editor fills it with a prepared catalogue and its
    callbacks each time it opens it; the overlay works on its own copies and never touches an
    engine. */
class PresetSelectOverlay : public juce::Component,
                            public juce::KeyListener
{
public:
    static constexpr int rowCount = 6;
    static constexpr int maxSteps = 32;

    /** What a card and the preview panel draw of a pattern. */
    struct PatternPreview
    {
        bool isUserPattern = false;
        /** Per row (kick, snare, drum 1, drum 2, closed hat, open hat) and step, 0 = off. */
        std::array<std::array<std::uint8_t, maxSteps>, rowCount> velocities{};
        int length = 16;
    };

    /** One listed pattern; libraryIndex -2 is the blank "Init / Empty" entry. */
    struct PresetEntry
    {
        int libraryIndex = -1;
        juce::String name, category;
        PatternPreview preview;
    };

    struct PresetCategory
    {
        juce::String name;
        std::vector<PresetEntry> entries;
    };

    class PatternButton;
    class PreviewPanel;
    class CategoryButton;
    class BrowserButtonLookAndFeel;

    /** The pattern card: name, optional category and "USER" badge, and a three-lane preview. */
    class PatternButton : public juce::TextButton
    {
    public:
        PatternButton (int libraryIndex, const juce::String& name, const juce::String& category, const PatternPreview& preview);
        ~PatternButton() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        std::function<void()> onContextMenu;
        std::function<void()> onDoubleClick;
        int libraryIndex;
        juce::String name, category;
        PatternPreview preview;
        bool isSelected = false, isCurrent = false, showCategory = false;
        /** A popup-menu press opened the menu: its release must not click. */
        bool suppressNextClick = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternButton)
    };

    /** The large six-row preview of the selected entry. */
    class PreviewPanel : public juce::Component
    {
    public:
        PreviewPanel() = default;
        ~PreviewPanel() override;

        void paint (juce::Graphics&) override;

        int libraryIndex = -1;
        juce::String name, category;
        PatternPreview preview;
        bool hasSelection = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPanel)
    };

    /** A text button with a drop-down chevron at its right. */
    class CategoryButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Draws the category button: a rounded fill, an optional accent bar, an outline and text that
        keeps the button's "trailingSpace" property free at its right. */
    class BrowserButtonLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        enum ColourIds
        {
            outlineColourId = 0x2002301,
            accentBarColourId = 0x2002302
        };

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

    PresetSelectOverlay();
    ~PresetSelectOverlay() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** Rebuilds the visible entries and their cards from the mode, category and search text. */
    void rebuildPatternButtons();
    /** -1 ("All patterns") or a valid category index; anything else is ignored. */
    void setCategory (int index);
    void showCategoryMenu();
    void showUserPatternMenu (int libraryIndex);
    /** Hides the overlay and reports the selected entry. */
    void chooseSelectedPattern();
    void moveSelection (int delta);
    void refreshSelectionState();
    void scrollSelectedIntoView();
    void applyTheme();
    /** The recent button's colours follow recentMode. */
    void refreshRecentButtonColours();
    /** The category button names the chosen category, or "All patterns". */
    void refreshCategoryButtonText();
    /** The list heading's word and its count of the cards listed. */
    juce::String listHeadingText() const;
    juce::String listCountText() const;

    /** The menu results, as the asynchronous menus deliver them. */
    void handleCategoryMenuResult (int result);
    void handleUserPatternMenuResult (int libraryIndex, int result);

    std::function<void (int)> onPatternChosen;
    std::function<void (int)> onDeleteUserPattern;
    std::function<void (int)> onRenameUserPattern;

    std::vector<PresetCategory> categories;
    std::vector<PresetEntry> recentEntries;
    /** Copies of the entries that have a card, in card order. */
    std::vector<PresetEntry> visibleEntries;
    juce::String headerNote;
    int categoryIndex = -1;
    int currentLibraryIndex = -1;
    int selectedLibraryIndex = -1;
    int selectedIndex = -1;
    bool recentMode = false;
    bool showCategoryOnCards = false;
    juce::OwnedArray<PatternButton> patternButtons;

    // The looks come first so that they outlive the children that use them.
    BrowserButtonLookAndFeel browserButtonLookAndFeel;
    trovik::theme::RoundedShapes<juce::LookAndFeel_V4> menuLookAndFeel;
    trovik::PopupMenuGuard menus;
    CategoryButton categoryButton;
    juce::TextButton recentButton{"Recent"};
    juce::TextButton cancelButton{"Cancel"};
    juce::TextButton loadButton{"Load pattern"};
    juce::TextEditor searchBox;
    trovik::SmoothViewport listViewport;
    juce::Component listContent;
    PreviewPanel previewPanel;
    juce::Label emptyLabel;

private:
    /** Resolves the selection against the visible entries into selectedIndex and selectedLibraryIndex. */
    void resolveSelection();
    void selectCard (int index);
    void enterRecentMode();
    void onSearchTextChanged();
    void layoutCards();
    /** The keys both handlers share; false when a modifier is held or the key is not theirs. */
    bool handleNavigationKey (const juce::KeyPress&, bool fromSearchBox);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelectOverlay)
};
