#include "DocBuilder.h"
#include "DocTestSupport.h"
#include "doc/DocReader.h"
#include "doc/DocxRecords.h"
#include "doc/ModelDump.h"
#include "docx/core/Descendants.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

std::string read_error_of(Bytes const& bytes)
{
    auto model = doc_read(bytes);
    return model.is_error() ? model.error().message() : std::string("read");
}

}

TEST(DocReader, Failures)
{
    DocBuilder good;
    good.text = u"x\r";
    struct Case {
        char const* name;
        Bytes bytes;
        char const* message;
    };
    auto with = [&](auto change) {
        DocBuilder doc = good;
        change(doc);
        return doc.build();
    };
    auto word_only = [&](Bytes word) {
        CompoundFileBuilder file;
        file.add_stream("WordDocument", std::move(word));
        file.add_stream("0Table", good.table_stream());
        return file.build();
    };
    Bytes short_word = good.word_document();
    short_word.resize(897);
    std::vector<Case> const cases = {
        { "fewer than 512 bytes", Bytes(511, 0), "not a compound file: shorter than its 512-byte header" },
        { "no WordDocument", [] { CompoundFileBuilder f; f.add_stream("Data", Bytes(10, 1)); return f.build(); }(), "compound file has no entry /WordDocument" },
        { "WordDocument shorter than the FIB", word_only(short_word), "WordDocument stream is too short for a file information block (897 of 898 bytes)" },
        { "Word 6", with([](DocBuilder& d) { d.nfib = 0x65; d.identifier = 0xA5DC; }), "Word 6.0/95 documents cannot be opened" },
        { "Word 95", with([](DocBuilder& d) { d.nfib = 0x68; }), "Word 6.0/95 documents cannot be opened" },
        { "wrong identifier", with([](DocBuilder& d) { d.identifier = 0x1234; }), "not a Word 97-2003 document (wrong identifier in the file information block)" },
        { "encrypted, before the table stream is opened", with([](DocBuilder& d) { d.flags = 0x0100; d.write_table_stream = false; }), "Encrypted file" },
        { "no table stream", with([](DocBuilder& d) { d.write_table_stream = false; }), "compound file has no entry /0Table" },
        { "1Table asked for, 0Table there", [&] {
             DocBuilder d = good;
             d.flags = 0x0200;
             auto [word, table] = std::pair { d.word_document(), d.table_stream() };
             CompoundFileBuilder f;
             f.add_stream("WordDocument", word);
             f.add_stream("0Table", table);
             return f.build();
         }(),
            "compound file has no entry /1Table" },
        { "good", good.build(), "read" },
        { "no Data stream is no error", with([](DocBuilder&) {}), "read" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_error_of(c.bytes), c.message) << c.name;
}

TEST(DocReader, TableStreamFollowsTheFlagEvenWhenBothExist)
{
    DocBuilder zero;
    zero.text = u"zero\r";
    DocBuilder one;
    one.text = u"zero\r";
    one.flags = 0x0200;
    one.chpx = { { 0, 5, sprms({ { 0x0835, { 1 } } }) } };
    // Both streams, each with the text's formatting of its own flag.
    CompoundFileBuilder file;
    file.add_stream("WordDocument", zero.word_document());
    file.add_stream("0Table", zero.table_stream());
    file.add_stream("1Table", one.table_stream());
    auto model = doc_read(file.build());
    ASSERT_FALSE(model.is_error()) << model.error().message();
    EXPECT_EQ(dump_story(model->body), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"zero\"\n");
}

TEST(DocReader, DefaultsStylesAndSettings)
{
    DocBuilder doc;
    doc.text = u"x\r";
    doc.fonts = { u"Times New Roman", u"Arial" };
    doc.styles = { { u"Normal", 1, 0x0FFF, { Bytes { 0, 0, 0x61, 0x24, 1 }, sprms({ { 0x4A43, { 22, 0 } }, { 0x4A4F, { 1, 0 } } }) } },
        { u"heading 1", 1, 0, { Bytes { 0, 0, 0x07, 0x24, 1 } } } };
    doc.dop = Bytes(56, 0);
    (*doc.dop)[0] = 1;
    auto model = doc_read(doc.build());
    ASSERT_FALSE(model.is_error());
    EXPECT_EQ(docx::write_element_to_string(docx::Element::make<docx::RPr>(model->default_run_properties)), "<w:rPr><w:rFonts w:ascii=\"Arial\" /><w:sz w:val=\"22\" /></w:rPr>");
    EXPECT_EQ(docx::write_element_to_string(docx::Element::make<docx::PPr>(model->default_paragraph_properties)), "<w:pPr><w:jc w:val=\"center\" /></w:pPr>");
    ASSERT_EQ(model->styles.size(), 2u);
    EXPECT_EQ(model->styles[1].style_id, "Heading1");
    EXPECT_EQ(model->styles[1].base, 0);
    EXPECT_EQ(model->styles[0].base, DocStyle::no_base);
    EXPECT_TRUE(model->facing_pages);
    EXPECT_TRUE(model->endnotes_at_section_end);
    // Without a section table: one section of the defaults, its end unknown.
    ASSERT_EQ(model->sections.size(), 1u);
    EXPECT_EQ(model->sections[0], DocSection {});

    // Without a stylesheet: empty defaults and no styles.
    DocBuilder bare;
    bare.text = u"x\r";
    auto plain = doc_read(bare.build());
    ASSERT_FALSE(plain.is_error());
    EXPECT_TRUE(plain->styles.empty());
    EXPECT_EQ(docx::write_element_to_string(docx::Element::make<docx::RPr>(plain->default_run_properties)), "<w:rPr />");
}

TEST(SectionProperties, PageSizeMarginsAndFlags)
{
    auto xml = [](DocSection section) { return docx::write_element_to_string(docx::Element::make<docx::SectPr>(section_properties(section))); };
    DocSection section;
    section.margin_top = -1440;
    section.page_width = 65535;
    EXPECT_EQ(xml(section), "<w:sectPr><w:pgSz w:w=\"65535\" w:h=\"15840\" /><w:pgMar w:top=\"-1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\" /></w:sectPr>");
    section = DocSection {};
    section.title_page = true;
    section.section_endnotes = true;
    EXPECT_EQ(xml(section), "<w:sectPr><w:endnotePr><w:pos w:val=\"sectEnd\" /></w:endnotePr><w:pgSz w:w=\"12240\" w:h=\"15840\" /><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\" /><w:titlePg /></w:sectPr>");
    // A page of width or height 0 takes the default size.
    section = DocSection {};
    section.page_width = 0;
    section.page_height = 20000;
    EXPECT_NE(xml(section).find("<w:pgSz w:w=\"12240\" w:h=\"15840\" />"), std::string::npos);
    EXPECT_EQ(dttm_text(0), "");
    EXPECT_EQ(dttm_text(30 | (9 << 6) | (17 << 11) | (5 << 16) | (123u << 20)), "2023-05-17T09:30:00Z");
}

namespace {

struct Outcome {
    char const* file;
    char const* message;
};

// The corpus files that are refused, and why; every other one opens.
Outcome const refused[] = {
    { "52117.doc", "Word 6.0/95 documents cannot be opened" },
    { "57843.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug49933.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug50955.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug51944.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug60936.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug60942.doc", "Word 6.0/95 documents cannot be opened" },
    { "Bug60942b.doc", "Word 6.0/95 documents cannot be opened" },
    { "Word6.doc", "Word 6.0/95 documents cannot be opened" },
    { "Word6_sections.doc", "Word 6.0/95 documents cannot be opened" },
    { "Word6_sections2.doc", "Word 6.0/95 documents cannot be opened" },
    { "Word95.doc", "Word 6.0/95 documents cannot be opened" },
    { "cn.orthodox.www_divenbog_APRIL_30-APRIL.DOC", "Word 6.0/95 documents cannot be opened" },
    { "word95err.doc", "Word 6.0/95 documents cannot be opened" },
    { "PasswordProtected.doc", "Encrypted file" },
    { "password_password_cryptoapi.doc", "Encrypted file" },
    { "password_tika_binaryrc4.doc", "Encrypted file" },
    { "word2.doc", "not a compound file: no compound-file signature" },
    { "clusterfuzz-testcase-minimized-POIHWPFFuzzer-5074346559012864.doc", "not a Word 97-2003 document (wrong identifier in the file information block)" },
    { "clusterfuzz-testcase-minimized-POIHWPFFuzzer-5418937293340672.doc", "compound file entry /1Table is not a stream" },
};

}

TEST(DocReader, CorpusOutcomes)
{
    std::map<std::string, std::string> expected;
    for (auto const& outcome : refused)
        expected[outcome.file] = outcome.message;
    size_t opened = 0;
    size_t failed = 0;
    for (auto const& path : doc_files(shared_corpus() / "doc/poi")) {
        auto start = std::chrono::steady_clock::now();
        auto model = doc_read(read_bytes(path));
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 30.0) << path.filename();
        std::string name = path.filename().string();
        auto refusal = expected.find(name);
        if (refusal == expected.end()) {
            EXPECT_FALSE(model.is_error()) << name << ": " << model.error().chain();
            opened += !model.is_error();
        } else {
            ASSERT_TRUE(model.is_error()) << name;
            EXPECT_EQ(model.error().message(), refusal->second) << name;
            ++failed;
        }
    }
    EXPECT_EQ(opened, 135u);
    EXPECT_EQ(failed, 20u);
}

// Any folder of documents (QUARVEL_CORPUS): every .doc reads or fails with a message, without
// hanging (the bound is loose: a loaded machine must not fail it), and a model that reads can
// be walked whole.
TEST(DocReader, EveryCorpusDocumentReadsOrFailsCleanly)
{
    for (auto const& path : doc_files(quarvel::test::corpus_dir())) {
        auto start = std::chrono::steady_clock::now();
        auto model = doc_read(read_bytes(path));
        if (model.is_error())
            EXPECT_FALSE(model.error().message().empty()) << path;
        else
            EXPECT_FALSE(dump_model(*model).empty()) << path;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0) << path;
    }
}

// Inputs the fuzzer found faults with (tests/doc/data/fuzz): each reads or fails, none hanging.
TEST(DocReader, FuzzFindings)
{
    size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(data_dir() / "fuzz")) {
        auto start = std::chrono::steady_clock::now();
        auto model = doc_read(read_bytes(entry.path()));
        if (!model.is_error())
            (void)dump_model(*model);
        // A guard against a hang: BM_DocReadFuzzFindings times them.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0) << entry.path().filename();
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST(DocReader, GoldenDumps)
{
    for (char const* name : { "simple.doc", "test-fields.doc", "page-break.doc", "hyperlink.doc", "Lists.doc", "simple-table.doc", "MarkAuthorsTable.doc" }) {
        auto model = doc_read(read_bytes(shared_corpus() / "doc/poi" / name));
        ASSERT_FALSE(model.is_error()) << name << ": " << model.error().chain();
        std::string dump = dump_model(*model);
        auto golden = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/golden" / (std::string(name) + ".txt");
        if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << dump;
            continue;
        }
        std::ifstream in(golden, std::ios::binary);
        ASSERT_TRUE(in) << "missing " << golden << " (QUARVEL_UPDATE_GOLDEN=1 writes it)";
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(dump, expected.str()) << name;
    }
}

TEST(DocReader, RevisionAuthorsOfTheCorpus)
{
    auto model = doc_read(read_bytes(shared_corpus() / "doc/poi/MarkAuthorsTable.doc"));
    ASSERT_FALSE(model.is_error());
    std::string dump = dump_model(*model);
    EXPECT_EQ(dump.find("author=Unknown"), std::string::npos);
    EXPECT_NE(dump.find("ins id="), std::string::npos);
}

namespace {

// The text the oracle compares: paragraphs as lines, tabs, line breaks, symbols as the
// character the file stores for them ("("), inserted text; with `fields`, field instructions.
void append_run_text(std::string& out, docx::R const& run, bool fields)
{
    for (auto const& child : run.children) {
        if (auto const* text = child.as<docx::T>())
            out += text->text;
        else if (auto const* instruction = child.as<docx::InstrText>(); instruction && fields)
            out += ' ' + instruction->text.str() + ' ';
        else if (child.is(docx::Kind::Tab))
            out += '\t';
        else if (child.is(docx::Kind::Br))
            out += '\n';
        else if (child.is(docx::Kind::Sym))
            out += '(';
    }
}

void append_paragraph_text(std::string& out, docx::P const& paragraph, bool fields)
{
    for (auto const& child : paragraph.children) {
        if (auto const* run = child.as<docx::R>())
            append_run_text(out, *run, fields);
        else if (auto const* ins = child.as<docx::Ins>()) {
            for (auto const& inner : ins->children) {
                if (auto const* run = inner.as<docx::R>())
                    append_run_text(out, *run, fields);
            }
        }
    }
    out += '\n';
}

// The paragraphs of tables in order, a cell after the other.
void append_blocks_text(std::string& out, std::span<docx::Element const> blocks, bool fields)
{
    for (auto const& block : blocks) {
        if (auto const* paragraph = block.as<docx::P>())
            append_paragraph_text(out, *paragraph, fields);
        else if (block.is(docx::Kind::Tbl) || block.is(docx::Kind::Tr) || block.is(docx::Kind::Tc))
            append_blocks_text(out, block.children().value_or(std::span<docx::Element const> {}), fields);
    }
}

std::string oracle_text(std::span<docx::Element const> blocks, bool fields)
{
    std::string out;
    append_blocks_text(out, blocks, fields);
    return out;
}

// The notes, then the text boxes of the body, as the oracle compares them.
std::string notes_text(DocModel const& model)
{
    std::string out;
    for (auto const* notes : { &model.footnotes, &model.endnotes }) {
        for (auto const& note : *notes)
            out += oracle_text(note, false);
    }
    {
        docx::Descendants boxes(model.body);
        while (auto step = boxes.next()) {
            if (step->type != docx::WalkStep::Type::Visit || !step->element->is(docx::Kind::TxbxContent))
                continue;
            out += oracle_text(step->element->children().value_or(std::span<docx::Element const> {}), false);
        }
    }
    return out;
}

bool have_program(char const* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Files whose main text differs from the oracle's by more than the bar, and why.
std::map<std::string, std::string> const below_the_bar = {
    { "53446.doc", "antiword prints deleted revisions too" },
    { "Bug52032_3.doc", "antiword prints deleted revisions too" },
    { "Bug47958.doc", "antiword prints the cells of its tables in another order" },
    { "innertable.doc", "antiword prints the cells of nested tables in another order" },
    { "ProblemExtracting.doc", "antiword prints framed paragraphs and table cells in another order" },
    { "Bug44431.doc", "catdoc prints the footer too (headers and footers come with the conversion)" },
    { "Bug53380_2.doc", "the main text is one empty paragraph; catdoc prints the headers and footers" },
    { "Bug53380_4.doc", "the main text is one empty paragraph; catdoc prints the headers and footers" },
    { "endingnote.doc", "catdoc prints the endnote too (notes come with the conversion)" },
    { "footnote.doc", "catdoc prints the footnote, comment and endnote too" },
    { "hyperlink.doc", "catdoc puts blanks around a field's result, splitting words" },
    { "clusterfuzz-testcase-POIHWPFFuzzer-5696094627495936.doc", "fuzzed: both texts are garbage" },
    { "clusterfuzz-testcase-minimized-POIHWPFFuzzer-4892412469968896.doc", "fuzzed: catdoc prints the damaged part differently" },
    { "clusterfuzz-testcase-minimized-POIHWPFFuzzer-5440721166139392.doc", "fuzzed: catdoc prints garbage from the damaged part" },
    { "clusterfuzz-testcase-minimized-POIHWPFFuzzer-4951943183990784.doc", "fuzzed: antiword's text changes now and then between runs (0.96 to 1.0)" },
};

// Files whose notes and text boxes differ from the oracle's by more than the bar, and why.
std::map<std::string, std::string> const notes_below_the_bar = {
    { "footnote.doc", "catdoc prints the comment too" },
    { "test-fields.doc", "antiword prints the text box of the header too (it is in the header part)" },
};

}

TEST(DocReader, MainTextMatchesAntiword)
{
    for (char const* program : { "python3", "antiword", "catdoc" }) {
        if (!have_program(program))
            GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
    }
    auto folder = std::filesystem::temp_directory_path() / ("doc-oracle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto corpus = shared_corpus() / "doc/poi";
    for (auto const& path : doc_files(corpus)) {
        auto model = doc_read(read_bytes(path));
        if (model.is_error())
            continue;
        std::ofstream(folder / (path.filename().string() + ".txt"), std::ios::binary) << oracle_text(model->body, false);
        std::ofstream(folder / (path.filename().string() + ".fields"), std::ios::binary) << oracle_text(model->body, true);
        if (std::string notes = notes_text(*model); !notes.empty())
            std::ofstream(folder / (path.filename().string() + ".notes"), std::ios::binary) << notes;
    }
    std::string command = "python3 '" + (std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/text_oracle.py").string() + "' '" + corpus.string() + "' '" + folder.string() + "'";
    auto [status, output] = quarvel::test::run_command(command);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0) << output;

    size_t compared = 0;
    size_t by_antiword = 0;
    size_t notes_compared = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, ratio, tool, notes;
        std::getline(fields, name, '\t');
        std::getline(fields, ratio, '\t');
        std::getline(fields, tool, '\t');
        std::getline(fields, notes, '\t');
        if (tool == "none")
            continue;
        if (!notes.empty()) {
            ++notes_compared;
            auto known = notes_below_the_bar.find(name);
            if (known == notes_below_the_bar.end())
                EXPECT_GE(std::stod(notes), 0.97) << name << " notes and text boxes against " << tool;
            else
                std::printf("notes below the bar: %s %s (%s): %s\n", name.c_str(), notes.c_str(), tool.c_str(), known->second.c_str());
        }
        ++compared;
        by_antiword += tool.starts_with("antiword");
        double value = std::stod(ratio);
        auto known = below_the_bar.find(name);
        if (tool.ends_with(" unstable"))
            std::printf("not compared: %s %.4f (%s): the tool's output changes between runs\n", name.c_str(), value, tool.c_str());
        else if (known == below_the_bar.end())
            EXPECT_GE(value, 0.97) << name << " against " << tool;
        else
            std::printf("below the bar: %s %.4f (%s): %s\n", name.c_str(), value, tool.c_str(), known->second.c_str());
    }
    EXPECT_GE(compared, 120u);
    EXPECT_GE(by_antiword, 100u);
    EXPECT_GE(notes_compared, 9u);
}
