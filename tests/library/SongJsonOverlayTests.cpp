/*
 * Checks the view that takes JSON text and turns it into a project, a chain or a pattern. Tests
 * put text in and apply it, which leads either to exactly one callback and a closed view, or to an
 * error message, a red outline and a view left open with its text intact. Other tests cover
 * layout, theme colours and painted pixels. The theme is shared by the whole process, so tests
 * that change it set it back at the end.
 */
#include "library/SongJsonOverlayTestAccess.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <set>

#include <gtest/gtest.h>

namespace
{
using Access = SongJsonOverlayTestAccess;
namespace theme = trovik::theme;

/** A visible view over a 960 x 518 parent that records which callback ran. */
struct ShownView
{
    juce::Component parent;
    SongJsonOverlay view;
    juce::StringArray applied;
    SongMode::SectionedProject project;
    SongMode::SongChain chain;
    Vexla::PatternData pattern;
    juce::String name;

    ShownView()
    {
        parent.setSize (960, 518);
        parent.addAndMakeVisible (view);
        view.setBounds (parent.getLocalBounds());
        // Each callback notes its kind and keeps what it received. Returning ok is what lets the
        // view close; a test that wants a failure replaces the callback.
        view.onProjectApplied = [this] (const SongMode::SectionedProject& p)
        { applied.add ("project"); project = p; return juce::Result::ok(); };
        view.onChainApplied = [this] (const SongMode::SongChain& c, const juce::String& n)
        { applied.add ("chain"); chain = c; name = n; return juce::Result::ok(); };
        view.onPatternApplied = [this] (const Vexla::PatternData& p, const juce::String& n)
        { applied.add ("pattern"); pattern = p; name = n; return juce::Result::ok(); };
    }

    // showText() must come first: it fills the field that applyJson() reads and clears an earlier
    // error.
    void apply (const juce::String& text)
    {
        view.showText (text);
        view.applyJson();
    }

    juce::String error() { return Access::errorLabel (view).getText(); }
    juce::Colour outline() { return Access::field (view).findColour (juce::TextEditor::outlineColourId); }
};

const juce::String onePattern = R"({"name": "Beat", "instruments": {"BD": "x-x-x-x-x-x-x-x-"}})";

TEST (SongJsonOverlay, LaysOutAtTheEditorsSize)
{
    ShownView v;
    // Apply ends at 749 + 72 = 821, 10 before Close, and Close ends at 895 like the field. The
    // bottom bar starts 8 below the field, 111 + 311 + 8 = 430, and the paste button is centred in
    // its 32 pixels: 430 + 5 = 435.
    EXPECT_EQ (Access::applyButton (v.view).getBounds(), juce::Rectangle<int> (749, 56, 72, 23));
    EXPECT_EQ (Access::closeButton (v.view).getBounds(), juce::Rectangle<int> (831, 56, 64, 23));
    EXPECT_EQ (Access::field (v.view).getBounds(), juce::Rectangle<int> (65, 111, 830, 311));
    EXPECT_EQ (Access::errorLabel (v.view).getBounds(), juce::Rectangle<int> (73, 430, 778, 32));
    EXPECT_EQ (Access::pasteButton (v.view).getBounds(), juce::Rectangle<int> (870, 435, 22, 22));
    // The hint ends 6 pixels before the paste button and overlaps the error line, which runs to
    // 851, so it starts out hidden.
    EXPECT_EQ (Access::pasteHint (v.view).getBounds(), juce::Rectangle<int> (752, 435, 112, 22));
    EXPECT_FALSE (Access::pasteHint (v.view).isVisible());
}

TEST (SongJsonOverlay, TinySizesGiveNoNegativeBounds)
{
    SongJsonOverlay view;
    // These sizes are too small for the normal margins, so plain subtraction would produce
    // negative widths or heights.
    for (auto size : {juce::Point<int> (0, 0), juce::Point<int> (100, 120), juce::Point<int> (140, 150)})
    {
        view.setSize (size.x, size.y);
        for (auto* child : view.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString();
        // Painting has to cope with such sizes too; the picture itself is not looked at.
        view.createComponentSnapshot (view.getLocalBounds());
    }
}

TEST (SongJsonOverlay, RefusedTextShowsItsMessageAndKeepsTheViewOpen)
{
    // Every chance is a valid 50 but the last: 52 is within 0 to 100 yet not a multiple of 5, so a
    // single bad step must refuse the whole text.
    const juce::String badChance = R"({"instruments": {"BD": "x-x-x-x-x-x-x-x-"}, "probabilities": {"BD": [50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 52]}})";

    // "[]" is valid JSON with the wrong root, whereas "{" does not parse at all, so they need
    // different messages. The next two parse as objects but hold a member of the wrong type.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"[]", "Root JSON must be an object."},
        {"{", "Invalid JSON syntax."},
        {R"({"sections": 1})", "Project Error: Missing or invalid 'sections' array."},
        {R"({"sequence": [1]})", "Sequence Error: Sequence array must contain full pattern objects."},
        {badChance, "Chance must be an integer from 0 to 100 in steps of 5."},
    };

    for (const auto& [text, message] : cases)
    {
        // A new view for each case, so that no error or recorded callback carries over.
        ShownView v;
        v.apply (text);
        EXPECT_EQ (v.error(), message) << text.substring (0, 40);
        EXPECT_EQ (v.outline(), theme::readableRed()) << text.substring (0, 40);
        EXPECT_TRUE (v.view.isVisible());
        // The refused text stays in the field so that the user can correct it.
        EXPECT_EQ (Access::field (v.view).getText(), text);
        EXPECT_TRUE (v.applied.isEmpty());
    }
}

TEST (SongJsonOverlay, TheKindIsDecidedByTheMembers)
{
    // Has both members, and sections wins although sequence is there too.
    const juce::String songAndSequence = R"({"sections": [{"name": "A", "sequence": [{"name": "P", "instruments": {"BD": "x---"}}]}], "sequence": []})";
    // Here sequence wins over instruments. An object with neither sections nor sequence is taken
    // as a pattern, even if it has nothing but a name.
    const juce::String sequenceAndInstruments = R"({"sequence": [{"name": "P", "instruments": {"BD": "x---"}}], "instruments": {"SN": "x"}})";

    const std::vector<std::pair<juce::String, juce::String>> cases{
        {songAndSequence, "project"},
        {sequenceAndInstruments, "chain"},
        {onePattern, "pattern"},
        {R"({"name": "Empty"})", "pattern"},
    };

    for (const auto& [text, kind] : cases)
    {
        ShownView v;
        v.apply (text);
        // Comparing the whole list proves that this callback ran once and that no other ran; the
        // error text explains a failure.
        EXPECT_EQ (v.applied, juce::StringArray (kind)) << text << " " << v.error();
        EXPECT_FALSE (v.view.isVisible());
    }
}

TEST (SongJsonOverlay, APatternCarriesItsTrimmedSectionAsTheName)
{
    ShownView v;
    // The section, trimmed from " Groove " to "Groove", goes out as the callback's separate name,
    // while the pattern keeps its own name, "Beat".
    v.apply (R"({"name": "Beat", "section": " Groove ", "instruments": {"BD": "x-x-"}})");
    ASSERT_EQ (v.applied, juce::StringArray ("pattern"));
    EXPECT_EQ (v.name, "Groove");
    EXPECT_EQ (v.pattern.name, "Beat");
}

TEST (SongJsonOverlay, AChainKeepsEveryPatternInOrder)
{
    ShownView v;
    // The patterns have no instruments and are still accepted. The last one is checked by name, so
    // a reordered chain would fail.
    v.apply (R"({"section": "Verse", "sequence": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
    ASSERT_EQ (v.applied, juce::StringArray ("chain"));
    ASSERT_EQ (v.chain.sequence.size(), 3u);
    EXPECT_EQ (v.chain.sequence[2].name, "C");
    EXPECT_EQ (v.name, "Verse");
}

TEST (SongJsonOverlay, AThrowingCallbackIsReportedAndTheViewStaysOpen)
{
    ShownView v;
    // The return type is written out because a body that only throws would otherwise be deduced as
    // void and not fit the callback.
    v.view.onPatternApplied = [] (const Vexla::PatternData&, const juce::String&) -> juce::Result
    { throw std::runtime_error ("bad"); };
    v.apply (onePattern);
    // The exception must not escape applyJson(), and its own text, "bad", is replaced by a fixed
    // message.
    EXPECT_EQ (v.error(), "Failed to parse pattern schema.");
    EXPECT_TRUE (v.view.isVisible());
}

TEST (SongJsonOverlay, ShowingTextClearsAnEarlierError)
{
    ShownView v;
    v.apply ("{");
    // Only shows the new text without applying it, so the message and the red outline must be
    // cleared by showText() itself.
    v.view.showText ("{}");
    EXPECT_TRUE (v.error().isEmpty());
    EXPECT_EQ (v.outline(), theme::roleColour (theme::role::overlay2));
}

/** Every stroke colour of the drawable and its children. */
void collectStrokeColours (const juce::Component& drawable, std::set<juce::uint32>& colours)
{
    // A drawable that is not a shape adds no colour itself, but its children are still searched.
    // Equal colours collapse in the set, so one entry means a uniform icon.
    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (&drawable))
        colours.insert (shape->getStrokeFill().colour.getARGB());
    for (auto* child : drawable.getChildren())
        collectStrokeColours (*child, colours);
}

TEST (SongJsonOverlay, ColoursFollowTheTheme)
{
    for (int appearance : {0, 1})
    {
        vexla::test::showAppearance (appearance);
        ShownView v;
        // Makes the view pick up its colours again, the same way as when the theme changes while
        // it is open.
        v.view.sendLookAndFeelChange();
        const auto subtext1 = theme::roleColour (theme::role::subtext1);

        EXPECT_EQ (Access::applyButton (v.view).findColour (juce::TextButton::textColourOffId), theme::readableAccent()) << appearance;
        EXPECT_EQ (Access::applyButton (v.view).findColour (juce::TextButton::buttonColourId), theme::roleColour (theme::role::surface0)) << appearance;
        EXPECT_EQ (Access::closeButton (v.view).findColour (juce::TextButton::textColourOnId), subtext1) << appearance;
        EXPECT_EQ (Access::errorLabel (v.view).findColour (juce::Label::textColourId), theme::readableRed()) << appearance;
        EXPECT_EQ (Access::pasteHint (v.view).findColour (juce::Label::backgroundColourId), theme::roleColour (theme::role::surface0)) << appearance;
        EXPECT_EQ (Access::pasteHint (v.view).findColour (juce::Label::textColourId), theme::roleColour (theme::role::text)) << appearance;
        EXPECT_EQ (v.outline(), theme::roleColour (theme::role::overlay2)) << appearance;

        auto* icon = Access::pasteButton (v.view).getNormalImage();
        ASSERT_NE (icon, nullptr);
        std::set<juce::uint32> strokes;
        collectStrokeColours (*icon, strokes);
        // The set must hold exactly this colour: one stroke left in a previous theme's colour
        // would add a second entry.
        EXPECT_EQ (strokes, std::set<juce::uint32> ({subtext1.getARGB()})) << appearance;
    }
    // Puts the first appearance back, because later tests share the theme state.
    vexla::test::showAppearance (0);
}

TEST (SongJsonOverlay, PaintsTheTitleAndTheBottomBarAtTheEditorsSize)
{
    vexla::test::showAppearance (0);
    ShownView v;
    // Taken at the default scale of 1, so image coordinates equal the view's own.
    const auto image = v.view.createComponentSnapshot (v.view.getLocalBounds(), true);
    const auto surface0 = theme::roleColour (theme::role::surface0);
    const auto base = theme::roleColour (theme::role::base);

    // The bar (65, 430, 830, 32): its inside left of the error line, and the panel around it.
    EXPECT_EQ (image.getPixelAt (69, 446), surface0);
    // Lies between the end of the error line at 851 and the paste button at 870, where only the
    // bar's fill shows.
    EXPECT_EQ (image.getPixelAt (860, 446), surface0);
    // Four pixels above the bar, and the next probe four below its end at 462, so a bar drawn too
    // tall is caught.
    EXPECT_EQ (image.getPixelAt (69, 426), base);
    EXPECT_EQ (image.getPixelAt (69, 466), base);
    EXPECT_EQ (image.getPixelAt (900, 446), base);

    // The title's letters stand out from the header left of the buttons.
    const auto mantle = theme::roleColour (theme::role::mantle);
    // Counts pixels that differ from the header colour instead of comparing glyphs, so the result
    // does not depend on the exact font.
    int titlePixels = 0;
    for (int y = 56; y < 80; ++y)
        for (int x = 65; x < 220; ++x)
            if (image.getPixelAt (x, y) != mantle)
                ++titlePixels;
    EXPECT_GT (titlePixels, 100);
    // Samples every seventh pixel at the buttons' mid-height, stopping short of Apply at 749.
    for (int x = 260; x < 700; x += 7)
        EXPECT_EQ (image.getPixelAt (x, 67), mantle) << "nothing but the title in the header, x " << x;
}

/** Renders the view with an error in the dark and light themes for a look by eye. */
TEST (SongJsonOverlay, RendersInBothThemes)
{
    for (int mode : {0, 1})
    {
        theme::applySelection ({0, mode}, true);
        ShownView v;
        v.view.sendLookAndFeelChange();
        // Refused on purpose, so that the picture includes the message and the red outline.
        v.apply (R"({"sections": 1})");
        v.view.setVisible (true);
        const auto image = v.view.createComponentSnapshot (v.view.getLocalBounds());
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VEXLA_RENDER_DIR", {});
        // The picture is written only on request; without the variable the test still proves that
        // rendering works in both modes.
        if (dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile (mode == 0 ? "json-dark.png" : "json-light.png"));
            // An existing file is opened at its end, so the stream is rewound and cut off there;
            // otherwise the new picture would follow the old one.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        EXPECT_EQ (image.getWidth(), 960);
    }
    // Leaves the dark selection behind for the tests that run afterwards.
    theme::applySelection ({0, 0}, true);
}
} // namespace
