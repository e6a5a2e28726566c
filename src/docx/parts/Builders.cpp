/*
 * Composes short WordprocessingML strings, parses them into elements and either appends these to a
 * run's children or sets them as typed properties, so new content takes the same form as parsed
 * content. The remaining functions walk or empty existing element trees to find the first text or
 * free a paragraph's children.
 */
#include "docx/parts/Builders.h"

#include "docx/core/CharacterData.h"
#include "docx/elements/run/T.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/SimpleTypes.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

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
    // The word comes from the enumeration and not from a caller's text, so it needs no escaping.
    run.children.push_back(parse_fixed_element("<w:br w:type=\"" + std::string(word_text(type)) + "\"/>"));
}

void add_fld_char(R& run, ST_FldCharType type)
{
    run.children.push_back(parse_fixed_element("<w:fldChar w:fldCharType=\"" + std::string(word_text(type)) + "\" w:dirty=\"off\"/>"));
}

void add_instr_text(R& run, std::string_view instruction)
{
    // Without xml:space="preserve" a consumer may drop the blanks at either end, turning " PAGE "
    // into "PAGE".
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
    // The caller's text passes through HexColor first, so only its normalised form is put into the
    // XML.
    properties.set<Color>(parse_fixed<Color>("<w:color w:val=\"" + HexColor::from_str(text).text() + "\"/>"));
}

void set_color_rgb(RPr& properties, stdx::Color color)
{
    // Six digits and the terminating null. Red 0, green 0, blue 128 gives "000080".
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

void set_bold(RPr& properties)
{
    properties.set<B>(parse_fixed<B>("<w:b/>"));
}

void set_strike(RPr& properties)
{
    properties.set<Strike>(parse_fixed<Strike>("<w:strike w:val=\"on\"/>"));
}

void set_run_color(R& run, std::string_view hex)
{
    // The cast matters because isxdigit is undefined for negative char values. "ff00aa" passes and
    // keeps its case, while "auto" has four characters and goes through set_color.
    bool is_six_digits = hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!is_six_digits) {
        set_color(run.ensure_rpr(), hex);
        return;
    }
    // The text can be inserted unescaped because the check above has left only hex digits.
    run.ensure_rpr().set<Color>(parse_fixed<Color>("<w:color w:val=\"" + std::string(hex) + "\"/>"));
}

void set_justification(PPr& properties, std::string_view word)
{
    auto justification = parse_word<ST_Jc>(word).value_or(ST_Jc::Left);
    properties.set<Jc>(parse_fixed<Jc>("<w:jc w:val=\"" + std::string(word_text(justification)) + "\"/>"));
}

void add_hyperlink_run(Element& hyperlink, R run)
{
    set_character_style(run.ensure_rpr(), "Hyperlink");
    if (auto* children = hyperlink.children_mut())
        children->push_back(Element::make<R>(std::move(run)));
}

void set_size(RPr& properties, uint64_t half_points)
{
    // The unit is half a point, so 24 means 12 pt.
    properties.set<Sz>(parse_fixed<Sz>("<w:sz w:val=\"" + std::to_string(half_points) + "\"/>"));
}

void set_fonts(RPr& properties, RFonts fonts)
{
    properties.set<RFonts>(std::move(fonts));
}

Style hyperlink_style()
{
    // The styleId has to match the one add_hyperlink_run gives its runs. Change both together.
    return parse_fixed<Style>("<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"000080\"/><w:u w:val=\"single\"/></w:rPr></w:style>");
}

ElementList take_children(P& paragraph)
{
    // The children are moved out before the paragraph is replaced; in the other order they would
    // be destroyed with it.
    ElementList children = std::move(paragraph.children);
    paragraph = P {};
    return children;
}

T* first_text(Element& root)
{
    // An explicit stack takes the place of recursion, so deep nesting doesn't use up the call
    // stack.
    std::vector<Element*> stack { &root };
    while (!stack.empty()) {
        auto* element = stack.back();
        stack.pop_back();
        if (auto* text = element->as<T>())
            return text;
        if (auto* children = element->children_mut()) {
            // Children are pushed last to first so that the first is popped next, which keeps
            // document order. For [a, b] the stack gets b, then a, and a with its whole subtree is
            // visited before b.
            for (size_t i = children->size(); i-- > 0;)
                stack.push_back(&(*children)[i]);
        }
    }
    return nullptr;
}

namespace {

// Depth-first search that leaves in `path` the indices leading to the match.
bool find_first_text_paragraph(Element& element, std::vector<uint64_t>& path)
{
    // The descent ends at the outermost paragraph. first_text looks through everything below it,
    // so text in a nested paragraph counts for the outer one.
    if (element.is(Kind::P))
        return first_text(element) != nullptr;
    auto* children = element.children_mut();
    if (!children)
        return false;
    for (size_t i = 0; i < children->size(); ++i) {
        // The index is pushed before the descent and popped if nothing is found, so a success
        // leaves just the route. Text in the second row of a leading table may give {0, 1, 0, 0}:
        // table, row, cell, paragraph.
        path.push_back(i);
        if (find_first_text_paragraph((*children)[i], path))
            return true;
        path.pop_back();
    }
    return false;
}

}

std::vector<uint64_t> first_text_paragraph_path(Element& root)
{
    std::vector<uint64_t> path;
    if (!find_first_text_paragraph(root, path))
        path.clear();
    return path;
}

}
