#include "assistant/tools/ToolParagraphs.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/styles/Style.h"
#include "docx/parts/Sections.h"
#include "docx/style/StyleReference.h"
#include "docx/style/StyleSheet.h"
#include "document/Statistics.h"
#include "stdx/AsciiCase.h"

#include <algorithm>

namespace quarvel::assistant {

namespace {

bool is_outline_level(docx::PPr const* properties)
{
    if (!properties)
        return false;
    auto const* level = properties->outline_lvl();
    if (!level)
        return false;
    auto value = level->val.value();
    // Level 9 is body text.
    return value && *value >= 0 && *value < 9;
}

bool is_heading_name(std::string_view name)
{
    return stdx::starts_with_ignoring_ascii_case(name, "heading") || stdx::equals_ignoring_ascii_case(name, "title")
        || stdx::equals_ignoring_ascii_case(name, "subtitle");
}

// The paragraphs of a body, each with the cursor of its start.
class ParagraphWalk {
public:
    ParagraphWalk(docx::Docx const& document, std::vector<ToolParagraph>& out)
        : m_styles(document.styles)
        , m_out(out)
    {
    }

    // A list of content at `depth` below the path's first `depth` entries: the body (depth 0)
    // or a table cell. Every top-level element counts; in a cell, what holds no text does not.
    void content(std::span<docx::Element const> list, cursor::ElementPath path, uint8_t depth)
    {
        bool const top_level = depth == 0;
        for (size_t i = 0; i < list.size(); ++i) {
            auto const& element = list[i];
            if (!top_level && !cursor::holds_content(element.kind()))
                continue;
            path.depth = depth;
            path.offsets[depth] = static_cast<uint32_t>(i);
            // A block after one that ends a section lies in the next (the canvas places carets
            // by section).
            if (top_level && i > 0 && docx::ends_section(list[i - 1]))
                ++m_section;
            // A cell paragraph sits three levels below its table.
            if (element.is(docx::Kind::Tbl) && depth + 3 < cursor::max_path_depth) {
                table(element, path);
                continue;
            }
            ToolParagraph paragraph;
            paragraph.at = start_of(path);
            paragraph.ends_its_list = i + 1 == list.size();
            if (auto const* p = element.as<docx::P>()) {
                paragraph.text = cursor::element_text(element);
                paragraph.is_paragraph = true;
                paragraph.is_heading = is_heading(*p);
            } else {
                paragraph.text = document::body_block_text(element);
                if (!top_level && paragraph.text.empty())
                    continue;
            }
            m_out.push_back(std::move(paragraph));
        }
    }

private:
    void table(docx::Element const& table, cursor::ElementPath path)
    {
        uint8_t const depth = path.depth;
        auto rows = table.children().value_or(std::span<docx::Element const> {});
        for (size_t j = 0; j < rows.size(); ++j) {
            path.offsets[depth + 1] = static_cast<uint32_t>(j);
            if (!rows[j].is(docx::Kind::Tr)) {
                fixed(rows[j], path, depth + 1);
                continue;
            }
            auto cells = rows[j].children().value_or(std::span<docx::Element const> {});
            for (size_t k = 0; k < cells.size(); ++k) {
                path.offsets[depth + 2] = static_cast<uint32_t>(k);
                if (cells[k].is(docx::Kind::Tc))
                    content(cells[k].children().value_or(std::span<docx::Element const> {}), path, static_cast<uint8_t>(depth + 3));
                else
                    fixed(cells[k], path, depth + 2);
            }
        }
    }

    // Text between a table's rows or cells (a content control around them): shown, never
    // changed; property records and marks pass.
    void fixed(docx::Element const& element, cursor::ElementPath path, size_t depth)
    {
        if (!cursor::holds_content(element.kind()))
            return;
        ToolParagraph paragraph;
        paragraph.text = document::body_block_text(element);
        if (paragraph.text.empty())
            return;
        path.depth = static_cast<uint8_t>(depth);
        paragraph.at = start_of(path);
        m_out.push_back(std::move(paragraph));
    }

    cursor::Cursor start_of(cursor::ElementPath const& path) const
    {
        auto at = cursor::Cursor::start_of(cursor::Story::body(), m_section);
        at.path = path;
        for (size_t level = size_t(path.depth) + 1; level < cursor::max_path_depth; ++level)
            at.path.offsets[level] = 0;
        return at;
    }

    bool is_heading(docx::P const& paragraph) const
    {
        auto const* properties = paragraph.ppr();
        if (is_outline_level(properties))
            return true;
        std::string_view id;
        if (auto const* reference = properties ? properties->p_style() : nullptr)
            id = docx::style_id_of(reference->val);
        else if (auto const* style = m_styles.default_style(docx::ST_StyleType::Paragraph))
            id = style->id();
        if (id.empty())
            return false;
        for (auto link : m_styles.chain(id)) {
            auto const* style = m_styles.find(link);
            if (auto name = style ? style->name() : std::nullopt; name && is_heading_name(*name))
                return true;
        }
        auto const& resolved = m_styles.resolve(id);
        return resolved.p_pr && is_outline_level(&*resolved.p_pr);
    }

    docx::StyleSheet m_styles;
    std::vector<ToolParagraph>& m_out;
    // The section of the top-level block being walked.
    uint64_t m_section { 0 };
};

}

bool ToolParagraph::follows(ToolParagraph const& other) const
{
    return other.at && at && other.precedes(at->path);
}

bool ToolParagraph::precedes(cursor::ElementPath const& path) const
{
    if (!at)
        return false;
    auto const& mine = at->path;
    if (mine.depth != path.depth || mine.last() + 1 != path.last())
        return false;
    return std::equal(mine.offsets.begin(), mine.offsets.begin() + mine.depth, path.offsets.begin());
}

bool ToolParagraph::within(cursor::ElementPath const& path, uint8_t depth) const
{
    if (!at || at->path.depth < depth)
        return false;
    return std::equal(at->path.offsets.begin(), at->path.offsets.begin() + depth + 1, path.offsets.begin());
}

std::vector<ToolParagraph> tool_paragraphs(document::OpenDocument const& document)
{
    std::vector<ToolParagraph> out;
    if (document.is_pdf) {
        for (auto& block : document.plain_text_blocks())
            out.push_back(ToolParagraph { std::move(block.text), std::nullopt, false, false, false });
        return out;
    }
    ParagraphWalk(document.docx, out).content(document.docx.document.body.children, {}, 0);
    return out;
}

}
