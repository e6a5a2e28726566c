#include "docx/parts/Builders.h"

#include "docx/core/CharacterData.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/SimpleTypes.h"
#include "xml/Escape.h"

#include <cstdio>

namespace quarvel::docx {

namespace {

std::string escaped(std::string_view plain)
{
    std::string out;
    xml::append_escaped_text(out, plain);
    return out;
}

}

void add_tab(R& run)
{
    run.children.push_back(parse_fixed_element("<w:tab/>"));
}

void add_break(R& run, ST_BrType type)
{
    run.children.push_back(parse_fixed_element("<w:br w:type=\"" + std::string(word_text(type)) + "\"/>"));
}

void add_fld_char(R& run, ST_FldCharType type)
{
    run.children.push_back(parse_fixed_element("<w:fldChar w:fldCharType=\"" + std::string(word_text(type)) + "\" w:dirty=\"off\"/>"));
}

void add_instr_text(R& run, std::string_view instruction)
{
    std::string space = needs_preserved_space(instruction) ? " xml:space=\"preserve\"" : "";
    run.children.push_back(parse_fixed_element("<w:instrText" + space + ">" + escaped(instruction) + "</w:instrText>"));
}

void add_footnote_reference(R& run, int64_t id)
{
    run.children.push_back(parse_fixed_element("<w:footnoteReference w:id=\"" + std::to_string(id) + "\"/>"));
}

void add_endnote_reference(R& run, int64_t id)
{
    run.children.push_back(parse_fixed_element("<w:endnoteReference w:id=\"" + std::to_string(id) + "\"/>"));
}

void set_color(RPr& properties, std::string_view text)
{
    properties.set<Color>(parse_fixed<Color>("<w:color w:val=\"" + HexColor::from_str(text).text() + "\"/>"));
}

void set_color_rgb(RPr& properties, stdx::Color color)
{
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", color.r, color.g, color.b);
    set_color(properties, hex);
}

void set_underline(RPr& properties, std::string_view word)
{
    auto underline = parse_word<ST_Underline>(word).value_or(ST_Underline::None);
    properties.set<U>(parse_fixed<U>("<w:u w:val=\"" + std::string(word_text(underline)) + "\"/>"));
}

void set_character_style(RPr& properties, std::string_view style_id)
{
    properties.set<RStyle>(parse_fixed<RStyle>("<w:rStyle w:val=\"" + escaped(style_id) + "\"/>"));
}

void set_size(RPr& properties, uint64_t half_points)
{
    properties.set<Sz>(parse_fixed<Sz>("<w:sz w:val=\"" + std::to_string(half_points) + "\"/>"));
}

void set_fonts(RPr& properties, RFonts fonts)
{
    properties.set<RFonts>(std::move(fonts));
}

Style hyperlink_style()
{
    return parse_fixed<Style>("<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"000080\"/><w:u w:val=\"single\"/></w:rPr></w:style>");
}

ElementList take_children(P& paragraph)
{
    ElementList children = std::move(paragraph.children);
    paragraph = P {};
    return children;
}

}
