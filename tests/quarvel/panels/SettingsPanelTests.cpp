/*
 * Drives the Settings panel with clicks and typing at fixed window positions, then checks the live
 * storage, the settings file and the credential store. Most tests call forget_settings_file()
 * after their preparation, so that only writes caused by the step under test count. ProviderEdits
 * changes the provider without the widgets where the way there does not matter. The last tests
 * need no window: they check the provider presets, what a change of provider keeps, and which
 * addresses are refused.
 */
#include "PanelFixture.h"
#include "quarvel/panels/AssistantSettings.h"
#include "quarvel/panels/SettingsPanel.h"

namespace quarvel::app::test {

namespace {

using assistant::Provider;
using assistant::ProviderKind;
using assistant::TokenLocation;

// Centres of the settings widgets in the 1280 by 720 window (the tool panel on the left).
constexpr float widget_x = 280;
constexpr float checkbox_x = 230;
// The heights below follow a row step of 21 pixels from 87: 108 is one row down, 234 seven, 297
// ten and 318 eleven. A row added or removed above a widget shifts it by 21, and a click would
// then land on its neighbour.
ImVec2 const language_combo { widget_x, 87 };
ImVec2 const first_name_field { widget_x, 108 };
ImVec2 const provider_combo { widget_x, 234 };
// With an outside provider: the model row comes before the address.
ImVec2 const from_file_box { checkbox_x, 297 };
// With the token read from a file the label column is narrower.
ImVec2 const from_file_box_ticked { 210, 297 };
ImVec2 const token_field { widget_x, 318 };
// Empty space below the rows.
ImVec2 const nowhere { 150, 600 };

// Returns a reference to the entry itself, so the loop must not copy: a copy would be gone on
// return. A kind that is not among the presets yields the first one, not a failure.
Provider const& preset(ProviderKind kind)
{
    for (auto const& provider : provider_presets()) {
        if (provider.kind == kind)
            return provider;
    }
    return provider_presets().front();
}

}

class Settings : public PanelFixture {
protected:
    Settings()
    {
        application->tools.active_tool = ToolPanel::Settings;
        frames(2);
    }
};

TEST_F(Settings, ALanguageChoiceWritesTheFileOnce)
{
    forget_settings_file();
    click(language_combo);
    // Entry 3, counted from 0, is "de", the same index as in SELECTABLE_LOCALES; a language sorted
    // in before it would break this click.
    click_popup_entry(3);
    EXPECT_EQ(application->storage.language, "de");
    EXPECT_EQ(*translations::current_locale(), "de");
    ASSERT_TRUE(settings_written_since_removed());
    // The search is for exact text, so it also relies on the file having no space after the colon.
    EXPECT_NE(quarvel::test::read_text(data_json()).find("\"language\":\"de\""), std::string::npos);

    forget_settings_file();
    frames(5);
    EXPECT_FALSE(settings_written_since_removed());
}

TEST_F(Settings, ChoosingTheShownLanguageWritesAgain)
{
    // The language is put in place directly, so the choice below changes nothing. The write must
    // come from the choosing, not from a difference in value.
    application->storage.language = "de";
    frame();
    forget_settings_file();
    click(language_combo);
    click_popup_entry(3);
    EXPECT_EQ(application->storage.language, "de");
    EXPECT_TRUE(settings_written_since_removed());
}

TEST_F(Settings, TheOfferedLanguagesAreTheTwentySix)
{
    EXPECT_EQ(SELECTABLE_LOCALES.size(), 26u);
    EXPECT_EQ(SELECTABLE_LOCALES[3], "de");
    EXPECT_EQ(SELECTABLE_LOCALES[9], "fr");
    EXPECT_TRUE(std::is_sorted(SELECTABLE_LOCALES.begin(), SELECTABLE_LOCALES.end()));
}

// A typed token lives in memory until its field gives up the keyboard; then it is written
// once, to the credential store only.
TEST_F(Settings, ATypedTokenIsWrittenOnceOnFocusLossNeverIntoTheFile)
{
    ProviderEdits::choose_preset(application->panel_targets(), preset(ProviderKind::Claude));
    frame();
    forget_settings_file();
    // Taken after the preset was chosen, so that a store made by that step is not counted. The
    // preset also brings the model row, without which token_field would not lie at its constant's
    // height.
    int const stores = settings.credentials.stores;

    click(token_field);
    type("sk-");
    type("sec");
    type("ret");
    EXPECT_EQ(application->storage.provider.configuration.token, "sk-secret");
    EXPECT_EQ(application->storage.provider.configuration.token, "sk-secret");
    EXPECT_EQ(application->keyboard_owner(), platform::KeyboardOwner::TextField);
    EXPECT_FALSE(settings_written_since_removed()) << "written per keystroke";
    EXPECT_EQ(settings.credentials.stores, stores);

    click(nowhere);
    EXPECT_NE(application->keyboard_owner(), platform::KeyboardOwner::TextField);
    // Losing the keyboard triggers a single write: the file is written and the store count rises
    // by one, though the token was typed in three pieces.
    ASSERT_TRUE(settings_written_since_removed());
    EXPECT_EQ(settings.credentials.stores, stores + 1);
    auto text = quarvel::test::read_text(data_json());
    EXPECT_EQ(text.find("sk-secret"), std::string::npos) << text;

    forget_settings_file();
    frames(3);
    EXPECT_FALSE(settings_written_since_removed());
    EXPECT_EQ(settings.credentials.stores, stores + 1);
}

// Closing the tool while the field holds typed text still writes it.
TEST_F(Settings, TypedTextIsWrittenWhenThePanelCloses)
{
    ProviderEdits::choose_preset(application->panel_targets(), preset(ProviderKind::OpenAI));
    frame();
    forget_settings_file();
    click(token_field);
    type("sk-open");
    // No click elsewhere takes the keyboard from the field here; the field simply is not drawn in
    // the next frame, and that alone must lead to the write.
    application->tools.active_tool.reset();
    frame();
    EXPECT_TRUE(settings_written_since_removed());
    EXPECT_FALSE(application->tools.settings_unsaved);
}

// Typed text still in its field at exit is written with the exit's own write.
TEST_F(Settings, TypedTextIsWrittenAtExit)
{
    ProviderEdits::choose_preset(application->panel_targets(), preset(ProviderKind::DeepSeek));
    frame();
    int const stores = settings.credentials.stores;
    click(token_field);
    type("sk-deep");
    EXPECT_EQ(settings.credentials.stores, stores);
    application->exit();
    EXPECT_EQ(settings.credentials.stores, stores + 1);
    EXPECT_FALSE(application->tools.settings_unsaved);
    auto stored = settings.file.read();
    // Reading the settings back gives the token although the file's text does not contain it, so
    // the reader has to fetch it from the credential store.
    EXPECT_EQ(stored.provider.configuration.token, "sk-deep");
    EXPECT_EQ(quarvel::test::read_text(data_json()).find("sk-deep"), std::string::npos);
}

// The settings keep the keyboard from the document only while they are shown.
TEST_F(Settings, AClosedPanelGivesTheKeyboardBack)
{
    click(first_name_field);
    EXPECT_EQ(application->keyboard_owner(), platform::KeyboardOwner::TextField);
    application->tools.active_tool = ToolPanel::Library;
    frame();
    EXPECT_NE(application->keyboard_owner(), platform::KeyboardOwner::TextField);
}

TEST_F(Settings, ReadingTheTokenFromAFileDropsTheTokenInMemory)
{
    ProviderEdits::choose_preset(application->panel_targets(), preset(ProviderKind::Claude));
    ProviderEdits::token(application->panel_targets(), "sk-typed");
    frame();
    forget_settings_file();
    click(from_file_box);
    for (auto const* provider : { &application->storage.provider }) {
        // The location switches to a file with no path yet, and the token becomes unset, not an
        // empty string.
        EXPECT_EQ(provider->configuration.location, TokenLocation::file({}));
        EXPECT_FALSE(provider->configuration.token);
    }
    EXPECT_TRUE(settings_written_since_removed());

    // The file's token is the one a run takes now.
    quarvel::test::TemporaryDirectory folder("quarvel-token");
    quarvel::test::write_text(folder.path() / "token", "sk-file\n");
    ProviderEdits::token_path(application->panel_targets(), (folder.path() / "token").string());
    // The token is resolved on a copy, so the live configuration stays as it is. The line break at
    // the end of the file must not become part of the token.
    auto copy = application->storage.provider;
    EXPECT_EQ(copy.resolve_token(), "sk-file");

    // Clearing the box brings the token row back, empty (after the double-click time).
    frames(20);
    click(from_file_box_ticked);
    EXPECT_EQ(application->storage.provider.configuration.location, TokenLocation::memory());
}

TEST_F(Settings, TheRelayIgnoresTheFileBoxAndStillWrites)
{
    // A fresh application starts with the relay. Without the model row the box lies at 297 - 21 =
    // 276.
    ASSERT_TRUE(application->storage.provider.is_relay());
    forget_settings_file();
    // The relay has no model row: the box sits one row higher.
    click({ checkbox_x, 276 });
    EXPECT_EQ(application->storage.provider.configuration.location, TokenLocation::memory());
    EXPECT_TRUE(settings_written_since_removed());
}

TEST_F(Settings, ChoosingAPresetReplacesTheWholeConfiguration)
{
    ProviderEdits::choose_preset(application->panel_targets(), preset(ProviderKind::Custom));
    ProviderEdits::url(application->panel_targets(), "https://llm.example.org/v1/chat/completions");
    ProviderEdits::model(application->panel_targets(), "local");
    ProviderEdits::token(application->panel_targets(), "sk-custom");
    frame();
    forget_settings_file();
    click(provider_combo);
    // Entry 5 is Custom, which is already the provider. Choosing it again drops the address, model
    // and token set above and brings back the bare preset; the popup follows the order of
    // provider_presets(), so entry 1 is Claude.
    click_popup_entry(5);
    auto const& live = application->storage.provider;
    EXPECT_EQ(live, preset(ProviderKind::Custom));
    EXPECT_EQ(application->storage.provider, live);
    EXPECT_TRUE(settings_written_since_removed());

    click(provider_combo);
    click_popup_entry(1);
    EXPECT_EQ(application->storage.provider.kind, ProviderKind::Claude);
}

TEST_F(Settings, ANameTypedIsStoredAndGivenToTheEditorWithoutAWrite)
{
    forget_settings_file();
    click(first_name_field);
    type("Ada");
    EXPECT_EQ(application->storage.identity.first_name, "Ada");
    EXPECT_EQ(application->editor.identity.first_name, "Ada");
    // Unlike the token field, a name causes no write when it loses the keyboard.
    click(nowhere);
    EXPECT_FALSE(settings_written_since_removed());
}

TEST(ProviderPresets, SixInOrderWithTheirAddresses)
{
    auto const& presets = provider_presets();
    std::vector<std::string> names;
    for (auto const& provider : presets)
        names.push_back(provider.configuration.name);
    EXPECT_EQ(names, (std::vector<std::string> { "Quarvel", "Claude", "OpenAI", "DeepSeek", "Gemini", "Custom" }));
    EXPECT_EQ(presets[0], Provider {});
    EXPECT_FALSE(presets[0].configuration.model);
    EXPECT_TRUE(presets[1].configuration.url.ends_with("/v1/chat/completions"));
    EXPECT_TRUE(presets[3].configuration.url.ends_with("/chat/completions"));
    EXPECT_TRUE(presets[4].configuration.url.ends_with("/v1beta/openai/chat/completions"));
    // The four outside presets hold a token that is set but empty, which an unset one would not
    // equal. Custom at index 5 has none at all.
    for (size_t index = 1; index < 5; ++index) {
        EXPECT_EQ(presets[index].configuration.token, std::string()) << names[index];
        EXPECT_TRUE(presets[index].configuration.url.starts_with("https://")) << names[index];
    }
    EXPECT_EQ(presets[5].configuration.url, "");
    EXPECT_EQ(presets[5].configuration.model, std::string());
    EXPECT_FALSE(presets[5].configuration.token);
}

// Switching to Custom from another outside provider keeps its model and token (or token file);
// every other choice is the preset.
TEST(ProviderChoice, CustomKeepsTheModelAndTheTokenOfTheProviderBefore)
{
    Provider openai = preset(ProviderKind::OpenAI);
    openai.configuration.model = "gpt-mine";
    openai.configuration.token = "sk-typed";
    auto chosen = chosen_provider(openai, preset(ProviderKind::Custom));
    EXPECT_EQ(chosen.kind, ProviderKind::Custom);
    EXPECT_EQ(chosen.configuration.name, "Custom");
    EXPECT_EQ(chosen.configuration.url, "");
    EXPECT_EQ(chosen.configuration.model, "gpt-mine");
    EXPECT_EQ(chosen.configuration.token, "sk-typed");

    Provider from_file = preset(ProviderKind::Gemini);
    from_file.set_token_path("/home/a/token");
    from_file.configuration.token.reset();
    auto kept_file = chosen_provider(from_file, preset(ProviderKind::Custom));
    EXPECT_EQ(kept_file.configuration.location, TokenLocation::file("/home/a/token"));
    EXPECT_FALSE(kept_file.configuration.token);
    // The model was never set in this test: it is the Gemini preset's own, carried over to Custom
    // with the token file.
    EXPECT_EQ(kept_file.configuration.model, "gemini-2.5-flash");

    EXPECT_EQ(chosen_provider(Provider {}, preset(ProviderKind::Custom)), preset(ProviderKind::Custom)) << "the relay has nothing to keep";
    EXPECT_EQ(chosen_provider(openai, preset(ProviderKind::Claude)), preset(ProviderKind::Claude));
    // This provider still carries "gpt-mine" and "sk-typed" from the first switch. Going from
    // Custom to Custom drops both, while going from OpenAI to Custom kept them.
    Provider custom = chosen;
    EXPECT_EQ(chosen_provider(custom, preset(ProviderKind::Custom)), preset(ProviderKind::Custom)) << "choosing the preset shown resets it";
}

TEST(ProviderAddress, AnAddressTheAgentRefusesSaysWhy)
{
    struct Case {
        std::string url;
        bool refused;
    };
    Case const cases[] = {
        { "", false },
        { "https://llm.example.org/v1/chat/completions", false },
        { "http://127.0.0.1:8080/v1/chat/completions", false },
        { "http://llm.example.org/v1/chat/completions", true },
        { "ftp://llm.example.org/", true },
        { "not an address", true },
    };
    for (auto const& entry : cases) {
        Provider provider;
        provider.kind = ProviderKind::Custom;
        provider.configuration.url = entry.url;
        auto refusal = address_refusal(provider);
        EXPECT_EQ(refusal.has_value(), entry.refused) << entry.url;
        if (refusal) {
            EXPECT_NE(refusal->find("HTTPS"), std::string::npos) << *refusal;
        }
    }
}

}
