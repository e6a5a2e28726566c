/*
 * Takes whole .docx packages through open, edit, save and reopen to check how the settings part is
 * created, linked and written. Two tests start from corpus packages that lack the part and add
 * settings to them. The other two walk the .docx files of the corpus folder, skip those that do
 * not open or have no settings part, and compare the written settings with the original or with
 * the schema. Those two count the documents they really examined, so a loop that skips too much
 * cannot pass unnoticed on the shared corpus.
 */
#include "SettingsTestSupport.h"

#include "docx/parts/CanonicalXml.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartPath.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"

#include <set>

using namespace quarvel::docx;
using namespace quarvel::docx::test;
namespace support = quarvel::test;

namespace {

// Compared byte for byte with the saved part, so the XML declaration, the namespace and the space
// before the closing slash all count.
constexpr std::string_view new_settings_part
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:gutterAtTop /></w:settings>";

// The corpus packages that have no settings part.
constexpr char const* without_settings[] = {
    "docx/python-docx/features_steps_test_files_set-no-settings-part.docx",
    "docx/mammoth/empty.docx",
    "docx/mammoth/external-picture.docx",
};

// A helper that returns a value cannot use the ASSERT macros, so a failure is noted with EXPECT
// and an empty Docx is returned. The caller goes on with that empty document, and later failures
// may only follow from the first one.
Docx open_corpus(std::string const& name)
{
    std::string bytes = support::read_file(support::shared_corpus_file(name));
    EXPECT_FALSE(bytes.empty()) << name;
    auto opened = Docx::open(std::move(bytes));
    EXPECT_FALSE(opened.is_error()) << name << ": " << (opened.is_error() ? opened.error().chain() : "");
    return opened.is_error() ? Docx() : opened.release_value();
}

}

TEST(SettingsPackage, APackageWithoutSettingsGainsAValidPartWhenASettingChanges)
{
    for (char const* name : without_settings) {
        Docx docx = open_corpus(name);
        // Guards the premise: with a settings part already present, the checks below would not
        // show that one is created.
        ASSERT_FALSE(docx.has_part(PartKind::Settings)) << name;

        // Saved unchanged, the package still has no settings part.
        auto unchanged = docx.save_to_bytes();
        ASSERT_FALSE(unchanged.is_error()) << name;
        auto reopened_unchanged = Docx::open(*unchanged);
        ASSERT_FALSE(reopened_unchanged.is_error()) << name;
        EXPECT_FALSE(reopened_unchanged->has_part(PartKind::Settings)) << name;
        // The archive is asked by entry name as well, so a file that the part lookup does not
        // report would still show.
        EXPECT_FALSE(reopened_unchanged->archive->contains("word/settings.xml")) << name;

        // The same object that was just saved is edited, so this also covers a save followed by a
        // change and a second save.
        docx.settings.set_gutter_at_top(true);
        auto saved = docx.save_to_bytes();
        // The streamed text is evaluated only when the assertion fails, so `error()` is not called
        // on a successful result.
        ASSERT_FALSE(saved.is_error()) << name << ": " << saved.error().chain();
        auto reopened = Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error()) << name;
        EXPECT_TRUE(reopened->diagnostics.empty()) << name;
        EXPECT_TRUE(reopened->errors.empty()) << name;

        // The part, with the namespace its element needs.
        ASSERT_TRUE(reopened->has_part(PartKind::Settings)) << name;
        EXPECT_TRUE(reopened->settings.gutter_at_top()) << name;
        EXPECT_EQ(reopened->read_archive_file("word/settings.xml"), new_settings_part) << name;
        // Its content type.
        auto const* type = reopened->content_types.find_override("/word/settings.xml");
        // Ends the test on null, because the next line dereferences the pointer.
        ASSERT_TRUE(type) << name;
        EXPECT_EQ(type->content_type, "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml") << name;
        // Its relationship from the main document.
        int related = 0;
        // A relationship target is relative to the part that owns it: from `word/document.xml`,
        // the target `settings.xml` resolves to `word/settings.xml`. The count must end at one;
        // zero would leave the part unlinked, two would link it twice.
        for (auto const& relationship : reopened->document.relationships.relationships) {
            if (relationship.type == RelationshipType::Known::Settings) {
                ++related;
                EXPECT_EQ(resolve_part_target(reopened->part_path(PartKind::Document), relationship.target), "word/settings.xml") << name;
            }
        }
        EXPECT_EQ(related, 1) << name;

        // Saved again, nothing is added twice.
        auto again = reopened->save_to_bytes();
        ASSERT_FALSE(again.is_error()) << name;
        EXPECT_EQ(*again, *saved) << name;
    }
}

TEST(SettingsPackage, ANewSettingsPartIsNamespaceWellFormed)
{
    if (!support::has_xmllint())
        GTEST_SKIP() << "xmllint is not installed";
    Docx docx = open_corpus(without_settings[0]);
    // One setting with the `w` prefix and one with the `w14` prefix, so the new part has to
    // declare both namespaces to be well formed.
    docx.settings.set_even_and_odd_headers(true);
    docx.settings.ensure<W14DocId>();
    auto saved = docx.save_to_bytes();
    ASSERT_FALSE(saved.is_error());
    auto reopened = Docx::open(*saved);
    ASSERT_FALSE(reopened.is_error());
    auto part = reopened->read_archive_file("word/settings.xml");
    auto errors = support::xmllint_errors({ { "word/settings.xml", part } });
    // A result without a value ends the test here; only an empty string means that xmllint had
    // nothing to report.
    ASSERT_TRUE(errors);
    EXPECT_EQ(*errors, "") << part;
}

TEST(SettingsPackage, EveryCorpusSettingsPartIsWrittenWithTheSameElementsAndAttributes)
{
    size_t compared = 0;
    for (auto const& path : support::files_with_extension(support::corpus_dir(), ".docx")) {
        auto opened = Docx::open(support::read_file(path));
        if (opened.is_error() || !opened->has_part(PartKind::Settings))
            continue;
        std::string name = path.filename().string();
        auto original = opened->read_archive_file(opened->part_path(PartKind::Settings));
        // An original that cannot be put in canonical form gives nothing to compare with and is
        // skipped. The written text gets no such leave: it must canonicalize.
        auto expected = canonicalize(original);
        if (!expected)
            continue;
        auto actual = canonicalize(written(opened->settings));
        ASSERT_TRUE(actual) << name;
        // Children read out of schema order are written in it; nothing else changes.
        sort_element_children(*expected);
        sort_element_children(*actual);
        EXPECT_EQ(first_difference(*expected, *actual), "") << name;
        // Every child named like a settings element is held as its typed record.
        for (auto const& child : opened->settings.children) {
            // Relies on the settings kinds being numbered without a gap from WriteProtection to
            // W15DocId. Children of a kind outside that range are not checked.
            auto kind = static_cast<size_t>(child.kind());
            if (kind >= static_cast<size_t>(Kind::WriteProtection) && kind <= static_cast<size_t>(Kind::W15DocId)) {
                EXPECT_FALSE(child.generic()) << name << ": " << kind_xml_name(child.kind());
            }
        }
        // The last tab stop is the one looked at when the element is repeated. A value that was
        // not understood is left out, since no length can be asked of it.
        if (auto const* tab = opened->settings.last<DefaultTabStop>(); tab && tab->val.understood()) {
            EXPECT_TRUE(opened->settings.default_tab_stop()) << name << ": " << tab->val.text();
        }
        ++compared;
    }
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (support::corpus_is_shared()) {
        EXPECT_GE(compared, 240u);
    }
}

TEST(SettingsPackage, SettingsSetInCorpusDocumentsGoWhereTheSchemaPutsThem)
{
    auto const& checker = quarvel::test::SchemaChecker::shared();
    ASSERT_FALSE(checker.is_error()) << checker.error().chain();
    // Collects violations by key in a set, so repeated ones count once and the order of reporting
    // does not matter. A check that fails outright is noted as a test failure and yields an empty
    // set.
    auto violation_keys = [&](Settings const& settings, std::string const& name) {
        std::set<std::string> keys;
        auto violations = checker->check(written(settings));
        EXPECT_FALSE(violations.is_error()) << name;
        if (!violations.is_error()) {
            for (auto const& violation : *violations)
                keys.insert(violation.key());
        }
        return keys;
    };
    // The check sees the order of settings: the same elements out of order break it.
    auto out_of_order = checker->check("<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                       "<w:defaultTabStop w:val=\"720\"/><w:gutterAtTop/></w:settings>");
    ASSERT_FALSE(out_of_order.is_error());
    EXPECT_EQ(out_of_order->size(), 1u);
    auto misplaced = read("<w:settings><w:defaultTabStop w:val=\"720\"/></w:settings>");
    // A child pushed at the end of the list is still written at its place.
    Settings appended = settings_of(misplaced);
    // Pushing onto the list goes round the setter, so the child stays last in memory and the
    // writer alone must put it before `w:defaultTabStop`. The setter used below places it at the
    // front of the list itself.
    appended.children.push_back(Element::make<GutterAtTop>());
    EXPECT_TRUE(violation_keys(appended, "appended").empty());
    Settings inserted = settings_of(misplaced);
    inserted.set_gutter_at_top(true);
    EXPECT_TRUE(violation_keys(inserted, "inserted").empty());
    EXPECT_EQ(inserted.children.front().kind(), Kind::GutterAtTop);

    size_t edited = 0;
    for (auto const& path : support::files_with_extension(support::corpus_dir(), ".docx")) {
        auto opened = Docx::open(support::read_file(path));
        if (opened.is_error() || !opened->has_part(PartKind::Settings))
            continue;
        std::string name = path.filename().string();
        Settings settings = opened->settings;
        // Taken before the edits, because a corpus document may break schema rules of its own. The
        // sets are compared for equality instead of being required to be empty.
        auto before = violation_keys(settings, name);
        settings.set_gutter_at_top(true);
        settings.set_even_and_odd_headers(true);
        settings.ensure<MirrorMargins>();
        settings.ensure<DoNotAutoCompressPictures>();
        settings.ensure<ForceUpgrade>();
        EXPECT_TRUE(settings.gutter_at_top() && settings.even_and_odd_headers()) << name;
        // The new elements break no rule the part did not break before.
        EXPECT_EQ(violation_keys(settings, name), before) << name << "\n" << written(settings);
        ++edited;
    }
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (support::corpus_is_shared()) {
        EXPECT_GE(edited, 240u);
    }
}
