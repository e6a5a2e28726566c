/*
 * Writes a document model as text in two ways: an indented dump of structure and properties, and
 * the bare text of a story. For the dump, dump_block hands paragraphs to dump_paragraph and walks
 * a table down to its cells, whose blocks come back to dump_block with a deeper indent. For the
 * bare text, append_blocks_text makes a similar descent but keeps just the text and tabs of runs.
 * Everything is appended to one string in document order, and the model is left unchanged.
 */
#include "doc/ModelDump.h"

#include "docx/core/PartReader.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/TrPr.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"

namespace quarvel::doc {

namespace {

// Puts a run on one line: its properties if it has any, then its children in order. Text stands in
// quotes without escaping, so a quote or line break inside it appears as it is; other children are
// written as elements.
void dump_run(std::string& out, docx::R const& run, std::string const& indent)
{
    out += indent + "r";
    if (run.rpr()) {
        out += ' ';
        out += docx::write_element_to_string(docx::Element::make<docx::RPr>(*run.rpr()));
    }
    for (auto const& child : run.children) {
        out += ' ';
        if (auto const* text = child.as<docx::T>())
            out += '"' + text->text.str() + '"';
        else
            out += docx::write_element_to_string(child);
    }
    out += '\n';
}

// Serves both Ins and Del, which offer the same id, author, date and children. The heading line
// goes two spaces deeper than the paragraph and the runs four, so a tracked run can be told from a
// plain one by its indent. Children that are not runs leave no line.
template<typename Container>
void dump_container(std::string& out, char const* name, Container const& container, std::string const& indent)
{
    out += indent + "  " + name;
    if (auto id = container.id())
        out += " id=" + std::to_string(*id);
    if (auto author = container.author())
        out += " author=" + std::string(*author);
    if (auto date = container.date())
        out += " date=" + std::string(*date);
    out += '\n';
    for (auto const& child : container.children) {
        // The word template is needed because the type of child depends on Container.
        if (auto const* run = child.template as<docx::R>())
            dump_run(out, *run, indent + "    ");
    }
}

// Adds the text of a run as a reader would see it, with a tab element as a tab character. Other
// children, such as properties or drawings, add nothing.
void append_text(std::string& out, docx::R const& run)
{
    for (auto const& child : run.children) {
        if (auto const* text = child.as<docx::T>())
            out += text->text;
        else if (child.is(docx::Kind::Tab))
            out += '\t';
    }
}

void dump_paragraph(std::string& out, docx::P const& paragraph, std::string const& indent)
{
    out += indent + "p";
    if (paragraph.ppr()) {
        out += ' ';
        out += docx::write_element_to_string(docx::Element::make<docx::PPr>(*paragraph.ppr()));
    }
    out += '\n';
    for (auto const& child : paragraph.children) {
        if (auto const* run = child.as<docx::R>())
            dump_run(out, *run, indent + "  ");
        else if (auto const* ins = child.as<docx::Ins>())
            dump_container(out, "ins", *ins, indent);
        else if (auto const* del = child.as<docx::Del>())
            dump_container(out, "del", *del, indent);
        else
            out += indent + "  " + docx::write_element_to_string(child) + '\n';
    }
}

// A table row's or cell's properties: the first child when it is the given kind.
template<typename Record>
std::string properties_of(docx::Element const& element)
{
    // An element without a child list counts as one with no children.
    auto children = element.children().value_or(std::span<docx::Element const> {});
    // Just the first child is looked at. The leading space is part of the result, so callers can
    // append it directly and get nothing extra when there are no properties.
    if (!children.empty() && children.front().as<Record>())
        return ' ' + docx::write_element_to_string(children.front());
    return {};
}

// Writes one block at the given indent. A table at indent 0 has its rows at 2, its cells at 4 and
// the cells' blocks at 6; a table nested in a cell starts again from there, so the depth of the
// recursion follows the nesting of the tables.
void dump_block(std::string& out, docx::Element const& block, std::string const& indent)
{
    if (auto const* paragraph = block.as<docx::P>()) {
        dump_paragraph(out, *paragraph, indent);
        return;
    }
    auto const* table = block.as<docx::Tbl>();
    if (!table) {
        // A block that is neither paragraph nor table goes on a line of its own as an element.
        out += indent + docx::write_element_to_string(block) + '\n';
        return;
    }
    out += indent + "tbl" + properties_of<docx::TblPr>(block) + '\n';
    if (auto const* grid = table->tbl_grid()) {
        out += indent + "  grid";
        for (auto const* column : grid->columns())
            out += ' ' + std::to_string(column->width());
        out += '\n';
    }
    for (auto const& row : table->children) {
        // This also passes over the table's properties and grid, which are handled above.
        if (!row.is(docx::Kind::Tr))
            continue;
        out += indent + "  tr" + properties_of<docx::TrPr>(row) + '\n';
        for (auto const& cell : row.children().value_or(std::span<docx::Element const> {})) {
            if (!cell.is(docx::Kind::Tc))
                continue;
            out += indent + "    tc" + properties_of<docx::TcPr>(cell) + '\n';
            for (auto const& inner : cell.children().value_or(std::span<docx::Element const> {})) {
                // The cell's properties belong to the tc line and are not repeated as a block.
                if (!inner.is(docx::Kind::TcPr))
                    dump_block(out, inner, indent + "      ");
            }
        }
    }
}

}

std::string dump_story(DocStory const& blocks)
{
    std::string out;
    for (auto const& block : blocks)
        dump_block(out, block, "");
    return out;
}

// Writes the model's tables first (defaults, styles, sections, lists, pictures), then the stories:
// body, footnotes, endnotes, headers and footers. Styles, pictures and header sets are numbered
// from 0 by their index, while overrides and notes are numbered from 1.
std::string dump_model(DocModel const& model)
{
    std::string out = "defaults " + docx::write_element_to_string(docx::Element::make<docx::RPr>(model.default_run_properties)) + ' '
        + docx::write_element_to_string(docx::Element::make<docx::PPr>(model.default_paragraph_properties)) + '\n';
    for (size_t i = 0; i < model.styles.size(); ++i) {
        DocStyle const& style = model.styles[i];
        // Slots of kind 0 are left out but still count, so the printed numbers can have gaps and
        // stay equal to the indexes in model.styles.
        if (style.kind == 0)
            continue;
        out += "style " + std::to_string(i) + " kind=" + std::to_string(style.kind) + " id=" + style.style_id + " name=" + style.name;
        if (style.base != DocStyle::no_base)
            out += " base=" + std::to_string(style.base);
        if (style.paragraph_properties)
            out += ' ' + docx::write_element_to_string(docx::Element::make<docx::PPr>(*style.paragraph_properties));
        if (style.run_properties)
            out += ' ' + docx::write_element_to_string(docx::Element::make<docx::RPr>(*style.run_properties));
        out += '\n';
    }
    // The flags are printed as 0 or 1.
    out += "facing_pages=" + std::to_string(model.facing_pages) + " endnotes_at_section_end=" + std::to_string(model.endnotes_at_section_end) + '\n';
    for (DocSection const& section : model.sections) {
        // The conditionals need their parentheses, as + binds more tightly than ?:. The two flags
        // at the end appear only when set, and the section lines carry no number: their order is
        // the index.
        out += "section end=" + (section.end_cp == DocSection::unknown_end ? std::string("unknown") : std::to_string(section.end_cp)) + " page=" + std::to_string(section.page_width) + "x"
            + std::to_string(section.page_height) + " margins=" + std::to_string(section.margin_top) + "," + std::to_string(section.margin_right) + "," + std::to_string(section.margin_bottom) + ","
            + std::to_string(section.margin_left) + " header=" + std::to_string(section.header_distance) + " footer=" + std::to_string(section.footer_distance)
            + " gutter=" + std::to_string(section.gutter) + (section.title_page ? " title_page" : "") + (section.section_endnotes ? " section_endnotes" : "") + '\n';
    }
    for (DocList const& list : model.lists) {
        out += "list " + std::to_string(list.lsid) + (list.simple ? " simple" : "") + '\n';
        for (DocListLevel const& level : list.levels)
            out += "  level start=" + std::to_string(level.start) + " format=" + std::to_string(level.number_format) + " jc=" + std::to_string(level.justification) + " text=" + level.level_text + '\n';
    }
    for (size_t i = 0; i < model.list_overrides.size(); ++i)
        out += "override " + std::to_string(i + 1) + " list=" + std::to_string(model.list_overrides[i]) + '\n';
    // The picture's bytes are given as a count, and goal and scale as stored, before
    // picture_extent turns them into EMU.
    for (size_t k = 0; k < model.media.size(); ++k) {
        DocMedia const& media = model.media[k];
        out += "picture " + std::to_string(k) + " " + picture_extension(media.format) + " bytes=" + std::to_string(media.data.size()) + " goal=" + std::to_string(media.goal_width) + "x"
            + std::to_string(media.goal_height) + " scale=" + std::to_string(media.scale_x) + "," + std::to_string(media.scale_y) + '\n';
    }
    // The two counts are written only above zero, so a model that lost no pictures has neither
    // line.
    if (model.pictures_left_out > 0)
        out += "pictures left out " + std::to_string(model.pictures_left_out) + '\n';
    if (model.pictures_not_converted > 0)
        out += "pictures not converted " + std::to_string(model.pictures_not_converted) + '\n';
    out += dump_story(model.body);
    for (size_t i = 0; i < model.footnotes.size(); ++i)
        out += "footnote " + std::to_string(i + 1) + '\n' + dump_story(model.footnotes[i]);
    for (size_t i = 0; i < model.endnotes.size(); ++i)
        out += "endnote " + std::to_string(i + 1) + '\n' + dump_story(model.endnotes[i]);
    for (size_t i = 0; i < model.headers_footers.size(); ++i) {
        HeaderFooterSet const& set = model.headers_footers[i];
        // The same six stories in the same order as convert_headers_footers takes them. The array
        // holds pointers, so no story is copied.
        std::pair<char const*, DocStory const*> const stories[] = { { "even header", &set.even_header }, { "default header", &set.default_header }, { "even footer", &set.even_footer },
            { "default footer", &set.default_footer }, { "first header", &set.first_header }, { "first footer", &set.first_footer } };
        for (auto [name, story] : stories) {
            if (!story->empty())
                out += "section " + std::to_string(i) + " " + name + '\n' + dump_story(*story);
        }
    }
    return out;
}

namespace {

// Gives the paragraph's text with tracked changes taken as accepted: inserted runs count, and a
// Del falls through both tests. Runs "a", inserted "b" and deleted "c" give "ab" and a line break.
// An empty paragraph still gives its line break.
void append_paragraph_text(std::string& out, docx::P const& paragraph)
{
    for (auto const& child : paragraph.children) {
        if (auto const* run = child.as<docx::R>())
            append_text(out, *run);
        else if (auto const* ins = child.as<docx::Ins>()) {
            for (auto const& inner : ins->children) {
                if (auto const* run = inner.as<docx::R>())
                    append_text(out, *run);
            }
        }
    }
    out += '\n';
}

// Goes down through tables, rows and cells alike by their generic child lists; property elements
// match neither test and are passed over. Cells have no separator of their own, so a row with the
// cells "A" and "B" gives two lines.
void append_blocks_text(std::string& out, std::span<docx::Element const> blocks)
{
    for (auto const& block : blocks) {
        if (auto const* paragraph = block.as<docx::P>()) {
            append_paragraph_text(out, *paragraph);
        } else if (block.is(docx::Kind::Tbl) || block.is(docx::Kind::Tr) || block.is(docx::Kind::Tc)) {
            append_blocks_text(out, block.children().value_or(std::span<docx::Element const> {}));
        }
    }
}

}

// Returns the bare text of a story, each paragraph closed by a line break; an empty story gives an
// empty string.
std::string story_text(DocStory const& blocks)
{
    std::string out;
    append_blocks_text(out, blocks);
    return out;
}

}
