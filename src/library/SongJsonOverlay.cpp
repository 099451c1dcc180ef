/*
 * Draws a panel with a JSON text field and turns the text into a project, a chain or a pattern.
 * applyJson parses the text once to see which keys the root has, lets the matching parser build
 * the value and hands it to one of three callbacks; finishApply then hides the panel or shows the
 * refusal. The error label's text is the only error state, and refreshOutline derives the field's
 * outline from it, so it must run after the label changes. paint and resized place the same panel
 * from separate constants, which have to be changed together.
 */
#include "library/SongJsonOverlay.h"

#include "engine/RowPattern.h"
#include "engine/SongJson.h"
#include "library/ClipboardJsonRecognition.h"
#include "trovik/core/JsonText.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;
namespace role = trovik::theme::role;

const char* const clipboardIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="{stroke}" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M9 4h6"/>)"
    R"(<path d="M10 2h4a2 2 0 0 1 2 2v2H8V4a2 2 0 0 1 2-2Z"/>)"
    R"(<path d="M8 5H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2h-2"/>)"
    R"(<path d="M8 12h8"/>)"
    R"(<path d="M8 16h5"/>)"
    R"(</svg>)";

void styleButton (juce::TextButton& button, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, theme::roleColour (role::surface0));
    button.setColour (juce::TextButton::buttonOnColourId, theme::roleColour (role::surface1));
    button.setColour (juce::TextButton::textColourOnId, text);
    button.setColour (juce::TextButton::textColourOffId, text);
}

std::unique_ptr<juce::Drawable> makeClipboardIcon (juce::Colour stroke)
{
    // toDisplayString (false) leaves out the alpha, so opaque red becomes "#FF0000", the six-digit
    // form SVG expects.
    const auto svgText = juce::String (clipboardIconSvg).replace ("{stroke}", "#" + stroke.toDisplayString (false).toUpperCase());
    if (auto svg = juce::XmlDocument::parse (svgText))
        return juce::Drawable::createFromSVG (*svg);
    return {};
}
} // namespace

SongJsonOverlay::SongJsonOverlay()
{
    jsonEditor.setMultiLine (true, true);
    jsonEditor.setReturnKeyStartsNewLine (true);
    jsonEditor.setScrollbarsShown (true);
    jsonEditor.setCaretVisible (true);
    jsonEditor.setReadOnly (false);
    jsonEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), "Regular", 14.0f));
    jsonEditor.onEscapeKey = [this]
    { setVisible (false); };

    applyButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    applyButton.onClick = [this]
    { applyJson(); };
    closeButton.onClick = [this]
    { setVisible (false); };

    pasteButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    pasteButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    pasteButton.setEdgeIndent (2);
    pasteButton.setTooltip ("Paste recognized Vexla JSON from clipboard");
    pasteButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    pasteButton.onClick = [this]
    { pasteFromClipboard(); };
    // Button state changes include the mouse entering and leaving, so the hint needs no mouse
    // listener of its own.
    pasteButton.onStateChange = [this]
    { updatePasteHint(); };

    pasteHint.setText ("Paste from clipboard", juce::dontSendNotification);
    pasteHint.setJustificationType (juce::Justification::centred);
    pasteHint.setFont (juce::Font (12.0f, juce::Font::plain));
    pasteHint.setVisible (false);

    errorLabel.setFont (juce::Font (14.0f, juce::Font::bold));

    for (auto* child : std::initializer_list<juce::Component*>{&jsonEditor, &applyButton, &closeButton, &errorLabel, &pasteButton})
        addAndMakeVisible (child);
    // Added without being shown: updatePasteHint alone makes it visible.
    addChildComponent (pasteHint);

    applyTheme();
}

SongJsonOverlay::~SongJsonOverlay() = default;

void SongJsonOverlay::applyJson()
{
    const auto text = jsonEditor.getText();
    juce::var root;
    if (trovik::json::parse (text, root).failed())
    {
        showError ("Invalid JSON syntax.");
        return;
    }

    auto* object = root.getDynamicObject();
    // A number, string or array at the root ends here, before the key checks below use the object.
    if (object == nullptr || root.isArray())
    {
        showError ("Root JSON must be an object.");
        return;
    }

    juce::String error;
    // The order of the key tests decides the kind: a root with both "sections" and "sequence" is
    // read as a project, and one with neither, even an empty object, goes to applyPattern.
    if (object->hasProperty ("sections"))
    {
        SongMode::SectionedProject project;
        if (!SongMode::parseSongJson (project, text, error))
        {
            showError ("Project Error: " + error);
            return;
        }
        // A callback that is not set counts as success, so the view closes; the chain and pattern
        // paths do the same.
        finishApply (onProjectApplied ? onProjectApplied (project) : juce::Result::ok());
        return;
    }

    // A missing "section" gives an empty name, which is passed on as it is.
    const auto name = object->getProperty ("section").toString().trim();
    if (object->hasProperty ("sequence"))
    {
        SongMode::SongChain chain;
        if (!SongMode::parseSequenceJson (chain, text, error))
        {
            showError ("Sequence Error: " + error);
            return;
        }
        finishApply (onChainApplied ? onChainApplied (chain, name) : juce::Result::ok());
        return;
    }

    applyPattern (root, name);
}

void SongJsonOverlay::applyPattern (const juce::var& object, const juce::String& name)
{
    // The block also spans the callback inside finishApply, so an exception thrown there ends in
    // the same schema message as one from the conversion.
    try
    {
        // Checked before the conversion so that a bad chance value gets its own message.
        const auto chanceError = Vexla::validateProbabilities (object);
        if (chanceError.isNotEmpty())
        {
            showError (chanceError);
            return;
        }
        const auto pattern = Vexla::patternFromVar (object);
        finishApply (onPatternApplied ? onPatternApplied (pattern, name) : juce::Result::ok());
    }
    catch (...)
    {
        showError ("Failed to parse pattern schema.");
    }
}

// Hiding does not clear the field; its text stays until showText replaces it.
void SongJsonOverlay::finishApply (const juce::Result& outcome)
{
    if (outcome.failed())
        showError (outcome.getErrorMessage());
    else
        setVisible (false);
}

void SongJsonOverlay::pasteFromClipboard()
{
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    // Unrecognized text never enters the field, so what the user was editing survives a failed
    // paste.
    if (!isRecognizedClipboardJson (text))
    {
        showError ("Clipboard JSON is not recognized by Vexla.");
        jsonEditor.grabKeyboardFocus();
        return;
    }

    showText (text);
    jsonEditor.grabKeyboardFocus();
}

void SongJsonOverlay::showText (const juce::String& text)
{
    // Cleared before refreshOutline, which reads this label to pick the outline colour.
    errorLabel.setText ({}, juce::dontSendNotification);
    refreshOutline();
    jsonEditor.setText (text, false);
    resized();
    repaint();
}

void SongJsonOverlay::open (const juce::String& text)
{
    showText (text);
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    setVisible (true);
    // The view is made visible and brought forward first, because a component that is not showing
    // cannot take the keyboard focus.
    toFront (true);
    jsonEditor.grabKeyboardFocus();
}

void SongJsonOverlay::showError (const juce::String& message)
{
    errorLabel.setText (message, juce::dontSendNotification);
    refreshOutline();
    resized();
    repaint();
}

void SongJsonOverlay::refreshOutline()
{
    const auto outline = errorLabel.getText().isNotEmpty() ? theme::readableRed() : theme::roleColour (role::overlay2);
    jsonEditor.setColour (juce::TextEditor::outlineColourId, outline);
    jsonEditor.repaint();
}

void SongJsonOverlay::updatePasteHint()
{
    // State changes also come from pressing and releasing, so the mouse position is asked for each
    // time.
    const bool over = pasteButton.isMouseOver();
    pasteHint.setVisible (over);
    // The hint overlaps the error label: at width 800 it spans x 592 to 704 and the label 73 to
    // 691. It comes forward without taking the focus from the field.
    if (over)
        pasteHint.toFront (false);
}

void SongJsonOverlay::applyTheme()
{
    theme::styleTextEditor (jsonEditor);
    // Runs after the general styling so that the error-dependent outline has the last word.
    refreshOutline();

    styleButton (applyButton, theme::readableAccent());
    styleButton (closeButton, theme::roleColour (role::subtext1));

    errorLabel.setColour (juce::Label::textColourId, theme::readableRed());

    pasteHint.setColour (juce::Label::backgroundColourId, theme::roleColour (role::surface0));
    pasteHint.setColour (juce::Label::outlineColourId, theme::roleColour (role::overlay2));
    pasteHint.setColour (juce::Label::textColourId, theme::roleColour (role::text));

    // DrawableButton keeps its own copies of the images, so this icon may be destroyed when the
    // block ends.
    if (auto icon = makeClipboardIcon (theme::roleColour (role::subtext1)))
        pasteButton.setImages (icon.get());

    repaint();
}

void SongJsonOverlay::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto nonNegative = [] (float v)
    { return juce::jmax (0.0f, v); };

    // The backdrop is see-through: about 85 % opaque in a dark theme (217 of 255) and 42 % in a
    // light one (107 of 255).
    const bool dark = theme::getState().palette.isDark;
    g.fillAll (dark ? theme::roleColour (role::mantle).withAlpha ((juce::uint8)0xD9)
                    : theme::roleColour (role::text).withAlpha ((juce::uint8)0x6B));

    g.setColour (theme::roleColour (role::base));
    g.fillRoundedRectangle (40.0f, 40.0f, nonNegative (w - 80.0f), nonNegative (h - 80.0f), 6.0f);

    g.setColour (theme::roleColour (role::mantle));
    g.fillRoundedRectangle (40.0f, 40.0f, nonNegative (w - 80.0f), 55.0f, 6.0f);
    // Squares off the header's lower corners: the rectangle starts at the end of the 6-pixel
    // rounding and reaches y 95, the header's bottom edge.
    g.fillRect (40.0f, 46.0f, nonNegative (w - 80.0f), 49.0f);

    // The bar behind the error text. At height 600, m is 520, bh 32 and by 512, equal to rowY in
    // resized. Below height 199 the bar gets thinner, down to nothing at 167.
    const auto m = juce::jmax (87.0f, h - 80.0f);
    const auto bh = juce::jmin (m - 87.0f, 32.0f);
    const auto by = m - bh + 24.0f;
    const auto bw = w < 131.0f ? 0.0f : w - 130.0f;
    g.setColour (theme::roleColour (role::surface0));
    g.fillRoundedRectangle (65.0f, by, bw, bh, 5.0f);
    g.setColour (theme::roleColour (role::overlay2));
    // The half-pixel inset centres the one-pixel line on whole pixels, inside the bar.
    g.drawRoundedRectangle (65.5f, by + 0.5f, nonNegative (bw - 1.0f), nonNegative (bh - 1.0f), 5.0f, 1.0f);

    g.setColour (theme::roleColour (role::text));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("JSON Project", juce::Rectangle<float> (65.0f, 40.0f, nonNegative (w - 130.0f), 55.0f), juce::Justification::centredLeft, true);

    g.setColour (theme::roleColour (role::overlay2));
    g.drawRoundedRectangle (41.0f, 41.0f, nonNegative (w - 82.0f), nonNegative (h - 82.0f), 5.0f, 2.0f);
}

void SongJsonOverlay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto c = juce::jmax (0, w - 130);
    const auto nonNegative = [] (int v)
    { return juce::jmax (0, v); };

    // Close takes its width first and Apply gets what is left. At width 800 they are 64 and 72
    // wide; at width 230, c is 100 and Apply shrinks to 26, its left edge still on the 65-pixel
    // margin.
    const auto closeWidth = juce::jmin (c, 64);
    closeButton.setBounds (w - 65 - closeWidth, 56, closeWidth, 23);
    const auto applyWidth = nonNegative (juce::jmin (72, c - 64 - 10));
    applyButton.setBounds (closeButton.getX() - 10 - applyWidth, 56, applyWidth, 23);

    // Ends at h - 96, eight pixels above the bar.
    jsonEditor.setBounds (65, 111, c, nonNegative (h - 207));

    const auto rowY = h - 88;
    // Five pixels below the bar's top, which centres the 22-pixel button in its 32 pixels.
    pasteButton.setBounds (w - 90, h - 83, 22, 22);
    errorLabel.setBounds (73, rowY, nonNegative (w - 182), 32);
    pasteHint.setBounds (pasteButton.getX() - 118, pasteButton.getY(), 112, 22);
}

void SongJsonOverlay::lookAndFeelChanged()
{
    applyTheme();
}
