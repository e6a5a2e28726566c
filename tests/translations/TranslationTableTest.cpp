/*
 * Checks the translation data and the table built from it against expectations written out here.
 * The expected keys fall into two groups: 290 described ones, counted exactly and tracked per
 * locale in locale_rows, and the interface's own, listed in interface_keys and required in every
 * locale. Tests on content read the raw data through locale_texts and find_locale_texts, while
 * tests on storage and lookup go through the process-wide built table. Adding, removing or
 * translating a text therefore usually means changing an expectation here too.
 */
#include "translations/LocaleMap.h"
#include "translations/Translate.h"
#include "translations/TranslationData.h"
#include "translations/TranslationTable.h"
#include "translations/TranslationTableCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace quarvel::translations;

namespace {

// What one locale is expected to hold, counted in described keys alone; the interface's own keys
// are added where the sizes are compared.
struct LocaleRow {
    std::string_view code;
    // Must equal 290 minus the number of lacked keys, as for "nl": 290 - 3 = 287. A test compares
    // the two, so both change together.
    std::size_t key_count;
    // Described keys that the locale leaves out, for which translate falls back to English.
    std::vector<std::string_view> lacks;
    // Leaves out the keys of same_in_every_locale, which the comparing test adds itself. A key the
    // locale lacks does not belong here, since only entries the locale holds are compared.
    std::vector<std::string_view> same_as_english;
};

// The locale table: keys each locale lacks, and the keys whose text is the
// English one byte for byte besides the three that are so in every locale.
std::vector<LocaleRow> const& locale_rows()
{
    // Built once at the first call and shared by reference afterwards. The row for "en" lists no
    // equal texts because the comparison skips English.
    static std::vector<LocaleRow> const rows {
    { "bg", 290,
        {},
        {
            "menus.context.redlining.redline",
        } },
    { "cs", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "da", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.edit.find",
            "menus.format",
            "menus.formatting.paragraph.indentation",
            "menus.formatting.paragraph.indentation.start",
            "menus.help.about.commit",
            "menus.insert.header",
            "menus.insert.hyperlink",
            "modals.formatting.advanced.character_spacing.position",
            "modals.hyperlink.link",
            "modals.page_setup.layout",
            "modals.page_setup.layout.page.vertical_alignment.top",
            "normal",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "de", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.help.about.commit",
            "menus.insert.hyperlink",
            "modals.formatting.advanced.character_spacing.position",
            "modals.hyperlink.link",
            "modals.page_setup.layout",
            "normal",
            "tools.assistant.mode.agent",
        } },
    { "el", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
        } },
    { "en", 290,
        {},
        {} },
    { "es", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.formatting.paragraph.general",
            "menus.help.about.commit",
            "modals.page_setup.page_type.legal",
            "normal",
        } },
    { "et", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "modals.hyperlink.link",
        } },
    { "fi", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
        } },
    { "fr", 290,
        {},
        {
            "OK",
            "document",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.formatting.paragraph.line_spacing.double",
            "menus.formatting.paragraph.line_spacing.multiple",
            "menus.formatting.paragraph.pagination",
            "menus.formatting.paragraph.style",
            "menus.help.about.commit",
            "menus.help.documentation",
            "menus.insert.break.page",
            "menus.insert.break.section",
            "menus.insert.table",
            "modals.formatting.advanced.character_spacing.position",
            "modals.formatting.advanced.opentype_features.ligatures",
            "modals.formatting.font.style",
            "modals.page_setup.layout.page",
            "modals.page_setup.layout.section",
            "modals.page_setup.orientation",
            "modals.page_setup.orientation.portrait",
            "modals.page_setup.pages",
            "normal",
            "point",
            "rpr.underline.double",
            "statistics.page",
            "statistics.pages",
            "tools.assistant",
        } },
    { "hi", 290,
        {},
        {} },
    { "hr", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.format",
            "menus.format.font",
            "menus.help.about.commit",
            "modals.formatting.font.font",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "hu", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
        } },
    { "it", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.file",
            "menus.help.about.commit",
            "menus.help.about.timestamp",
            "menus.view.appearance.zoom_in",
            "menus.view.appearance.zoom_out",
        } },
    { "ja", 290,
        {},
        {
            "OK",
        } },
    { "lt", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "rpr.italic",
        } },
    { "lv", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
        } },
    { "nl", 287,
        {
            "menus.insert.footnote",
            "menus.view",
            "menus.view.appearance",
        },
        {
            "OK",
            "document",
            "menus.context.redlining.redline",
            "menus.formatting.paragraph.indentation.start",
            "menus.help",
            "menus.help.about.commit",
            "menus.insert.hyperlink",
            "modals.hyperlink.link",
            "open_document",
            "tools.assistant.disclaimer",
            "tools.settings.assistant.model",
        } },
    { "no", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.formatting.paragraph.indentation.start",
            "menus.help.about.commit",
            "normal",
            "tools.assistant.mode.agent",
        } },
    { "pl", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.help.about.commit",
            "modals.hyperlink.link",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "pt", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "modals.hyperlink.link",
            "modals.page_setup.layout",
            "modals.page_setup.page_type.legal",
            "normal",
            "rpr.regular",
        } },
    { "ro", 287,
        {
            "menus.insert.footnote",
            "menus.view",
            "menus.view.appearance",
        },
        {
            "OK",
            "document",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.format.font",
            "menus.formatting.paragraph.general",
            "menus.formatting.paragraph.indentation.special",
            "menus.help.about.commit",
            "menus.insert.hyperlink",
            "modals.formatting.font.font",
            "modals.hyperlink.link",
            "modals.page_setup.page_type.legal",
            "normal",
            "rpr.italic",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "ru", 290,
        {},
        {} },
    { "sk", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "sl", 288,
        {
            "rpr.all_caps",
            "rpr.small_caps",
        },
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "rpr.italic",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "sr", 288,
        {
            "rpr.all_caps",
            "rpr.small_caps",
        },
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "rpr.italic",
            "tools.assistant.mode.agent",
            "tools.settings.assistant.model",
        } },
    { "sv", 290,
        {},
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.format",
            "menus.formatting.paragraph.indentation.start",
            "menus.help.about.commit",
            "menus.help.about.compiler_version",
            "modals.formatting.advanced.character_spacing.position",
            "modals.page_setup.layout",
            "normal",
            "tools.assistant.mode.agent",
        } },
    { "tr", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "normal",
            "tools.settings.assistant.model",
        } },
    { "uk", 290,
        {},
        {
            "menus.context.redlining.redline",
            "menus.help.about.commit",
        } },
    { "vi", 286,
        {
            "modals.dms.client_id",
            "modals.dms.matter_id",
            "modals.dms.open_matter",
            "rpr.regular",
        },
        {
            "OK",
            "menus.context.redlining.redline",
            "menus.help.about.commit",
            "tools.settings.agent.openai_api_key",
        } },
    { "zh", 290,
        {},
        {} },
    };
    return rows;
}

// Texts of the interface beyond the table's description (once literals in the code): held by
// every locale, each with a text of its own.
std::set<std::string_view> const& interface_keys()
{
    // A set, because the tests ask for membership, compare it as a whole with the keys a locale
    // holds, and subtract its size from totals. A key added here must also be in the data of every
    // locale, with a text that differs from the English one in the others.
    static std::set<std::string_view> const keys {
        "dialogs.file.up",
        "dialogs.outside.changed",
        "dialogs.outside.changed.description",
        "dialogs.outside.keep_mine",
        "dialogs.outside.read_again",
        "dialogs.outside.removed",
        "dialogs.outside.removed.description",
        "dialogs.recovery.description",
        "dialogs.recovery.discard",
        "dialogs.recovery.kept_at",
        "dialogs.recovery.never_saved",
        "dialogs.recovery.recover",
        "dialogs.recovery.title",
        "dialogs.save.cannot_save_over",
        "dialogs.save.changed_on_disk",
        "dialogs.save.could_not_save",
        "dialogs.save.now_a_link",
        "dialogs.save.overwrite",
        "dialogs.save.replace",
        "dialogs.save.through_link",
        "dialogs.unsaved.close_quarvel",
        "dialogs.unsaved.description",
        "dialogs.unsaved.description.closing",
        "dialogs.unsaved.description.one",
        "dialogs.unsaved.dont_save",
        "dialogs.update",
        "dialogs.update.description",
        "dialogs.update.later",
        "dialogs.update.restart_now",
        "elements.definition.go_to",
        "elements.picture.too_complex",
        "elements.search.match_case",
        "elements.search.replace_all",
        "elements.search.swap",
        "elements.search.toggle_replace",
        "errors.assistant_edit_not_applied",
        "errors.backup.cannot_back_up",
        "errors.backup.cannot_write",
        "errors.backup.no_extension",
        "errors.edit_not_applied",
        "errors.files.cannot_create",
        "errors.files.cannot_list_all",
        "errors.files.cannot_list_folder",
        "errors.files.cannot_lock",
        "errors.files.cannot_make_private",
        "errors.files.cannot_move",
        "errors.files.cannot_read",
        "errors.files.cannot_remove",
        "errors.files.cannot_write",
        "errors.files.ended_early",
        "errors.files.mode_shuts_owner_out",
        "errors.files.not_a_folder",
        "errors.library.copy",
        "errors.library.delete",
        "errors.library.entry_held_twice",
        "errors.library.entry_refused",
        "errors.library.entry_unreadable",
        "errors.library.keep_extension",
        "errors.library.name_exists",
        "errors.library.nested_too_deeply",
        "errors.library.no_backup_kept",
        "errors.library.not_a_file_name",
        "errors.library.nothing_deleted",
        "errors.library.paste",
        "errors.library.read_only_not_deleted",
        "errors.library.rename",
        "errors.library.too_deep",
        "errors.library.too_many_entries",
        "errors.library.unreadable_name",
        "errors.matter.backup_failed",
        "errors.matter.not_a_plain_file",
        "errors.matter_download_failed",
        "errors.read_again_failed",
        "errors.recovery.copy_damaged",
        "errors.recovery.copy_missing",
        "errors.recovery.copy_unreadable",
        "errors.recovery.no_free_name",
        "errors.recovery_copies_left_alone",
        "errors.recovery_copies_not_kept",
        "errors.stopped.edit",
        "errors.stopped.layout",
        "errors.stopped.open",
        "errors.stopped.out_of_memory",
        "errors.stopped.pdf_page",
        "errors.stopped.recovery",
        "errors.stopped.redline",
        "errors.stopped.unexpected",
        "info.library.backup_kept_at",
        "info.library.backup_kept_in",
        "info.library.deleted",
        "info.outside.read_again",
        "info.outside.removed",
        "modals.dms.documents",
        "modals.dms.matter",
        "modals.dms.searching",
        "modals.dms.signing_in",
        "notices.embedded_fonts.over_limit",
        "notices.paste.cancelled",
        "notices.paste.empty",
        "notices.paste.no_answer",
        "notices.paste.pasting",
        "notices.paste.reading",
        "notices.paste.too_large",
        "notices.paste.unreadable",
        "tools.assistant.agent_error",
        "tools.assistant.cancelled",
        "tools.assistant.context_used",
        "tools.assistant.error",
        "tools.assistant.executing",
        "tools.assistant.failed",
        "tools.assistant.new_chat",
        "tools.assistant.new_chat.hover_text",
        "tools.assistant.provider.broke_off",
        "tools.assistant.provider.busy",
        "tools.assistant.provider.check_address",
        "tools.assistant.provider.check_address_and_model",
        "tools.assistant.provider.check_address_and_network",
        "tools.assistant.provider.check_network",
        "tools.assistant.provider.check_token",
        "tools.assistant.provider.cut_off",
        "tools.assistant.provider.failed",
        "tools.assistant.provider.invalid_token",
        "tools.assistant.provider.not_found",
        "tools.assistant.provider.request_failed",
        "tools.assistant.provider.request_refused",
        "tools.assistant.provider.token_refused",
        "tools.assistant.provider.try_later",
        "tools.assistant.provider.unreachable",
        "tools.assistant.provider.unreachable_at",
        "tools.assistant.provider.unreadable",
        "tools.assistant.streaming",
        "tools.assistant.thinking",
        "tools.assistant.token_file.none",
        "tools.assistant.token_file.not_text",
        "tools.assistant.token_file.unusable",
        "tools.assistant.tool",
        "tools.assistant.trimmed.messages",
        "tools.assistant.trimmed.tool_results",
        "tools.settings.assistant.address_refused",
        "tools.settings.assistant.address_refused.reason",
        "tools.settings.credentials_kept_in_memory",
        "tools.settings.dms",
        "tools.settings.dms.clear",
        "tools.settings.dms.client_secret",
        "tools.settings.dms.description",
        "tools.settings.dms.description.in_memory",
        "tools.settings.dms.fill_in_every_field",
        "tools.settings.dms.not_removed",
        "tools.settings.dms.not_stored",
        "tools.settings.dms.password",
        "tools.settings.dms.removed",
        "tools.settings.dms.saved",
        "tools.settings.dms.user_name",
        "tools.start.open_matter",
    };
    return keys;
}

// The described keys: every key but the interface's own.
std::size_t described(std::size_t all)
{
    // Meaningful only for a count that includes each of the interface's keys. The subtraction is
    // unsigned: a smaller count wraps round to a huge number, which then fails the comparison with
    // 290.
    return all - interface_keys().size();
}

constexpr std::string_view same_in_every_locale[] = {
    "modals.page_setup.page_type.a4",
    "modals.page_setup.page_type.a5",
    "tools.settings.assistant.provider.url",
};

// Goes through the process-wide cell, so the first caller builds the table and later tests reuse
// it. The tests only read from it; the one that registers locales makes a table of its own.
TranslationTable const& built_table()
{
    return translation_table_cell().get();
}

// A set drops repeated keys, so its size can be compared with the number of entries to find
// duplicates. The keys are views of the data's own texts, not copies. It holds both groups,
// described and interface keys, and callers filter where that matters.
std::set<std::string_view> english_keys()
{
    std::set<std::string_view> keys;
    for (auto const& entry : english_texts())
        keys.insert(entry.key);
    return keys;
}

// Scans the English entries at each call. A key that English lacks gives an empty view; since the
// texts are required to be non-empty, such a key does not count as having the English text.
std::string_view english_text(std::string_view key)
{
    for (auto const& entry : english_texts()) {
        if (entry.key == key)
            return entry.text;
    }
    return {};
}

// Code points of a UTF-8 text; nothing when the bytes are not well-formed UTF-8.
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text)
{
    std::vector<char32_t> code_points;
    std::size_t i = 0;
    while (i < text.size()) {
        // Read as unsigned, because char may be signed and a byte such as 0xc3 would then turn
        // negative.
        auto const lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        // The smallest value that needs this many bytes. It stays 0 for single bytes, which have
        // no shorter form.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1, value = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            // The mask keeps the payload bits of the lead byte. For "é", the bytes 0xc3 0xa9, it
            // leaves 3; the continuation byte then gives (3 << 6) | 0x29 = 0xe9, which is above
            // the minimum of 0x80.
            length = 2, value = lead & 0x1f, minimum = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3, value = lead & 0x0f, minimum = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            // Reached by a continuation byte (0x80 to 0xbf) standing where a character should
            // begin, and by bytes from 0xf8 up, which begin none.
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused before the loop below could read
        // past it.
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<unsigned char>(text[i + k]);
            // Each following byte must have the form 10xxxxxx; its low six bits are then appended
            // to the value.
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            value = (value << 6) | (next & 0x3f);
        }
        // The bit patterns alone admit values that UTF-8 forbids. The bytes 0xc0 0x80 decode to 0,
        // below the two-byte minimum of 0x80; 0xf4 0x90 0x80 0x80 decodes to 0x110000, above the
        // last code point; and 0xed 0xa0 0x80 decodes to the surrogate 0xd800.
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return std::nullopt;
        code_points.push_back(value);
        i += length;
    }
    return code_points;
}

std::size_t count_of(std::string_view text, char c)
{
    // std::count gives a signed number; the cast lets callers compare it with unsigned counts.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// Covers four ASCII characters, whatever the C locale is, unlike std::isspace. The no-break space
// takes two bytes in UTF-8 and is searched for separately.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}

TEST(TranslationTable, EnglishHoldsAll290KeysAndTheInterfacesOwn)
{
    // The number of entries and the number of distinct keys must both come to 290; if a key were
    // repeated, the second would be smaller than the first.
    EXPECT_EQ(described(english_texts().size()), 290u);
    EXPECT_EQ(described(english_keys().size()), 290u);
    auto const keys = english_keys();
    for (auto key : interface_keys())
        EXPECT_TRUE(keys.contains(key)) << key;
    auto const* english = built_table().locale_map("en");
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(described(english->size()), 290u);
    for (auto const& entry : english_texts())
        EXPECT_EQ(english->get(entry.key), std::optional<std::string_view>(entry.text)) << entry.key;
}

TEST(TranslationTable, KeyGroupsHoldTheirCounts)
{
    struct Case {
        std::string_view prefix;
        std::size_t count;
    };
    // The groups overlap: a prefix without a final dot also counts the key of that very name and
    // longer words, so the 45 of "menus.format" include the 41 of "menus.formatting.". The
    // top-level groups ("menus.", "modals.", "tools." and the other prefixes of a single word) add
    // up to 275, which with the 15 bare keys makes 290. A described key added to a group changes
    // its parent's count as well.
    Case const cases[] = {
        { "menus.", 131 },
        { "menus.file", 13 },
        { "menus.edit", 13 },
        { "menus.document.", 12 },
        { "menus.context.", 17 },
        { "menus.format", 45 },
        { "menus.formatting.", 41 },
        { "menus.insert", 11 },
        { "menus.view", 5 },
        { "menus.help", 15 },
        { "modals.", 67 },
        { "modals.page_setup.", 39 },
        { "modals.dms.", 3 },
        { "modals.hyperlink.", 4 },
        { "modals.formatting.", 21 },
        { "tools.", 36 },
        { "rpr.", 16 },
        { "dialogs.", 7 },
        { "elements.", 5 },
        { "errors.", 3 },
        { "info.", 3 },
        { "painter.", 3 },
        { "statistics.", 3 },
        { "bars.", 1 },
    };
    auto const keys = english_keys();
    for (auto const& c : cases) {
        auto const count = std::count_if(keys.begin(), keys.end(), [&](std::string_view key) {
            // The interface's own keys share these prefixes ("dialogs.", "errors." and others), so
            // they are left out of the count.
            return key.starts_with(c.prefix) && !interface_keys().contains(key);
        });
        EXPECT_EQ(static_cast<std::size_t>(count), c.count) << c.prefix;
    }
}

TEST(TranslationTable, BareKeysAreTheFifteenCommonWords)
{
    std::set<std::string_view> bare;
    // The interface's own keys need no filter here, since each of them has a dot.
    for (auto key : english_keys()) {
        if (key.find('.') == std::string_view::npos)
            bare.insert(key);
    }
    std::set<std::string_view> const expected {
        "OK", "apply", "bottom", "cancel", "copy", "default", "document", "left",
        "none", "normal", "open_document", "open_folder", "point", "right", "top"
    };
    EXPECT_EQ(bare, expected);
}

TEST(TranslationTable, KeysAreDottedLowerCasePaths)
{
    std::size_t longest = 0;
    for (auto key : english_keys()) {
        longest = std::max(longest, key.size());
        // "OK" is the one upper-case key. It is exempt from the rules below but has already been
        // counted for the length.
        if (key == "OK")
            continue;
        // One more than the dots is the number of path segments: "menus.edit.find" has two dots
        // and three segments, and six is the limit.
        EXPECT_LE(count_of(key, '.') + 1, 6u) << key;
        EXPECT_FALSE(key.starts_with('.') || key.ends_with('.') || key.find("..") != std::string_view::npos) << key;
        // The digits 4 and 5 are let in for the paper sizes, as in
        // "modals.page_setup.page_type.a4". A key with another digit needs this list widened.
        for (char c : key)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '4' || c == '5' || c == '_' || c == '.') << key;
    }
    // An exact figure, not a limit: it covers the interface's own keys too and changes when the
    // longest key does.
    EXPECT_EQ(longest, 70u);
}

TEST(TranslationTable, EveryHoverTextBelongsToAKeyOfTheTable)
{
    auto const keys = english_keys();
    for (auto key : keys) {
        for (std::string_view suffix : { ".hover_text", ".on_hover" }) {
            if (key.ends_with(suffix)) {
                // Taking the suffix off names the key it explains:
                // "tools.assistant.new_chat.hover_text" belongs to "tools.assistant.new_chat",
                // which must exist as well.
                auto const owner = key.substr(0, key.size() - suffix.size());
                EXPECT_TRUE(keys.contains(owner)) << key;
            }
        }
    }
}

TEST(TranslationTable, KeysAscendByteWiseInEveryLocale)
{
    for (auto const& locale : locale_texts()) {
        // Strictly ascending also rules out a key held twice. Bytes decide the order, so "OK"
        // comes before the lower-case keys and a dot (0x2e) before an underscore (0x5f). Starting
        // at 1 leaves an empty list without a comparison.
        for (std::size_t i = 1; i < locale.entries.size(); ++i)
            EXPECT_LT(locale.entries[i - 1].key, locale.entries[i].key) << locale.code;
    }
}

TEST(TranslationTable, HoldsThe31LocalesInBuildOrder)
{
    // Three views of the locales are held against this one list: the raw data, available_locales
    // and the built table.
    std::vector<std::string_view> const expected {
        "bg", "cs", "da", "de", "el", "en", "es", "et", "fi", "fr", "hi",
        "hr", "hu", "it", "ja", "lt", "lv", "nl", "no", "pl", "pt", "ro",
        "ru", "sk", "sl", "sr", "sv", "tr", "uk", "vi", "zh"
    };
    std::vector<std::string_view> data_order;
    for (auto const& locale : locale_texts())
        data_order.push_back(locale.code);
    EXPECT_EQ(data_order, expected);

    auto const available = available_locales();
    EXPECT_EQ(std::vector<std::string_view>(available.begin(), available.end()), expected);

    auto built = built_table().locale_codes();
    // The order in which the table lists its codes is not relied on, so only the set of codes is
    // compared.
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, expected);
}

TEST(TranslationTable, TheLanguageSettingOffers26Locales)
{
    // The 31 locales without "hi", "hu", "ja", "tr" and "zh", which have texts but are not
    // offered.
    std::vector<std::string_view> const expected {
        "bg", "cs", "da", "de", "el", "en", "es", "et", "fi", "fr", "hr", "it", "lt",
        "lv", "nl", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sr", "sv", "uk", "vi"
    };
    auto const offered = offered_locales();
    EXPECT_EQ(std::vector<std::string_view>(offered.begin(), offered.end()), expected);
    for (auto const& locale : locale_texts()) {
        // The flag in the data and the list from offered_locales must agree in both directions: an
        // offered locale is flagged, and the five others are not.
        bool const listed = std::find(expected.begin(), expected.end(), locale.code) != expected.end();
        EXPECT_EQ(locale.offered, listed) << locale.code;
    }
}

TEST(TranslationTable, EachLocaleHoldsExactlyItsKeys)
{
    // Without this a missing row would leave its locale unchecked, as the loop below goes through
    // the rows and not through the data.
    ASSERT_EQ(locale_rows().size(), 31u);
    auto const& table = built_table();
    std::size_t total = 0;
    for (auto const& row : locale_rows()) {
        auto const* map = table.locale_map(row.code);
        ASSERT_NE(map, nullptr) << row.code;
        // Together with the check of each English key below, the exact size rules out extra keys:
        // once the expected ones are present, there is no room for one that English lacks.
        EXPECT_EQ(map->size(), row.key_count + interface_keys().size()) << row.code;
        // Checks the expectations against themselves, as for "vi": 290 - 4 = 286.
        EXPECT_EQ(row.key_count, 290 - row.lacks.size()) << row.code;
        for (auto const& entry : english_texts()) {
            // Presence is tested both ways: a lacked key that turns up fails just as a missing one
            // does.
            bool const lacked = std::find(row.lacks.begin(), row.lacks.end(), entry.key) != row.lacks.end();
            EXPECT_EQ(map->get(entry.key).has_value(), !lacked) << row.code << " " << entry.key;
        }
        total += map->size();
    }
    // 31 locales times 290 keys make 8990. The lacked keys are 3 for "nl", 3 for "ro", 2 for "sl",
    // 2 for "sr" and 4 for "vi", 14 together, which leaves 8976. The interface's own keys come on
    // top, once for each locale.
    EXPECT_EQ(total, 8976u + 31 * interface_keys().size());
}

TEST(TranslationTable, EveryLocaleHoldsTheInterfacesOwnTextsInItsLanguage)
{
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(interface_keys().empty());
    for (auto const& locale : locale_texts()) {
        std::set<std::string_view> held;
        for (auto const& entry : locale.entries) {
            if (!interface_keys().contains(entry.key))
                continue;
            held.insert(entry.key);
            // English is exempt, as it would be compared with itself. Elsewhere a text equal to
            // the English one counts as untranslated.
            if (locale.code != "en") {
                EXPECT_NE(entry.text, english_text(entry.key)) << locale.code << " " << entry.key << " is in English";
            }
        }
        // Comparing whole sets makes a key that a locale lacks show up, which the loop over held
        // entries cannot notice.
        EXPECT_EQ(held, interface_keys()) << locale.code;
    }
}

TEST(TranslationTable, SameAsEnglishTextsAreExactlyTheListedOnes)
{
    for (auto const& row : locale_rows()) {
        // Each English text equals itself, so this row would list the whole table.
        if (row.code == "en")
            continue;
        auto const* locale = find_locale_texts(row.code);
        ASSERT_NE(locale, nullptr) << row.code;

        std::set<std::string_view> expected(row.same_as_english.begin(), row.same_as_english.end());
        // The three shared keys are added here and not repeated in the rows. "hi" has an empty
        // list and so must have exactly these three equal texts.
        expected.insert(std::begin(same_in_every_locale), std::end(same_in_every_locale));

        std::set<std::string_view> actual;
        for (auto const& entry : locale->entries) {
            if (entry.text == english_text(entry.key))
                actual.insert(entry.key);
        }
        // Equality works both ways: a text left in English without being listed fails, and so does
        // a listed one that has since been translated. The row changes together with the text.
        EXPECT_EQ(actual, expected) << row.code;
    }
}

TEST(TranslationTable, TextsAreWellFormedUtf8WithoutStrayWhiteSpace)
{
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            auto const where = std::string(locale.code) + " " + std::string(entry.key);
            // Must stop the test: front() and back() below are undefined on an empty text.
            ASSERT_FALSE(entry.text.empty()) << where;
            EXPECT_TRUE(decode_utf8(entry.text).has_value()) << where;
            EXPECT_FALSE(is_white_space(entry.text.front()) || is_white_space(entry.text.back())) << where;
            // Two blanks in a row.
            EXPECT_EQ(entry.text.find("  "), std::string_view::npos) << where;
            // Rules out control characters, line breaks and tabs included. The cast matters
            // because bytes of multi-byte characters are 0x80 or more and would compare as
            // negative where char is signed.
            for (char c : entry.text)
                EXPECT_GE(static_cast<unsigned char>(c), 0x20) << where;
            // The UTF-8 bytes of U+00A0, the no-break space, which looks like an ordinary blank.
            EXPECT_EQ(entry.text.find("\xc2\xa0"), std::string_view::npos) << where;
        }
    }
}

TEST(TranslationTable, TextsKeepTheEnglishPlaceholders)
{
    // English texts hold none; a screen adds names and counts itself.
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            auto const english = english_text(entry.key);
            // Compares how often each sign occurs, not where, so a translation may put it
            // elsewhere in the sentence.
            for (char c : { '{', '}', '%', '$' })
                EXPECT_EQ(count_of(entry.text, c), count_of(english, c)) << locale.code << " " << entry.key << " " << c;
        }
    }
}

TEST(TranslationTable, TextsKeepThreeFullStopsAndParentheses)
{
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            auto const english = english_text(entry.key);
            auto const where = std::string(locale.code) + " " + std::string(entry.key);
            // Must agree both ways: three full stops may be neither lost nor added in translation.
            EXPECT_EQ(entry.text.ends_with("..."), english.ends_with("...")) << where;
            // The UTF-8 bytes of U+2026, the single ellipsis character, which would look like
            // three full stops but fail the check above.
            EXPECT_EQ(entry.text.find("\xe2\x80\xa6"), std::string_view::npos) << where;
            bool const parenthesised = english.starts_with('(') && english.ends_with(')');
            // Applies one way only: a text that is wholly in parentheses in English must be so
            // elsewhere, while other texts are free to use them.
            if (parenthesised) {
                EXPECT_TRUE(entry.text.starts_with('(') && entry.text.ends_with(')')) << where;
            }
        }
    }
}

TEST(TranslationTable, TextsKeepTheProductName)
{
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            bool const english_names_it = english_text(entry.key).find("Quarvel") != std::string_view::npos;
            bool const names_it = entry.text.find("Quarvel") != std::string_view::npos;
            // The name may be neither dropped nor added in translation, and it is matched in this
            // exact spelling, so it is not transliterated in other scripts either.
            EXPECT_EQ(names_it, english_names_it) << locale.code << " " << entry.key;
        }
    }
}

TEST(TranslationTable, TextsThatAScreenCompletesEndOpen)
{
    // An error gets ": " and a path; the disclaimer a blank, a provider name
    // and a full stop; the tagline a blank.
    struct Case {
        std::string_view key;
        // Each character of this string is forbidden on its own as the last one; it is a set and
        // not a suffix.
        std::string_view forbidden_last;
    };
    // The disclaimer alone may end in a colon, since a provider name follows it.
    Case const cases[] = {
        { "errors.couldnt_parse_document", ".:," },
        { "errors.no_file_extension_found", ".:," },
        { "errors.unsupported_file_type", ".:," },
        { "tools.assistant.disclaimer", ".," },
        { "tools.redliner.tagline", ".:," },
    };
    for (auto const& locale : locale_texts()) {
        for (auto const& c : cases) {
            auto const it = std::find_if(locale.entries.begin(), locale.entries.end(), [&](TextEntry const& entry) {
                return entry.key == c.key;
            });
            // Must stop the test before the iterator is dereferenced below. The five keys are ones
            // that no locale lacks.
            ASSERT_NE(it, locale.entries.end()) << locale.code << " " << c.key;
            // Looks at the last byte. A text ending in a multi-byte character ends in a byte of
            // 0x80 or more, which matches none of these ASCII signs.
            EXPECT_EQ(c.forbidden_last.find(it->text.back()), std::string_view::npos) << locale.code << " " << c.key;
        }
    }
}

TEST(TranslationTable, TextsAreWrittenInTheLocalesScript)
{
    struct Case {
        std::string_view code;
        // Inclusive code point ranges, of which a text has to touch just one. Japanese has two:
        // the kana from 0x3040 to 0x30ff and the ideographs from 0x4e00 to 0x9fff.
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    std::vector<Case> const cases {
        { "bg", { { 0x0400, 0x04ff } } },
        { "ru", { { 0x0400, 0x04ff } } },
        { "uk", { { 0x0400, 0x04ff } } },
        { "sr", { { 0x0400, 0x04ff } } },
        { "el", { { 0x0370, 0x03ff } } },
        { "hi", { { 0x0900, 0x097f } } },
        { "ja", { { 0x3040, 0x30ff }, { 0x4e00, 0x9fff } } },
        { "zh", { { 0x4e00, 0x9fff } } },
    };
    for (auto const& c : cases) {
        auto const* locale = find_locale_texts(c.code);
        ASSERT_NE(locale, nullptr);
        for (auto const& entry : locale->entries) {
            // Texts kept in English, such as "OK" in Japanese, are in Latin script; which ones may
            // be so is checked by the test of same-as-English texts.
            if (entry.text == english_text(entry.key))
                continue;
            auto const code_points = decode_utf8(entry.text);
            ASSERT_TRUE(code_points.has_value());
            // A text of signs alone, such as the "/" of "3 / 12", has no script.
            bool const has_letters = std::any_of(code_points->begin(), code_points->end(), [](char32_t cp) {
                // Code points from 0x80 up count as letters here, so a text with any character
                // beyond ASCII goes on to the script check.
                return cp >= 0x80 || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
            });
            if (!has_letters)
                continue;
            // One code point in the script is enough, because names and abbreviations in Latin
            // letters may stand within a translated text.
            bool const in_script = std::any_of(code_points->begin(), code_points->end(), [&](char32_t cp) {
                return std::any_of(c.ranges.begin(), c.ranges.end(), [&](auto const& range) {
                    return cp >= range.first && cp <= range.second;
                });
            });
            EXPECT_TRUE(in_script) << c.code << " " << entry.key << ": " << entry.text;
        }
    }
}

TEST(TranslationTable, LocaleMapsAreSizedSoTheyNeverGrow)
{
    for (auto code : available_locales()) {
        auto const* map = built_table().locale_map(code);
        ASSERT_NE(map, nullptr) << code;
        // Growth would raise the slot count above its initial value. The 512 first slots have room
        // for 448 pairs, so beside the 290 described keys up to 158 others fit before a map has to
        // grow.
        EXPECT_EQ(map->slot_count(), LocaleMap::initial_slot_count) << code;
    }
}

TEST(TranslationTable, LookupHandsBackTheConstantText)
{
    for (auto const& locale : locale_texts()) {
        for (auto const& entry : locale.entries) {
            auto const found = built_table().lookup(locale.code, entry.key);
            ASSERT_TRUE(found.has_value()) << locale.code << " " << entry.key;
            // Equal addresses show that the table refers to the constant data and copies no text.
            EXPECT_EQ(found->data(), entry.text.data()) << locale.code << " " << entry.key;
            // Reads the byte just past the view. A string_view promises no terminator, but the
            // constant texts have one, so data() can also be used as a C string.
            EXPECT_EQ(found->data()[found->size()], '\0');
        }
    }
}

TEST(TranslationTable, LookupGivesNothingForAMissingLocaleOrKey)
{
    struct Case {
        std::string_view locale;
        std::string_view key;
    };
    // The table itself matches exactly: "EN" is not "en", "pt-BR" is not shortened to "pt", and
    // "nl" gives nothing for "menus.view" though English has it. Falling back is left to
    // translate.
    Case const cases[] = {
        { "xx", "menus.file" },
        { "", "menus.file" },
        { "EN", "menus.file" },
        { "pt-BR", "menus.file" },
        { "en", "menus.file.print" },
        { "en", "" },
        { "nl", "menus.view" },
        { "vi", "rpr.regular" },
        { "sl", "rpr.all_caps" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(built_table().lookup(c.locale, c.key), std::nullopt) << c.locale << " " << c.key;
    // An unknown locale gives nothing at all, which differs from an empty list of pairs.
    EXPECT_EQ(built_table().pairs("xx"), std::nullopt);
    EXPECT_EQ(built_table().pairs("vi")->size(), 286u + interface_keys().size());
}

TEST(TranslationTable, RegisteringACodeAgainKeepsItsPairsAndTakesTheNewTexts)
{
    TranslationTable table;
    LocaleMap first;
    (void)first.insert_text("a", "1");
    (void)first.insert_text("b", "2");
    table.register_locale("de", std::move(first));
    LocaleMap second;
    (void)second.insert_text("b", "zwei");
    (void)second.insert_text("c", "drei");
    // The second map is merged into the first: "a" stays, "b" takes the new text and "c" is added.
    table.register_locale("de", std::move(second));

    EXPECT_EQ(table.lookup("de", "a"), std::optional<std::string_view>("1"));
    EXPECT_EQ(table.lookup("de", "b"), std::optional<std::string_view>("zwei"));
    EXPECT_EQ(table.lookup("de", "c"), std::optional<std::string_view>("drei"));
    // The code is still listed once after being registered twice.
    EXPECT_EQ(table.locale_codes().size(), 1u);
}
