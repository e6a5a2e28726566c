/*
 * Tests the lookup functions that sit above the translation table. The plain translate tries the
 * exact locale and then English, while translate_with_walk goes on to ever shorter codes after
 * English has failed. Some tests use a small table of their own to reach cases the built one does
 * not have; the others go through the process-wide table and compare its answers with the raw
 * locale data.
 */
#include "translations/LocaleMap.h"
#include "translations/Translate.h"
#include "translations/TranslationData.h"
#include "translations/TranslationTable.h"
#include "translations/TranslationTableCell.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using namespace quarvel::translations;

namespace {

using Text = std::optional<std::string_view>;

// Scans the raw data instead of the built table, so that it can serve as an independent
// expectation. A missing locale and a missing key both give an empty view, whose data() is null.
std::string_view text_of(std::string_view locale, std::string_view key)
{
    auto const* texts = find_locale_texts(locale);
    if (!texts)
        return {};
    for (auto const& entry : texts->entries) {
        if (entry.key == key)
            return entry.text;
    }
    return {};
}

}

TEST(Translate, GivesTheLocalesTextElseEnglish)
{
    struct Case {
        std::string_view locale;
        std::string_view key;
        std::string_view expected;
    };
    // "pt-BR" gives the English "File" although "pt" is in the table: this lookup does not shorten
    // the code.
    Case const cases[] = {
        // Keys a locale lacks come in English.
        { "nl", "menus.view", "View" },
        { "nl", "menus.insert.footnote", "Footnote" },
        { "ro", "menus.view.appearance", "Appearance" },
        { "vi", "rpr.regular", "Regular" },
        { "vi", "modals.dms.open_matter", "Open Matter" },
        { "sl", "rpr.small_caps", "Small caps" },
        { "sr", "rpr.all_caps", "All caps" },
        // Locales the table lacks.
        { "xx", "menus.file", "File" },
        { "", "menus.file", "File" },
        { "pt-BR", "menus.file", "File" },
        // Texts that are the English ones in that locale.
        { "it", "menus.file", "File" },
        { "da", "menus.edit.find", "Find" },
        { "fr", "statistics.pages", "pages" },
        { "vi", "OK", "OK" },
        { "ja", "OK", "OK" },
        // Locales' own texts.
        { "de", "menus.file", "Datei" },
        { "fr", "statistics.words", "mots" },
        { "es", "OK", "Aceptar" },
        { "ru", "menus.edit.undo", "Отменить" },
        { "en", "menus.file.open", "Open..." },
    };
    for (auto const& c : cases)
        EXPECT_EQ(translate(c.locale, c.key), Text(c.expected)) << c.locale << " " << c.key;
}

TEST(Translate, GivesTheTextOfLocalesTheSettingDoesNotOffer)
{
    for (std::string_view locale : { "hi", "hu", "ja", "tr", "zh" }) {
        auto const text = translate(locale, "menus.file");
        ASSERT_TRUE(text.has_value()) << locale;
        // Ruling out "File" shows that the answer is not the English fallback; the next check ties
        // it to the locale's own data.
        EXPECT_NE(*text, "File") << locale;
        EXPECT_EQ(*text, text_of(locale, "menus.file")) << locale;
    }
}

TEST(Translate, GivesEveryLocalesOwnTextForEveryKeyItHolds)
{
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            auto const text = translate(locale.code, entry.key);
            ASSERT_TRUE(text.has_value());
            // The addresses are compared, so the answer must be the very text the data holds and
            // not a copy of it.
            EXPECT_EQ(text->data(), entry.text.data()) << locale.code << " " << entry.key;
        }
    }
}

TEST(Translate, GivesNothingForAKeyNoLocaleHolds)
{
    for (std::string_view locale : { "en", "de", "xx", "" }) {
        // "menus" is only a path prefix of other keys, and "Menus.file" and "ok" differ from real
        // keys in letter case alone. None of them counts as a match, in English either.
        for (std::string_view key : { "menus.file.print", "", "menus", "Menus.file", "ok", "rpr.font_size" })
            EXPECT_EQ(translate(locale, key), std::nullopt) << locale << " " << key;
    }
}

TEST(Translate, ShortensALocaleAtItsLastDash)
{
    struct Case {
        std::string_view locale;
        Text expected;
    };
    // After the cut at the last dash, one-character subtags left at the end go too:
    // "zh-Hant-CN-x-private1" is cut to "zh-Hant-CN-x" and then to "zh-Hant-CN", and "a-x-x-b"
    // loses both x's. The first subtag stays even when it is one character, as in "x-y". A code
    // without a dash gives nothing, whereas "-en" gives an empty code, which is a value.
    Case const cases[] = {
        { "zh-Hant-CN-x-private1-private2", "zh-Hant-CN-x-private1" },
        { "zh-Hant-CN-x-private1", "zh-Hant-CN" },
        { "zh-Hant-CN", "zh-Hant" },
        { "zh-Hant", "zh" },
        { "zh", std::nullopt },
        { "pt-BR", "pt" },
        { "a-x-x-b", "a" },
        { "en-", "en" },
        { "-en", "" },
        { "x-y", "x" },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(shorten_locale(c.locale), c.expected) << c.locale;
}

TEST(Translate, WalkTriesEachShorterCodeAfterEnglish)
{
    // English lacks the regional keys, so only the walk reaches them.
    TranslationTable table;
    LocaleMap english;
    (void)english.insert_text("greeting", "Hello");
    // The table takes the map over; the local one must not be used after the move.
    table.register_locale("en", std::move(english));
    LocaleMap portuguese;
    (void)portuguese.insert_text("greeting", "Olá");
    (void)portuguese.insert_text("only.pt", "Só em português");
    table.register_locale("pt", std::move(portuguese));
    LocaleMap chinese;
    (void)chinese.insert_text("only.zh_hant", "繁體");
    table.register_locale("zh-Hant", std::move(chinese));

    struct Case {
        std::string_view locale;
        std::string_view key;
        // Expected from translate_with_walk.
        Text walked;
        // Expected from translate, which tries the exact locale and English only.
        Text direct;
    };
    // For "pt-BR" and "greeting" English answers before the walk gets to "pt", so the result is
    // "Hello" and not "Olá". For "only.pt" English has nothing, so the walk shortens "pt-BR" to
    // "pt" and finds the text. The walk only shortens: "zh" never reaches the longer "zh-Hant".
    Case const cases[] = {
        { "pt-BR", "greeting", "Hello", "Hello" },
        { "pt-BR", "only.pt", "Só em português", std::nullopt },
        { "pt", "only.pt", "Só em português", "Só em português" },
        { "pt-BR-x-private", "only.pt", "Só em português", std::nullopt },
        { "zh-Hant-CN-x-private1-private2", "only.zh_hant", "繁體", std::nullopt },
        { "zh", "only.zh_hant", std::nullopt, std::nullopt },
        { "de-AT", "only.pt", std::nullopt, std::nullopt },
        { "de-AT", "greeting", "Hello", "Hello" },
        { "pt-BR", "missing", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(translate_with_walk(table, c.locale, c.key), c.walked) << c.locale << " " << c.key;
        EXPECT_EQ(translate(table, c.locale, c.key), c.direct) << c.locale << " " << c.key;
    }
}

TEST(Translate, WalkOverTheBuiltTableFallsBackToEnglishFirst)
{
    struct Case {
        std::string_view locale;
        std::string_view key;
        Text expected;
    };
    // English holds each described key, so for those the walk ends at English before trying a
    // shorter code: "pt-BR" gets "Undo" even though "pt" has a text for that key.
    Case const cases[] = {
        { "pt-BR", "menus.edit.undo", "Undo" },
        { "de-AT", "menus.file", "File" },
        { "de", "menus.file", "Datei" },
        { "zh-Hans-CN", "menus.file", "File" },
        { "pt-BR", "menus.file.print", std::nullopt },
        { "nl", "menus.view", "View" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(translate_with_walk(c.locale, c.key), c.expected) << c.locale << " " << c.key;
}

TEST(Translate, ConcurrentLookupsShareOneBuild)
{
    constexpr int thread_count = 16;
    std::latch start(thread_count);
    // Sized before the threads start, so each thread writes its own element without a lock and
    // nothing is reallocated.
    std::vector<char const*> seen(thread_count, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            auto const text = translate("de", "menus.file");
            seen[i] = text ? text->data() : nullptr;
        });
    }
    for (auto& thread : threads)
        thread.join();

    // The cell belongs to the process, so the count is 1 whether this test or an earlier one
    // caused the build.
    EXPECT_EQ(translation_table_cell().build_count(), 1u);
    EXPECT_TRUE(translation_table_cell().is_built());
    for (auto const* text : seen) {
        ASSERT_NE(text, nullptr);
        // Equal addresses show that each thread was served from the same constant data.
        EXPECT_EQ(text, text_of("de", "menus.file").data());
    }
}
