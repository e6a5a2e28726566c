// Fonts a document embeds: de-obfuscated, read once per file within a budget per document,
// registered while the document holds them and chosen by its runs.

#include "docx/elements/fonts/FontKey.h"
#include "docx/parts/PackageFixture.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/text/FontChoice.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

constexpr std::string_view guid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

std::string font_file(BuiltinFontFile file)
{
    auto bytes = builtin_font_data(file);
    return std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

// Obfuscated as a writer does: the GUID's bytes from its last pair to its first.
std::string obfuscated(std::string bytes, std::string_view key = guid)
{
    docx::FontKey::parse(key)->apply(bytes);
    return bytes;
}

std::string obfuscated_in_digit_order(std::string bytes, std::string_view key = guid)
{
    docx::FontKey::from_hex_digits(key)->apply(bytes);
    return bytes;
}

struct Face {
    char const* element; // "w:embedRegular" ...
    std::string bytes;
    std::string key;
};

// A package whose font table names `family` with the given faces, and whose one paragraph
// has a bold run and a plain run in that font.
std::string package(std::string const& family, std::vector<Face> const& faces)
{
    using namespace docx::test;
    std::string table = std::string(declaration) + "<w:fonts " + w_namespace
        + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:font w:name=\"" + family + "\">";
    std::string relationships;
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < faces.size(); ++i) {
        std::string id = "rId" + std::to_string(i + 1);
        std::string target = "fonts/font" + std::to_string(i + 1) + ".odttf";
        table += std::string("<") + faces[i].element + " r:id=\"" + id + "\"" + (faces[i].key.empty() ? "" : " w:fontKey=\"" + faces[i].key + "\"") + "/>";
        relationships += relationship(id.c_str(), "font", target);
        files.emplace_back("word/" + target, faces[i].bytes);
    }
    table += "</w:font></w:fonts>";
    std::string run_font = "<w:rFonts w:ascii=\"" + family + "\" w:hAnsi=\"" + family + "\"/>";
    auto entries = minimal_entries("<w:p><w:r><w:rPr>" + run_font + "<w:b/></w:rPr><w:t>Bold</w:t></w:r><w:r><w:rPr>" + run_font + "</w:rPr><w:t>plain</w:t></w:r></w:p>");
    entries.emplace_back("word/fontTable.xml", table);
    entries.emplace_back("word/_rels/fontTable.xml.rels", relationships_xml(relationships));
    for (auto& file : files)
        entries.push_back(std::move(file));
    return make_package(entries);
}

docx::Docx open(std::string const& bytes)
{
    auto opened = docx::Docx::open(bytes);
    EXPECT_FALSE(opened.is_error()) << opened.error().chain();
    return opened.release_value();
}

std::string registered_bytes(LayoutContext const& context, std::string_view name)
{
    auto found = context.font_registry.library.font_bytes.find(name);
    if (found == context.font_registry.library.font_bytes.end())
        return {};
    auto bytes = found->second->data->bytes();
    return std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

// The font families of the framed text runs of the first paragraph, in order.
std::vector<FontFamily> run_families(docx::Docx const& document, LayoutContext& context)
{
    Styled styled = StylePass::apply(document);
    styled.embedded_fonts = EmbeddedFonts::load(context, document);
    auto labels = NumberingPass::labels(styled, context);
    Numbered numbered { std::move(styled), std::move(labels) };
    auto framed = Framer::frame(numbered, context, false, 16);
    auto paragraphs = quarvel::rendering::test::body_paragraphs(framed);
    std::vector<FontFamily> families;
    if (paragraphs.empty())
        return families;
    for (auto const& segment : paragraphs[0]->segments) {
        for (auto const& section : segment.sections) {
            if (section.format->glyph_kind == static_cast<uint8_t>(GlyphKind::Text))
                families.push_back(section.format->font_family);
        }
    }
    return families;
}

}

TEST(EmbeddedFonts, KeysInEitherOrderAndTheirSpellings)
{
    std::string const font = font_file(BuiltinFontFile::LiberationSansRegular);
    struct Case {
        char const* name;
        std::string data;
        std::string key;
        bool restored;
    };
    std::vector<Case> const cases = {
        { "reversed key (the standard order), second try", obfuscated(font), std::string(guid), true },
        { "key in digit order, first try", obfuscated_in_digit_order(font), std::string(guid), true },
        { "bare digits read as the GUID", obfuscated(font), "0A1B2C3D4E5F60718293A4B5C6D7E8F9", true },
        { "digits among other characters", obfuscated(font), "0A1B2C3D 4E5F6071 8293A4B5 C6D7E8F9!", true },
        { "no key: the bytes as read", font, "", true },
    };
    for (auto const& c : cases) {
        std::string result = deobfuscate_font(c.data, c.key);
        EXPECT_EQ(result == font, c.restored) << c.name;
        EXPECT_EQ(result.size(), c.data.size()) << c.name;
    }

    // 31 and 33 digits are no key: the data stays as read.
    std::string const scrambled = obfuscated(font);
    EXPECT_EQ(deobfuscate_font(scrambled, "0A1B2C3D4E5F60718293A4B5C6D7E8F"), scrambled);
    EXPECT_EQ(deobfuscate_font(scrambled, "0A1B2C3D4E5F60718293A4B5C6D7E8F90"), scrambled);
    // Data that neither order turns into a font file is kept as read.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    EXPECT_EQ(deobfuscate_font(noise, guid), noise);
    EXPECT_EQ(deobfuscate_font("", guid), "");
}

TEST(EmbeddedFonts, ShortFilesAreXoredWholeAndNeedASignature)
{
    std::string twenty = std::string("OTTO") + std::string(16, 'x');
    EXPECT_EQ(deobfuscate_font(obfuscated(twenty), guid), twenty);
    // Three bytes can never be a font: left as read.
    std::string three = obfuscated("OTT");
    EXPECT_EQ(deobfuscate_font(three, guid), three);

    for (std::string_view signature : { std::string_view("\0\1\0\0", 4), std::string_view("OTTO"), std::string_view("ttcf"), std::string_view("true"), std::string_view("typ1") })
        EXPECT_TRUE(has_font_signature(std::string(signature) + "rest")) << signature;
    EXPECT_FALSE(has_font_signature("wOFF"));
    EXPECT_FALSE(has_font_signature("OTT"));
}

TEST(EmbeddedFonts, EveryFaceOfAnEntryIsRegisteredUnderItsOwnName)
{
    auto document = open(package("Foo Sans",
        {
            { "w:embedRegular", obfuscated(font_file(BuiltinFontFile::LiberationSansRegular)), std::string(guid) },
            { "w:embedBold", obfuscated_in_digit_order(font_file(BuiltinFontFile::LiberationSansBold)), std::string(guid) },
            { "w:embedItalic", font_file(BuiltinFontFile::LiberationSansItalic), "" },
            { "w:embedBoldItalic", obfuscated(font_file(BuiltinFontFile::LiberationSansBoldItalic)), "0A1B2C3D4E5F60718293A4B5C6D7E8F9" },
        }));
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    auto fonts = EmbeddedFonts::load(context, document);
    EXPECT_TRUE(context.fonts_changed);
    EXPECT_TRUE(context.font_registry.added_fonts.empty()) << "embedded faces are listed in no font menu";
    ASSERT_EQ(fonts.size(), 4u);

    struct Expected {
        bool bold;
        bool italic;
        BuiltinFontFile file;
    };
    for (auto const& expected : { Expected { false, false, BuiltinFontFile::LiberationSansRegular }, Expected { true, false, BuiltinFontFile::LiberationSansBold },
             Expected { false, true, BuiltinFontFile::LiberationSansItalic }, Expected { true, true, BuiltinFontFile::LiberationSansBoldItalic } }) {
        auto name = fonts.registered_name("foo sans", expected.bold, expected.italic);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, embedded_font_name(font_file(expected.file)));
        EXPECT_EQ(registered_bytes(context, *name), font_file(expected.file));
    }
    EXPECT_FALSE(fonts.registered_name("foo", false, false));
}

TEST(EmbeddedFonts, FacesFreeTypeCannotOpenOrTooLargeAreNotRegistered)
{
    std::mt19937 random(11);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string huge = font_file(BuiltinFontFile::LiberationSansRegular);
    huge.resize(EmbeddedFonts::max_font_size + 1, '\0');
    auto document = open(package("Foo Sans",
        {
            { "w:embedRegular", obfuscated(noise), std::string(guid) },
            { "w:embedBold", obfuscated(std::string("\0\1\0\0", 4) + std::string(16, 'x')), std::string(guid) },
            { "w:embedItalic", huge, "" },
        }));
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    size_t const before = context.font_registry.library.font_bytes.size();
    auto fonts = EmbeddedFonts::load(context, document);
    EXPECT_TRUE(fonts.empty());
    EXPECT_FALSE(context.fonts_changed);
    EXPECT_EQ(context.font_registry.library.font_bytes.size(), before);
    // The runs take what stands in for a font the machine lacks: no embedded face.
    auto families = run_families(document, context);
    ASSERT_EQ(families.size(), 2u);
    EXPECT_EQ(families[0], FontFamily::named("noto sans bold"));
    EXPECT_EQ(families[1], FontFamily::named("noto sans"));
}

TEST(EmbeddedFonts, EachDocumentUsesItsOwnFaceOfAName)
{
    auto sans = font_file(BuiltinFontFile::LiberationSansRegular);
    auto mono = font_file(BuiltinFontFile::LiberationMonoRegular);
    auto first = open(package("Foo Sans", { { "w:embedRegular", obfuscated(sans), std::string(guid) } }));
    auto second = open(package("Foo Sans", { { "w:embedRegular", obfuscated(mono), std::string(guid) } }));
    auto third = open(package("Foo Sans", {}));
    LayoutContext context = quarvel::rendering::test::builtin_font_context();

    auto first_families = run_families(first, context);
    auto second_families = run_families(second, context);
    auto third_families = run_families(third, context);
    ASSERT_EQ(first_families.size(), 2u);
    ASSERT_EQ(second_families.size(), 2u);
    ASSERT_EQ(third_families.size(), 2u);
    // Both runs of each document take its regular face (the bold one falls back to it).
    EXPECT_EQ(first_families[0], FontFamily::named(embedded_font_name(sans)));
    EXPECT_EQ(first_families[1], FontFamily::named(embedded_font_name(sans)));
    EXPECT_EQ(second_families[1], FontFamily::named(embedded_font_name(mono)));
    EXPECT_NE(first_families[1], second_families[1]);
    // A document that embeds nothing takes what stands in for a font the machine lacks.
    EXPECT_EQ(third_families[1], FontFamily::named("noto sans"));

    // The same bytes register once, however many documents embed them.
    size_t const registered = context.font_registry.library.font_bytes.size();
    auto again = open(package("Other Name", { { "w:embedRegular", obfuscated(sans), std::string(guid) } }));
    auto fonts = EmbeddedFonts::load(context, again);
    EXPECT_EQ(context.font_registry.library.font_bytes.size(), registered);
    EXPECT_EQ(fonts.registered_name("other name", false, false), std::optional<std::string_view>(embedded_font_name(sans)));
}

// 2,004 references (501 entries of four faces, each through a relationship of its own) to one
// font file of 31 MB: it is inflated, de-obfuscated, checked and hashed once.
TEST(EmbeddedFonts, AFileNamedByThousandsOfFacesIsReadOnce)
{
    size_t const file_size = 31u << 20;
    auto document = open(quarvel::test::embedded_fonts_package(font_file(BuiltinFontFile::LiberationSansRegular), file_size, 1, 2004));
    auto const started = std::chrono::steady_clock::now();
    auto fonts = EmbeddedFonts::read(document);
    auto const took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(fonts);
    ASSERT_EQ(fonts->files.size(), 1u);
    EXPECT_EQ(fonts->bytes, file_size) << "the file was inflated more than once";
    EXPECT_EQ(fonts->faces.size(), 2004u);
    EXPECT_EQ(fonts->faces_over_budget, 0u);
    EXPECT_EQ(fonts->faces.at("embedded face 501 bold italic"), fonts->files[0].name);
    EXPECT_LT(took, std::chrono::seconds(60));

    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    auto registered = EmbeddedFonts::register_files(context, fonts);
    EXPECT_EQ(context.font_registry.embedded_bytes(), file_size);
    EXPECT_EQ(registered.registered_name("embedded face 7", true, false), std::optional<std::string_view>(fonts->files[0].name));
}

// The files a document's faces name are read while their bytes stay within the budget; the
// faces of the rest are counted, and their files are not inflated at all.
TEST(EmbeddedFonts, FilesPastTheDocumentBudgetAreLeftOutAndCounted)
{
    struct Case {
        char const* name;
        size_t file_size;
        size_t files;
        size_t references;
        uint64_t budget;
        size_t kept;
        size_t faces_over_budget;
    };
    Case const cases[] = {
        { "60 files of 1 MiB, a budget of 4 MiB", 1u << 20, 60, 240, 4u << 20, 4, 224 },
        { "a budget one byte short of the fourth file", 1u << 20, 6, 6, (4u << 20) - 1, 3, 3 },
        { "three files of 31 MiB, the default budget", 31u << 20, 3, 12, EmbeddedFonts::max_document_size, 2, 4 },
        { "within the budget", 1u << 20, 3, 12, 4u << 20, 3, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = open(quarvel::test::embedded_fonts_package(font_file(BuiltinFontFile::LiberationSerifRegular), c.file_size, c.files, c.references));
        auto fonts = EmbeddedFonts::read(document, c.budget);
        EXPECT_EQ(fonts->files.size(), c.kept);
        EXPECT_EQ(fonts->bytes, c.kept * c.file_size);
        EXPECT_LE(fonts->bytes, c.budget);
        EXPECT_EQ(fonts->faces_over_budget, c.faces_over_budget);
        EXPECT_EQ(fonts->faces.size(), c.references - c.faces_over_budget);
    }
}

// One file that two keys turn into two font files: both are kept, the file read once and the
// copy counted against the budget.
TEST(EmbeddedFonts, KeysThatMakeTwoFontsOfOneFileKeepBoth)
{
    std::string const sans = font_file(BuiltinFontFile::LiberationSansRegular);
    auto document = open(package("Foo Sans",
        {
            { "w:embedRegular", obfuscated(sans), std::string(guid) },
            { "w:embedBold", "", "" },
        }));
    // Both faces name the first file; the bold one without a key takes its bytes as they are.
    ASSERT_EQ(document.font_table.relationships.relationships.size(), 2u);
    document.font_table.relationships.relationships[1].target = document.font_table.relationships.relationships[0].target;
    auto fonts = EmbeddedFonts::read(document);
    ASSERT_EQ(fonts->files.size(), 1u) << "the file as read is no font FreeType opens";
    EXPECT_EQ(fonts->bytes, 2 * sans.size());
    EXPECT_EQ(fonts->faces.size(), 1u);
    EXPECT_EQ(fonts->faces.at("foo sans"), embedded_font_name(sans));
}

// A document's faces stay registered while a document holds them, and leave the registry, and
// with the font sets their bytes, once none does.
TEST(EmbeddedFonts, FacesLeaveTheRegistryWithTheLastDocumentThatHoldsThem)
{
    auto sans = font_file(BuiltinFontFile::LiberationSansRegular);
    auto mono = font_file(BuiltinFontFile::LiberationMonoRegular);
    auto first = open(package("Foo Sans", { { "w:embedRegular", obfuscated(sans), std::string(guid) } }));
    auto second = open(package("Foo Sans", { { "w:embedRegular", obfuscated(sans), std::string(guid) }, { "w:embedBold", obfuscated(mono), std::string(guid) } }));
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    auto first_files = EmbeddedFonts::read(first);
    auto second_files = EmbeddedFonts::read(second);
    std::weak_ptr<FontData const> const sans_data = first_files->files[0].data;
    std::weak_ptr<FontData const> const mono_data = second_files->files[1].data;
    EmbeddedFonts::register_files(context, first_files);
    EmbeddedFonts::register_files(context, second_files);
    // Every full layout registers them again: nothing changes.
    EmbeddedFonts::register_files(context, second_files);
    EXPECT_EQ(context.font_registry.embedded_bytes(), sans.size() + mono.size());
    FontSet::prepare_frame(context, 1.0f, 2048);
    EXPECT_FALSE(context.font_registry.release_unowned_fonts());

    first_files.reset();
    EXPECT_FALSE(context.font_registry.release_unowned_fonts()) << "the second document holds both faces";
    EXPECT_TRUE(context.font_registry.library.font_bytes.contains(embedded_font_name(sans)));

    second_files.reset();
    EXPECT_TRUE(context.release_unowned_fonts());
    EXPECT_TRUE(context.fonts_changed);
    FontSet::prepare_frame(context, 1.0f, 2048);
    EXPECT_FALSE(context.font_registry.library.font_bytes.contains(embedded_font_name(sans)));
    EXPECT_FALSE(context.font_registry.library.font_bytes.contains(embedded_font_name(mono)));
    EXPECT_FALSE(context.font_registry.library.families.contains(FontFamily::named(embedded_font_name(mono))));
    EXPECT_EQ(context.font_registry.embedded_bytes(), 0u);
    EXPECT_TRUE(sans_data.expired());
    EXPECT_TRUE(mono_data.expired()) << "the font set of before still holds the bytes";
}
