#include "html/ParagraphRecords.h"

#include "docx/core/PartReader.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/Text.h"
#include "docx/elements/fonts/Font.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/T.h"
#include "docx/elements/settings/Settings.h"

#include <array>

namespace quarvel::html {

namespace {

// The run properties of each of the eight formats, parsed once and copied into every run.
struct FixedRecords {
    std::array<docx::RPr, 8> properties;
    docx::Element line_break = docx::parse_fixed_element("<w:br/>");
    docx::Element tab = docx::parse_fixed_element("<w:tab/>");

    FixedRecords()
    {
        for (unsigned index = 0; index < properties.size(); ++index) {
            std::string xml = "<w:rPr>";
            if (index & 1)
                xml += "<w:b/>";
            if (index & 2)
                xml += "<w:i/>";
            if (index & 4)
                xml += "<w:u w:val=\"single\"/>";
            xml += "</w:rPr>";
            properties[index] = docx::parse_fixed<docx::RPr>(xml);
        }
    }
};

FixedRecords const& fixed()
{
    static FixedRecords const records;
    return records;
}

docx::RPr properties_of(TextFormat format)
{
    unsigned index = (format.bold ? 1 : 0) | (format.italic ? 2 : 0) | (format.underline ? 4 : 0);
    return docx::RPr(fixed().properties[index]);
}

RunFormat format_of(docx::R const& run)
{
    RunFormat format;
    auto const* properties = run.rpr();
    if (!properties)
        return format;
    auto is_on = [](auto const* toggle) { return toggle && docx::toggle_is_on(toggle->val); };
    format.bold = is_on(properties->b());
    format.italic = is_on(properties->i());
    format.strike = is_on(properties->strike()) || is_on(properties->dstrike());
    if (auto const* underline = properties->u()) {
        auto value = underline->val.value_or(docx::ST_Underline::Single);
        format.double_underline = value == docx::ST_Underline::Double;
        format.underline = value != docx::ST_Underline::None && !format.double_underline;
    }
    if (auto const* color = properties->color(); color && color->val.value() && !color->val.value()->is_auto) {
        auto value = color->val.value()->color;
        value.a = 255;
        // Opaque black is the default colour.
        if (value != stdx::Color { 0, 0, 0, 255 })
            format.color = value;
    }
    return format;
}

// Visits the elements of a list and, depth first and without recursion, the children of
// each element for which `visit` returns true.
template<typename Visit>
void walk(std::span<docx::Element const> list, Visit const& visit)
{
    struct Level {
        std::span<docx::Element const> list;
        size_t next;
    };
    std::vector<Level> levels { { list, 0 } };
    while (!levels.empty()) {
        auto& level = levels.back();
        if (level.next >= level.list.size()) {
            levels.pop_back();
            continue;
        }
        docx::Element const& element = level.list[level.next++];
        if (!visit(element))
            continue;
        if (auto children = element.children(); children && !children->empty())
            levels.push_back({ *children, 0 });
    }
}

// The pieces of one paragraph's content; a nested paragraph (a text box's) is passed over.
void read_pieces(docx::P const& paragraph, std::vector<CopiedPiece>& pieces)
{
    RunFormat format;
    walk(paragraph.children, [&](docx::Element const& element) {
        if (element.is(docx::Kind::P))
            return false;
        if (auto const* run = element.as<docx::R>())
            format = format_of(*run);
        if (auto const* text = element.as<docx::T>()) {
            if (!pieces.empty() && pieces.back().kind == PastedPiece::Kind::Text && pieces.back().format == format)
                pieces.back().text += text->text;
            else
                pieces.push_back({ PastedPiece::Kind::Text, format, text->text.str() });
        } else if (element.is(docx::Kind::Tab)) {
            pieces.push_back({ PastedPiece::Kind::Tab, format, {} });
        } else if (element.is(docx::Kind::Br)) {
            pieces.push_back({ PastedPiece::Kind::Break, format, {} });
        }
        return true;
    });
}

}

std::vector<std::vector<CopiedPiece>> read_copied_paragraphs(std::span<docx::Element const> blocks)
{
    std::vector<std::vector<CopiedPiece>> paragraphs;
    walk(blocks, [&](docx::Element const& element) {
        auto const* paragraph = element.as<docx::P>();
        if (paragraph)
            read_pieces(*paragraph, paragraphs.emplace_back());
        return !paragraph;
    });
    return paragraphs;
}

docx::Element build_paragraph(std::span<PastedPiece> pieces)
{
    docx::P paragraph;
    size_t runs = 0;
    for (size_t index = 0; index < pieces.size(); ++index)
        runs += index == 0 || pieces[index].format != pieces[index - 1].format ? 1 : 0;
    paragraph.children.reserve(runs);
    size_t index = 0;
    while (index < pieces.size()) {
        docx::R run;
        run.set_rpr(properties_of(pieces[index].format));
        TextFormat format = pieces[index].format;
        // Room for its texts, breaks and tabs: a run of one text holds one element, and a list
        // grows by four at least.
        size_t marks = 0;
        for (size_t at = index; at < pieces.size() && pieces[at].format == format; ++at)
            marks += pieces[at].kind == PastedPiece::Kind::Text ? 0 : 1;
        run.children.reserve(2 * marks + 1);
        std::string text;
        for (; index < pieces.size() && pieces[index].format == format; ++index) {
            auto& piece = pieces[index];
            if (piece.kind == PastedPiece::Kind::Text) {
                // The piece's text taken over when it starts the stretch.
                if (text.empty())
                    text = std::move(piece.text);
                else
                    text += piece.text;
                continue;
            }
            if (!text.empty())
                run.add_text(std::move(text));
            text.clear();
            run.children.push_back((piece.kind == PastedPiece::Kind::Break ? fixed().line_break : fixed().tab).clone());
        }
        if (!text.empty())
            run.add_text(std::move(text));
        paragraph.add_run(std::move(run));
    }
    return docx::Element::make<docx::P>(std::move(paragraph));
}

}
