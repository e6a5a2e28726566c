/*
 * Builds each record by writing its fixed part as XML text, parsing that into a typed element and
 * then attaching the properties or blocks that already exist as elements. Document text goes into
 * the XML through escaping, while properties and blocks are moved and never pass through text.
 * Header and footer roots start with only the w and r prefixes; declare_used_prefixes can then add
 * the drawing prefixes, and it has to see the finished content to find them.
 */
#include "doc/PackageRecords.h"

#include "docx/core/PartReader.h"
#include "docx/core/Namespaces.h"
#include "docx/core/GenericElement.h"
#include "docx/elements/numbering/Lvl.h"
#include "xml/Escape.h"

#include <array>

namespace quarvel::doc {

namespace {

// Only the value is escaped; the name goes in as it stands and must be a valid element name with
// its prefix.
void val(std::string& xml, std::string_view name, std::string_view plain)
{
    xml += '<';
    xml += name;
    xml += " w:val=\"";
    xml::append_escaped_text(xml, plain);
    xml += "\"/>";
}

constexpr std::string_view main_and_relationships = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

struct Prefix {
    std::string_view prefix;
    std::string_view uri;
};
// The place in this table is also the index of the prefix's flag in declare_used_prefixes, and
// declarations are appended in this order.
constexpr std::array<Prefix, 5> drawing_prefixes { {
    { "wp", docx::namespaces::wordprocessing_drawing },
    { "a", docx::namespaces::drawingml },
    { "pic", docx::namespaces::picture },
    { "v", docx::namespaces::vml },
    { "o", docx::namespaces::office },
} };

}

docx::Style style_record(DocStyle&& style, std::string_view based_on, bool is_default)
{
    static char const* const types[5] = { "", "paragraph", "character", "table", "numbering" };
    std::string xml = "<w:style w:type=\"";
    // A kind above 4 takes the empty word at 0 instead of reading past the table: kind 2 gives
    // "character", kind 9 gives "".
    xml += types[style.kind <= 4 ? style.kind : 0];
    xml += '"';
    if (is_default)
        xml += " w:default=\"1\"";
    xml += " w:styleId=\"";
    xml::append_escaped_text(xml, style.style_id);
    xml += "\">";
    val(xml, "w:name", style.name);
    if (!based_on.empty())
        val(xml, "w:basedOn", based_on);
    xml += "</w:style>";
    auto record = docx::parse_fixed<docx::Style>(xml);
    // Set after parsing, because the properties are elements already; moving them leaves the given
    // style without its own.
    if (style.paragraph_properties)
        record.set_child(docx::Element::make<docx::PPr>(std::move(*style.paragraph_properties)));
    if (style.run_properties)
        record.set_child(docx::Element::make<docx::RPr>(std::move(*style.run_properties)));
    return record;
}

std::string_view number_format_word(uint8_t code)
{
    // Code 0 has no case of its own and comes out as "decimal" through the default.
    switch (code) {
    case 1: return "upperRoman";
    case 2: return "lowerRoman";
    case 3: return "upperLetter";
    case 4: return "lowerLetter";
    case 5: return "ordinal";
    case 6: return "cardinalText";
    case 7: return "ordinalText";
    case 22: return "decimalZero";
    case 23: return "bullet";
    case 255: return "none";
    default: return "decimal";
    }
}

docx::AbstractNum abstract_num_record(uint64_t id, std::vector<LevelRecord>&& levels)
{
    auto definition = docx::parse_fixed<docx::AbstractNum>("<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\"/>");
    for (LevelRecord& level : levels) {
        // The children are written in the order the schema wants them in a level: start, numFmt,
        // pStyle, lvlText, lvlJc. The level's number comes from its index field, not from its
        // place in the vector.
        std::string xml = "<w:lvl w:ilvl=\"" + std::to_string(level.index) + "\">";
        val(xml, "w:start", std::to_string(level.start));
        val(xml, "w:numFmt", number_format_word(level.number_format));
        if (!level.paragraph_style.empty())
            val(xml, "w:pStyle", level.paragraph_style);
        val(xml, "w:lvlText", level.level_text);
        // 1 is centre and 2 is right; 0 and any other value fall back to left.
        val(xml, "w:lvlJc", level.justification == 1 ? "center" : level.justification == 2 ? "right" : "left");
        xml += "</w:lvl>";
        auto record = docx::parse_fixed<docx::Lvl>(xml);
        if (level.paragraph_properties)
            record.set_child(docx::Element::make<docx::PPr>(std::move(*level.paragraph_properties)));
        if (level.run_properties)
            record.set_child(docx::Element::make<docx::RPr>(std::move(*level.run_properties)));
        definition.add_level(std::move(record));
    }
    return definition;
}

docx::Num num_record(uint64_t id, uint64_t abstract_id)
{
    // The abstract id must be one that was given to abstract_num_record: num_record(3, 1) makes
    // instance 3 count by definition 1. Both are plain integers, so nothing needs escaping.
    return docx::parse_fixed<docx::Num>("<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstract_id) + "\"/></w:num>");
}

docx::Settings settings_record(bool even_and_odd_headers, bool endnotes_at_section_end)
{
    std::string xml = "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    // Each element is written only when asked for; leaving it out gives the format's default,
    // which is no separate even headers and endnotes at the end of the document.
    if (even_and_odd_headers)
        xml += "<w:evenAndOddHeaders w:val=\"on\"/>";
    if (endnotes_at_section_end)
        xml += "<w:endnotePr><w:pos w:val=\"sectEnd\"/></w:endnotePr>";
    xml += "</w:settings>";
    return docx::parse_fixed<docx::Settings>(xml);
}

docx::Element note_record(docx::Kind note_kind, int64_t id, DocStory&& blocks)
{
    std::string name(docx::kind_xml_name(note_kind));
    docx::Element note = docx::parse_fixed_element("<" + name + " w:id=\"" + std::to_string(id) + "\"/>");
    // The result is used unchecked, so note_kind must be a kind whose element can hold children.
    auto& children = *note.children_mut();
    // Room for at least one, as an empty story still gets a paragraph below.
    children.reserve(std::max<size_t>(blocks.size(), 1));
    for (docx::Element& block : blocks)
        children.push_back(std::move(block));
    if (children.empty())
        children.push_back(docx::Element::make<docx::P>());
    return note;
}

docx::Element header_footer_record(docx::Kind kind, DocStory&& blocks)
{
    std::string name(docx::kind_xml_name(kind));
    // The root stands at the top of its own part, so it declares its namespaces itself. Unlike a
    // note, it stays empty when there are no blocks.
    docx::Element root = docx::parse_fixed_element("<" + name + std::string(main_and_relationships) + "/>");
    auto& children = *root.children_mut();
    children.reserve(blocks.size());
    for (docx::Element& block : blocks)
        children.push_back(std::move(block));
    return root;
}

docx::Element page_break_run()
{
    // Parsed at the first call only; each caller gets a clone it can move into a tree while the
    // shared run stays as it was.
    static docx::Element const run = docx::parse_fixed_element("<w:r><w:br w:type=\"page\"/></w:r>");
    return run.clone();
}

void declare_used_prefixes(docx::KeptAttributes& attributes, std::span<docx::Element const> content)
{
    std::array<bool, drawing_prefixes.size()> used {};
    // Texts and marks hold nothing: the walk does not ask them for children.
    auto is_leaf = [](docx::Kind kind) {
        return kind == docx::Kind::T || kind == docx::Kind::Tab || kind == docx::Kind::Br || kind == docx::Kind::FldChar || kind == docx::Kind::InstrText || kind == docx::Kind::DelText;
    };
    // An explicit stack instead of recursion, so deep nesting does not use up the call stack. The
    // order of the visits does not matter, as they only set flags. The spans point into the
    // content, which must not change during the walk.
    std::vector<std::span<docx::Element const>> pending { content };
    while (!pending.empty()) {
        auto list = pending.back();
        pending.pop_back();
        for (docx::Element const& element : list) {
            if (is_leaf(element.kind()))
                continue;
            std::string_view name = element.generic() ? element.generic()->name.view() : docx::kind_xml_name(element.kind());
            // "wp:inline" gives "wp" and sets the first flag; names under "w" are passed over at
            // once, and a prefix that is not in the table sets nothing.
            if (auto colon = name.find(':'); colon != std::string_view::npos && name.substr(0, colon) != "w") {
                for (size_t i = 0; i < drawing_prefixes.size(); ++i)
                    used[i] = used[i] || name.substr(0, colon) == drawing_prefixes[i].prefix;
            }
            if (auto children = element.children(); children && !children->empty())
                pending.push_back(*children);
        }
    }
    for (size_t i = 0; i < drawing_prefixes.size(); ++i) {
        std::string declaration = "xmlns:" + std::string(drawing_prefixes[i].prefix);
        // A prefix already declared keeps its value, so a second call with the same content adds
        // nothing.
        if (used[i] && !attributes.find(declaration))
            attributes.append(declaration, drawing_prefixes[i].uri);
    }
}

}
