/*
 * Tests the welcome card's layout, texts, colours and the choice it stores. A WelcomeDialog works
 * on a TelemetryClient, which reads and writes the telemetry section of the settings; tests plant
 * that section first or inspect it afterwards through their own store. Showing the card sets its
 * toggle from the stored answer, and completing it stores the choice, hides the card and then
 * calls onComplete. The geometry tests set bounds directly and never show the card.
 */
#include "trovik/services/TelemetryClient.h"
#include "trovik/services/WelcomeDialog.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace trovik
{
// Gives tests access to the dialog's controls under a fixed name in namespace trovik. The controls
// come back as references and are valid only as long as the dialog; the text areas are copies, so
// they must be fetched again after each resize.
struct WelcomeDialogTestAccess
{
    static juce::ToggleButton& toggle (WelcomeDialog& d) { return d.telemetryToggle; }
    static juce::TextButton& continueButton (WelcomeDialog& d) { return d.continueButton; }
    static juce::Component& termsLink (WelcomeDialog& d) { return d.termsLink; }
    static std::vector<juce::Rectangle<int>> textAreas (WelcomeDialog& d) { return {d.messageArea, d.privacyHeadingArea, d.disclosureArea}; }
};
} // namespace trovik

namespace
{
using trovik::WelcomeDialog;
using Access = trovik::WelcomeDialogTestAccess;

constexpr const char* settingsFolder = "TROVIK/Vexla";
const juce::String message = "Vexla turns drum patterns into editable song sections. MIDI only. Place it before an instrument. Use ? for details.";

// No endpoint is set, so enabling telemetry through the card stores the choice without starting a
// request.
trovik::TelemetryConfig makeConfig (const juce::String& productName = "Vexla")
{
    trovik::TelemetryConfig config;
    config.productId = "vexla";
    config.productName = productName;
    config.version = "1.3.8";
    config.settingsFolder = settingsFolder;
    config.consentVersion = "2026-07-10";
    config.welcomeVersion = "2026-08-26";
    return config;
}

struct WelcomeTest : ::testing::Test
{
    trovik::SettingsStore store{settingsFolder};

    void SetUp() override { store.getSettingsFile().getParentDirectory().deleteRecursively(); }

    // An empty optional leaves telemetry_enabled out of the section, which is a different state
    // from a stored false: no answer yet, as opposed to a refusal.
    void storeTelemetry (std::optional<bool> enabled, const juce::String& welcomeVersion)
    {
        store.updateSection ("telemetry", [&] (juce::DynamicObject& t)
                             {
                                 if (enabled.has_value())
                                     t.setProperty ("telemetry_enabled", *enabled);
                                 t.setProperty ("consent_version", "2026-07-10");
                                 t.setProperty ("welcome_version", welcomeVersion); });
    }
};
} // namespace

TEST (WelcomeGeometry, CardIsCentredAndAsTallAsItsTexts)
{
    trovik::TelemetryClient client (makeConfig());
    WelcomeDialog dialog (client, {message, {}});

    const auto card = dialog.getDialogBounds ({0, 0, 960, 518});
    EXPECT_EQ (card.getX(), 210);
    EXPECT_EQ (card.getWidth(), 540);
    // The height follows the wrapped texts and so depends on fonts; it is checked by bounds, while
    // x and width are exact: (960 - 540) / 2 = 210.
    EXPECT_GT (card.getHeight(), 151 + 18);
    EXPECT_LE (card.getHeight(), 510);
    // 510 is the area's height of 518 less a margin of 4 above and below. A card 300 high, for
    // example, would start at 4 + 105 = 109.
    EXPECT_EQ (card.getY(), 4 + (510 - card.getHeight()) / 2);

    // A short area caps the card at its height less 8.
    EXPECT_EQ (dialog.getDialogBounds ({0, 0, 960, 120}).getHeight(), 112);
    // The margins of 12 and 4 still set the position, but the size stops at zero and does not go
    // negative.
    EXPECT_EQ (dialog.getDialogBounds ({0, 0, 0, 0}), juce::Rectangle<int> (12, 4, 0, 0));
}

TEST (WelcomeGeometry, NarrowAreasAndShortFootersCollapseTheControls)
{
    trovik::TelemetryClient client (makeConfig());
    WelcomeDialog dialog (client, {message, {}});

    struct Case
    {
        int width, height, cardWidth;
    };
    // The card loses 12 on each side: 60 gives 36, 40 gives 16, and 10 would give -14 and is held
    // at 0. With an inset of 18 on both sides, even a card of 36 has no width left for its
    // contents.
    for (const auto& c : {Case{60, 518, 36}, Case{40, 518, 16}, Case{10, 518, 0}})
    {
        SCOPED_TRACE (c.width);
        dialog.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (dialog.getDialogBounds (dialog.getLocalBounds()).getWidth(), c.cardWidth);
        for (auto area : Access::textAreas (dialog))
            EXPECT_EQ (area.getWidth(), 0);
        EXPECT_EQ (Access::toggle (dialog).getWidth(), 0);
        EXPECT_EQ (Access::termsLink (dialog).getWidth(), 0);
        EXPECT_EQ (Access::continueButton (dialog).getWidth(), 0);
    }

    // Card height 57: header 45 leaves a footer of 12, so the footer's controls have no height.
    dialog.setBounds (0, 0, 960, 65);
    ASSERT_EQ (dialog.getDialogBounds (dialog.getLocalBounds()).getHeight(), 57);
    EXPECT_EQ (Access::continueButton (dialog).getHeight(), 0);
    EXPECT_EQ (Access::termsLink (dialog).getHeight(), 0);

    // Growing the same dialog again shows that the collapse leaves nothing behind and the controls
    // regain their full size.
    dialog.setBounds (0, 0, 960, 518);
    EXPECT_EQ (Access::continueButton (dialog).getBounds().getWidth(), 88);
    EXPECT_EQ (Access::continueButton (dialog).getHeight(), 28);
    // The button ends 18 inside the card's right edge, at 732.
    EXPECT_EQ (Access::continueButton (dialog).getRight(), 210 + 540 - 18);
    EXPECT_EQ (Access::termsLink (dialog).getBounds().getWidth(), 144);
}

TEST (WelcomeText, AnEmptyProductNameReadsProduct)
{
    // A name of spaces counts as empty, so the texts fall back to "Product".
    trovik::TelemetryClient client (makeConfig ("   "));
    WelcomeDialog dialog (client, {"  intro  ", {}});
    EXPECT_EQ (dialog.getName(), "Welcome to Product");
    EXPECT_EQ (Access::toggle (dialog).getButtonText(), "Help improve Product");
    EXPECT_EQ (Access::continueButton (dialog).getButtonText(), "Continue");
}

TEST_F (WelcomeTest, TheToggleStartsTickedUnlessTheUserOptedOut)
{
    struct Case
    {
        const char* what;
        std::optional<bool> stored;
        bool ticked;
    };
    for (const auto& c : {Case{"nothing stored", std::nullopt, true}, Case{"stored false", false, false}, Case{"stored true", true, true}})
    {
        SCOPED_TRACE (c.what);
        // Each case starts without a file, otherwise the answer stored by the one before would
        // carry over.
        store.getSettingsFile().deleteFile();
        // The old welcome version makes the card due again although an answer exists, so the
        // toggle can be seen to follow that answer.
        if (c.stored.has_value())
            storeTelemetry (c.stored, "2025-01-01"); // an older card was seen

        trovik::TelemetryClient client (makeConfig());
        WelcomeDialog dialog (client, {message, {}});
        ASSERT_TRUE (dialog.showIfNeeded());
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (Access::toggle (dialog).getToggleState(), c.ticked);
    }
}

TEST_F (WelcomeTest, ContinueUntickedStoresTheRefusalAndTheCardStaysAway)
{
    trovik::TelemetryClient client (makeConfig());
    WelcomeDialog dialog (client, {message, {}});
    std::vector<bool> choices;
    // The callback reads the settings itself, so the test fails if the dialog reports completion
    // before it has stored the choice.
    dialog.onComplete = [&] (bool consent)
    {
        // Stored before the owner hears of it.
        EXPECT_EQ (store.getSection ("telemetry")["welcome_version"], juce::var ("2026-08-26"));
        choices.push_back (consent);
    };

    ASSERT_TRUE (dialog.showIfNeeded());
    // Changing the toggle stores nothing yet; its state is read when the card is completed.
    Access::toggle (dialog).setToggleState (false, juce::dontSendNotification);
    // triggerClick posts a message and returns, so the click takes effect only in the loop run on
    // the next line.
    Access::continueButton (dialog).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (choices, std::vector<bool>{false});
    EXPECT_FALSE (dialog.isVisible());
    const auto section = store.getSection ("telemetry");
    EXPECT_EQ (section["telemetry_enabled"], juce::var (false));
    EXPECT_EQ (section["consent_version"], juce::var ("2026-07-10"));
    EXPECT_EQ (section["welcome_version"], juce::var ("2026-08-26"));

    // A new client and dialog have only the stored section to go by, and a refusal keeps the card
    // away just as consent would.
    trovik::TelemetryClient nextClient (makeConfig());
    WelcomeDialog next (nextClient, {message, {}});
    EXPECT_FALSE (next.showIfNeeded());
    EXPECT_FALSE (next.isVisible());
}

TEST_F (WelcomeTest, AnUnwritableSettingsFileStillClosesTheCardAndItShowsAgain)
{
    const auto file = store.getSettingsFile();
    // A directory at the file's own path makes writing fail, and does so even for a user whom file
    // permissions would not stop.
    ASSERT_TRUE (file.createDirectory());

    trovik::TelemetryClient client (makeConfig());
    WelcomeDialog dialog (client, {message, {}});
    // The flag takes the consent value and not a plain true, so the check below proves both that
    // the callback ran and that the untouched toggle counted as consent.
    bool completed = false;
    dialog.onComplete = [&] (bool consent)
    { completed = consent; };
    ASSERT_TRUE (dialog.showIfNeeded());
    dialog.complete();
    EXPECT_TRUE (completed);
    EXPECT_FALSE (dialog.isVisible());

    // The client is the same one, so the card being due again also shows that it did not remember
    // the unsaved choice in memory.
    WelcomeDialog next (client, {message, {}});
    EXPECT_TRUE (next.showIfNeeded());
}

TEST_F (WelcomeTest, WithoutASettingsFolderTheCardNeverShows)
{
    auto config = makeConfig();
    config.settingsFolder = {};
    trovik::TelemetryClient client (config);
    WelcomeDialog dialog (client, {message, {}});
    EXPECT_FALSE (dialog.showIfNeeded());
    EXPECT_FALSE (dialog.isVisible());
}

TEST (WelcomeLook, AThemeChangeRecoloursTheControls)
{
    // The appearance is shared by the whole test program, so the test sets its starting point here
    // and restores it at the end.
    vexla::test::showAppearance (0);
    trovik::TelemetryClient client (makeConfig());
    WelcomeDialog dialog (client, {message, {}});
    const auto darkText = Access::toggle (dialog).findColour (juce::ToggleButton::textColourId);
    const auto darkLink = Access::termsLink (dialog).findColour (juce::HyperlinkButton::textColourId);

    vexla::test::showAppearance (1);
    // The new colours reach the controls through this notification, which the test sends itself
    // because the dialog is in no window.
    dialog.sendLookAndFeelChange();
    EXPECT_EQ (Access::toggle (dialog).findColour (juce::ToggleButton::textColourId), trovik::theme::roleColour (trovik::theme::role::text));
    EXPECT_NE (Access::toggle (dialog).findColour (juce::ToggleButton::textColourId), darkText);
    EXPECT_NE (Access::termsLink (dialog).findColour (juce::HyperlinkButton::textColourId), darkLink);
    vexla::test::showAppearance (0);
}
