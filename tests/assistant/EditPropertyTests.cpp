#include "CursorFixture.h"
#include "ToolFixture.h"
#include "assistant/tools/DraftTools.h"
#include "assistant/tools/EditTools.h"
#include "document/Editor.h"

#include <random>

namespace quarvel::assistant {

namespace {

using Blocks = std::vector<std::string>;
using test::batch;
using test::blocks_of;
using test::insert;
using test::remove;
using test::replace;

// Each top-level element of the body as XML.
std::vector<std::string> elements_xml(document::DocumentHandle const& handle)
{
    std::vector<std::string> out;
    for (auto const& element : handle.read()->docx.document.body.children)
        out.push_back(cursor::test::xml_of(element));
    return out;
}

// A body of mixed content: a paragraph whose first word is bold and the rest italic, one
// with a comment reference, one with a drawing, a table, then plain paragraphs.
std::string built_body(std::mt19937& random)
{
    std::string xml;
    std::uniform_int_distribution<int> words(1, 4);
    auto plain = [&](int number) {
        std::string text = "Plain" + std::to_string(number);
        for (int i = words(random); i > 0; --i)
            text += " word" + std::to_string(i);
        return document::test::paragraph_xml(text);
    };
    xml += R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Bold </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>italic tail</w:t></w:r></w:p>)";
    xml += plain(1);
    xml += R"(<w:p><w:r><w:t xml:space="preserve">Noted | clause </w:t></w:r><w:r><w:commentReference w:id="0"/></w:r><w:r><w:t xml:space="preserve"> end</w:t></w:r></w:p>)";
    xml += R"(<w:p><w:r><w:t xml:space="preserve">Picture </w:t><w:drawing/></w:r><w:r><w:t xml:space="preserve"> caption</w:t></w:r></w:p>)";
    xml += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    for (int i = 2; i < 2 + words(random); ++i)
        xml += plain(i);
    return xml;
}

// A new text for a paragraph: its words with the last one changed (the first kept), or a
// fresh sentence holding a "|".
std::string changed_text(std::string const& old_text, std::mt19937& random, int step)
{
    if (random() % 4 == 0)
        return "New | text " + std::to_string(step);
    auto space = old_text.rfind(' ');
    std::string head = space == std::string::npos ? old_text : old_text.substr(0, space + 1);
    if (space == std::string::npos)
        head += ' ';
    return head + "changed" + std::to_string(step);
}

struct Operation {
    Tool const* tool;
    nlohmann::json arguments;
    Blocks expected;
};

DraftSectionTool const draft;
CopyClauseTool const copy;

// The paragraphs (not the table) of the blocks.
std::vector<size_t> paragraph_ids(Blocks const& blocks, std::vector<bool> const& is_paragraph)
{
    std::vector<size_t> ids;
    for (size_t id = 0; id < blocks.size(); ++id) {
        if (is_paragraph[id])
            ids.push_back(id);
    }
    return ids;
}

Operation pick_operation(Blocks const& blocks, std::vector<bool> const& is_paragraph, Blocks const& source, std::mt19937& random, int step)
{
    auto ids = paragraph_ids(blocks, is_paragraph);
    auto any_id = [&] { return ids[random() % ids.size()]; };
    // Insertion points before a paragraph or at the end (text put before a table would be
    // anchored in the table, which is refused).
    auto any_gap = [&] {
        for (;;) {
            auto gap = static_cast<size_t>(random() % (blocks.size() + 1));
            if (gap == blocks.size() || is_paragraph[gap])
                return gap;
        }
    };
    Blocks expected = blocks;
    switch (random() % 6) {
    case 0: {
        size_t id = any_id();
        expected[id] = changed_text(blocks[id], random, step);
        return { &replace, { { "document_index", 0 }, { "paragraph_id", id }, { "new_text", expected[id] } }, expected };
    }
    case 1: {
        size_t before = any_gap();
        std::string text = "Inserted " + std::to_string(step);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(before), text);
        return { &insert, { { "document_index", 0 }, { "before_id", before }, { "text", text } }, expected };
    }
    case 2: {
        // A paragraph between paragraphs: the removal of one beside a table is anchored in the
        // table and refused.
        size_t id = any_id();
        for (int tries = 0; tries < 50 && ((id > 0 && !is_paragraph[id - 1]) || (id + 1 < blocks.size() && !is_paragraph[id + 1])); ++tries)
            id = any_id();
        if ((id > 0 && !is_paragraph[id - 1]) || (id + 1 < blocks.size() && !is_paragraph[id + 1])) {
            expected[id] = changed_text(blocks[id], random, step);
            return { &replace, { { "document_index", 0 }, { "paragraph_id", id }, { "new_text", expected[id] } }, expected };
        }
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(id));
        return { &remove, { { "document_index", 0 }, { "paragraph_id", id } }, expected };
    }
    case 3: {
        nlohmann::json edits = nlohmann::json::array();
        for (int n = 0; n < 3; ++n) {
            size_t id = any_id();
            expected[id] = changed_text(expected[id], random, step * 10 + n);
            edits.push_back({ { "paragraph_id", id }, { "new_text", expected[id] } });
        }
        return { &batch, { { "document_index", 0 }, { "edits", edits } }, expected };
    }
    case 4: {
        size_t before = any_gap();
        Blocks section { "Heading " + std::to_string(step), "Body | of " + std::to_string(step) };
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(before), section.begin(), section.end());
        return { &draft, { { "document_index", 0 }, { "before_id", before }, { "paragraphs", section } }, expected };
    }
    default: {
        size_t first = random() % source.size();
        size_t last = first + random() % (source.size() - first);
        size_t before = any_gap();
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(before), source.begin() + static_cast<std::ptrdiff_t>(first), source.begin() + static_cast<std::ptrdiff_t>(last + 1));
        return { &copy, { { "source_index", 1 }, { "start_paragraph", first }, { "end_paragraph", last }, { "target_index", 0 }, { "before_id", before } }, expected };
    }
    }
}

std::vector<bool> paragraph_flags(document::DocumentHandle const& handle)
{
    std::vector<bool> out;
    for (auto const& element : handle.read()->docx.document.body.children)
        out.push_back(element.is(docx::Kind::P));
    return out;
}

}

// Random tool calls on built documents, applied as the interface applies them: the blocks are
// the expected pieces, elements no call touched stay byte for byte, the bold first word keeps
// its run, and undoing every step gives the original back.
TEST(EditProperties, SeededToolCallsLandWhereTheyShouldAndUndoWhole)
{
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        quarvel::assistant::test::ContextBuilder documents;
        auto target = documents.add("target.docx", built_body(random));
        documents.add("source.docx", quarvel::assistant::test::paragraphs_xml({ "Source one", "Source | two", "Source three" }));
        Blocks const source = blocks_of(documents.context.documents[1].handle);
        auto const original = elements_xml(target);
        document::Editor editor;
        size_t steps = 0;
        for (int step = 0; step < 6; ++step) {
            auto blocks = blocks_of(target);
            auto flags = paragraph_flags(target);
            auto before_xml = elements_xml(target);
            auto operation = pick_operation(blocks, flags, source, random, step);
            // As the model sends them: parsed text, where counts read as unsigned.
            auto output = operation.tool->execute(nlohmann::json::parse(operation.arguments.dump()), documents.context);
            ASSERT_FALSE(output.is_error()) << "seed " << seed << ": " << operation.arguments.dump() << ": " << output.error().message();
            ASSERT_EQ(output->actions.size(), 1u);
            auto& edit = std::get<DocumentAction::Edit>(output->actions[0].value);
            EXPECT_EQ(edit.change_count, target.read()->change_count());
            // One tool call is at most one request: one undo step.
            ASSERT_LE(edit.edits.size(), 1u);
            for (auto& request : edit.edits) {
                editor.queue_request(target, std::move(request));
                ASSERT_EQ(editor.drain(), 1u) << "seed " << seed;
                ++steps;
            }
            EXPECT_EQ(blocks_of(target), operation.expected) << "seed " << seed << ": " << operation.arguments.dump();
            // The table is never touched and the bold run keeps its first word.
            auto after_xml = elements_xml(target);
            auto const table = std::find_if(before_xml.begin(), before_xml.end(), [](auto const& xml) { return xml.starts_with("<w:tbl"); });
            ASSERT_NE(table, before_xml.end());
            EXPECT_NE(std::find(after_xml.begin(), after_xml.end(), *table), after_xml.end()) << "seed " << seed;
            bool const bold_kept = std::any_of(after_xml.begin(), after_xml.end(), [](auto const& xml) {
                return xml.find("<w:b /></w:rPr><w:t xml:space=\"preserve\">Bold ") != std::string::npos;
            });
            // While a paragraph still starts with the bold word, that word keeps its run.
            bool const bold_expected = std::any_of(operation.expected.begin(), operation.expected.end(), [](auto const& text) { return text.starts_with("Bold "); });
            if (bold_expected) {
                EXPECT_TRUE(bold_kept) << "seed " << seed << ": " << operation.arguments.dump();
            }
            // Every paragraph whose text did not change keeps its XML whole when nothing was
            // inserted or removed.
            if (operation.expected.size() == blocks.size()) {
                for (size_t id = 0; id < blocks.size(); ++id) {
                    if (blocks[id] == operation.expected[id]) {
                        EXPECT_EQ(after_xml[id], before_xml[id]) << "seed " << seed << " block " << id;
                    }
                }
            }
        }
        for (size_t i = 0; i < steps; ++i)
            document::undo(*target.write());
        EXPECT_EQ(elements_xml(target), original) << "seed " << seed;
    }
}

}
