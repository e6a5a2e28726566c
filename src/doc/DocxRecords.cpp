/*
 * Writes the reader's plain formats as WordprocessingML text, parses that text into elements and
 * assembles them into runs, paragraphs, styles and lists. A paragraph is built by paragraph(),
 * which calls run() for its contents and groups tracked runs in revision containers. Parsed
 * properties are kept by value in m_runs and m_paragraphs, and small fixed elements by their XML
 * in m_cache; users get clones, so a cached element is never handed over itself. The order in
 * which the XML is appended is the schema's order of child elements, so a new property has to go
 * in at its own place.
 */
#include "doc/DocxRecords.h"

#include "doc/InlinePicture.h"

#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "xml/Escape.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace quarvel::doc {

namespace {

// Unset writes nothing, which leaves the value to the style. Off has to be written out, because
// only an explicit value can switch off what a style turns on.
void toggle(std::string& xml, char const* name, Toggle value)
{
    switch (value) {
    case Toggle::Unset:
        return;
    case Toggle::Bare:
        xml += "<w:";
        xml += name;
        xml += "/>";
        return;
    case Toggle::On:
    case Toggle::Off:
        xml += "<w:";
        xml += name;
        xml += value == Toggle::On ? " w:val=\"on\"/>" : " w:val=\"off\"/>";
        return;
    }
}

// Has two states only: false writes nothing, so it leaves an inherited setting as it is rather
// than turning it off.
void flag(std::string& xml, char const* name, bool present)
{
    if (present) {
        xml += "<w:";
        xml += name;
        xml += "/>";
    }
}

// For text that comes from the document, such as font, style and author names: it is escaped, so
// an ampersand in a name does not break the parse that follows. Numbers go through number()
// instead.
void attribute(std::string& xml, char const* name, std::string_view plain)
{
    xml += ' ';
    xml += name;
    xml += "=\"";
    xml::append_escaped_text(xml, plain);
    xml += '"';
}

// A code without a word, 0 among them, gives nullptr, and run_xml then writes no underline element
// at all.
char const* underline_word(uint8_t code)
{
    switch (code) {
    case 1: return "single";
    case 2: return "words";
    case 3: return "double";
    case 4: return "dotted";
    case 6: return "thick";
    case 7: return "dash";
    case 9: return "dotDash";
    case 10: return "dotDotDash";
    case 11: return "wave";
    case 20: return "dottedHeavy";
    case 23: return "dashedHeavy";
    case 25: return "dashDotHeavy";
    case 26: return "dashDotDotHeavy";
    case 27: return "wavyHeavy";
    case 39: return "dashLong";
    case 43: return "wavyDouble";
    default: return nullptr;
    }
}

// Indexed by the highlight code less one: code 7 takes entry 6, yellow.
char const* const highlight_words[16] = { "black", "blue", "cyan", "green", "magenta", "red", "yellow", "white",
    "darkBlue", "darkCyan", "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray" };

// Takes the section by value because it may replace the page size. A zero in either dimension
// replaces both, so a given width is never paired with a default height.
std::string section_xml(DocSection section)
{
    if (section.page_width == 0 || section.page_height == 0) {
        section.page_width = DocSection::default_page_width;
        section.page_height = DocSection::default_page_height;
    }
    std::string xml = "<w:sectPr>";
    if (section.section_endnotes)
        xml += "<w:endnotePr><w:pos w:val=\"sectEnd\"/></w:endnotePr>";
    xml += "<w:pgSz";
    number(xml, "w:w", section.page_width);
    number(xml, "w:h", section.page_height);
    xml += "/><w:pgMar";
    number(xml, "w:top", section.margin_top);
    number(xml, "w:right", section.margin_right);
    number(xml, "w:bottom", section.margin_bottom);
    number(xml, "w:left", section.margin_left);
    number(xml, "w:header", section.header_distance);
    number(xml, "w:footer", section.footer_distance);
    number(xml, "w:gutter", section.gutter);
    xml += "/>";
    if (section.title_page)
        xml += "<w:titlePg/>";
    xml += "</w:sectPr>";
    return xml;
}

}

// Takes 64 bits so that signed distances and unsigned 32-bit ids both pass through unchanged.
// Digits and a minus sign need no escaping.
void number(std::string& xml, char const* name, int64_t value)
{
    xml += ' ';
    xml += name;
    xml += "=\"";
    xml += std::to_string(value);
    xml += '"';
}

std::string hex_color(uint32_t rgb)
{
    char text[8];
    // The mask drops the top byte, so the text is exactly six digits and fits the buffer with its
    // terminator; 0xFF becomes 0000FF.
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
    return text;
}

// Unpacks, from the low end, 6 bits of minute, 5 of hour, 5 of day, 4 of month and 9 of years
// since 1900; the top three bits are ignored. A time of 14:30 is packed as 14 * 64 + 30 = 926. The
// packed form has no seconds, so they are written as 00.
std::string dttm_text(uint32_t dttm)
{
    unsigned minute = dttm & 0x3F;
    unsigned hour = (dttm >> 6) & 0x1F;
    unsigned day = (dttm >> 11) & 0x1F;
    unsigned month = (dttm >> 16) & 0x0F;
    unsigned year = 1900 + ((dttm >> 20) & 0x1FF);
    if (dttm == 0 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:00Z", year, month, day, hour, minute);
    return text;
}

namespace {

// The border type is the index into the words; a type past the end of the table is drawn as a
// single line.
char const* border_word(uint8_t type)
{
    static char const* const words[28] = { "nil", "single", "thick", "double", "single", "single", "dotted", "dashed", "dotDash", "dotDotDash", "triple",
        "thinThickSmallGap", "thickThinSmallGap", "thinThickThinSmallGap", "thinThickMediumGap", "thickThinMediumGap", "thinThickThinMediumGap",
        "thinThickLargeGap", "thickThinLargeGap", "thinThickThinLargeGap", "wave", "doubleWave", "dashSmallGap", "dashDotStroked", "threeDEmboss",
        "threeDEngrave", "outset", "inset" };
    return type < 28 ? words[type] : "single";
}

}

void border_xml(std::string& xml, char const* side, BorderFormat const& border)
{
    // Writing nothing differs from writing nil: an omitted side can still come from the style,
    // while nil overrides it.
    if (!border.present)
        return;
    xml += "<w:";
    xml += side;
    // 0xFF has to be caught here together with 0, since border_word would turn it into a single
    // line.
    if (border.type == 0 || border.type == 0xFF) {
        xml += " w:val=\"nil\"/>";
        return;
    }
    xml += " w:val=\"";
    xml += border_word(border.type);
    xml += '"';
    // A width of 1 is raised to 2 and one of 200 lowered to 96; 6 stays 6, which is three quarters
    // of a point.
    number(xml, "w:sz", std::clamp<int>(border.width, 2, 96));
    number(xml, "w:space", border.space);
    xml += " w:color=\"" + (border.has_color ? hex_color(border.color) : std::string("auto")) + "\"/>";
}

docx::SectPr section_properties(DocSection const& section)
{
    return docx::parse_fixed<docx::SectPr>(section_xml(section));
}

// picture_drawing embeds this id, so the relationship that leads to the image has to be given the
// same one. Picture 4 gets rId104.
std::string picture_relationship_id(size_t index)
{
    return "rId" + std::to_string(index + 100);
}

// Keeps references and a pointer, not copies: the tables must outlive this object. They should
// also stay unchanged while it is in use, because cached properties already hold names looked up
// in them.
DocxRecords::DocxRecords(std::vector<std::string> const& font_names, std::vector<StyleSlot> const& styles, std::vector<std::string> const& authors, Revisions const& revisions,
    std::vector<DocMedia> const* media)
    : m_font_names(font_names)
    , m_styles(styles)
    , m_authors(authors)
    , m_revisions(revisions)
    , m_media(media)
{
}

// Builds the w:rPr of a run, a style, a list level or a paragraph mark. For colour, spacing,
// kerning and size, a value that is not given is left out, so that it can be inherited.
std::string DocxRecords::run_xml(RunFormat const& format) const
{
    std::string xml = "<w:rPr>";
    // Only a slot of kind 2 that has a style id may be named here. A number past the table,
    // another kind or an empty id leaves the run without a style reference.
    if (format.character_style < m_styles.size() && m_styles[format.character_style].kind == 2 && !m_styles[format.character_style].style_id.empty()) {
        xml += "<w:rStyle";
        attribute(xml, "w:val", m_styles[format.character_style].style_id);
        xml += "/>";
    }
    bool any_font = false;
    char const* const font_attributes[4] = { "w:ascii", "w:eastAsia", "w:hAnsi", "w:cs" };
    // Each slot is looked up by itself, and a font number past the table is skipped. The element
    // is opened at the first font found, so four unknown numbers write no w:rFonts.
    for (int slot = 0; slot < 4; ++slot) {
        if (format.fonts[slot] >= m_font_names.size())
            continue;
        if (!any_font)
            xml += "<w:rFonts";
        any_font = true;
        attribute(xml, font_attributes[slot], m_font_names[format.fonts[slot]]);
    }
    if (any_font)
        xml += "/>";
    toggle(xml, "b", format.bold);
    toggle(xml, "bCs", format.bold_cs);
    toggle(xml, "i", format.italic);
    flag(xml, "iCs", format.italic_cs);
    toggle(xml, "caps", format.caps);
    toggle(xml, "smallCaps", format.small_caps);
    toggle(xml, "strike", format.strike);
    toggle(xml, "dstrike", format.dstrike);
    flag(xml, "outline", format.outline);
    flag(xml, "shadow", format.shadow);
    flag(xml, "emboss", format.emboss);
    flag(xml, "imprint", format.imprint);
    flag(xml, "noProof", format.no_proof);
    toggle(xml, "vanish", format.vanish);
    if (format.has_color)
        xml += "<w:color w:val=\"" + hex_color(format.color) + "\"/>";
    if (format.spacing != 0) {
        xml += "<w:spacing";
        number(xml, "w:val", format.spacing);
        xml += "/>";
    }
    if (format.kern != 0) {
        xml += "<w:kern";
        number(xml, "w:val", format.kern);
        xml += "/>";
    }
    if (format.size != 0) {
        xml += "<w:sz";
        number(xml, "w:val", format.size);
        xml += "/>";
    }
    if (format.highlight >= 1 && format.highlight <= 16)
        xml += std::string("<w:highlight w:val=\"") + highlight_words[format.highlight - 1] + "\"/>";
    if (char const* word = underline_word(format.underline))
        xml += std::string("<w:u w:val=\"") + word + "\"/>";
    if (format.vert_align == 1)
        xml += "<w:vertAlign w:val=\"superscript\"/>";
    else if (format.vert_align == 2)
        xml += "<w:vertAlign w:val=\"subscript\"/>";
    xml += "</w:rPr>";
    return xml;
}

// Builds the w:pPr, with the paragraph mark's run properties and the section nested at its end.
// The result depends only on the properties and the tables given to the constructor, which is what
// lets paragraph_properties cache it.
std::string DocxRecords::paragraph_xml(ParagraphProperties const& properties) const
{
    ParaFormat const& format = properties.format;
    std::string xml = "<w:pPr>";
    if (format.style < m_styles.size() && !m_styles[format.style].style_id.empty()) {
        xml += "<w:pStyle";
        attribute(xml, "w:val", m_styles[format.style].style_id);
        xml += "/>";
    }
    toggle(xml, "pageBreakBefore", format.page_break_before);
    // Level and number are written separately, so a paragraph may give one and inherit the other.
    // The ilfo value goes out unchanged as w:numId, so the package's numbering has to use the same
    // numbers.
    if (format.has_numbering()) {
        xml += "<w:numPr>";
        if (format.has_ilvl)
            xml += "<w:ilvl w:val=\"" + std::to_string(format.ilvl) + "\"/>";
        if (format.has_ilfo)
            xml += "<w:numId w:val=\"" + std::to_string(format.ilfo) + "\"/>";
        xml += "</w:numPr>";
    }
    // The sides are gathered first so that w:pBdr is written only if some side produced text. The
    // names stand in the order of format.borders, whose index picks them.
    std::string borders;
    static char const* const border_sides[paragraph_border_sides] = { "top", "left", "bottom", "right", "between", "bar" };
    for (size_t side = 0; side < paragraph_border_sides; ++side)
        border_xml(borders, border_sides[side], format.borders[side]);
    if (!borders.empty())
        xml += "<w:pBdr>" + borders + "</w:pBdr>";
    if (!format.tabs.empty()) {
        xml += "<w:tabs>";
        for (TabStopFormat const& tab : format.tabs) {
            // The masks keep both indexes within eight entries. Alignments 5 and 7 fall back to
            // left, and a leader without a word is omitted.
            static char const* const alignments[8] = { "left", "center", "right", "decimal", "bar", "left", "num", "left" };
            static char const* const leaders[8] = { nullptr, "dot", "hyphen", "underscore", "heavy", "middleDot", nullptr, nullptr };
            xml += "<w:tab w:val=\"";
            // A cleared tab removes an inherited stop at the same position, so it carries the
            // position but neither alignment nor leader.
            xml += tab.cleared ? "clear" : alignments[tab.alignment & 7];
            xml += '"';
            if (char const* leader = tab.cleared ? nullptr : leaders[tab.leader & 7])
                xml += std::string(" w:leader=\"") + leader + '"';
            number(xml, "w:pos", tab.position);
            xml += "/>";
        }
        xml += "</w:tabs>";
    }
    if (format.has_spacing()) {
        xml += "<w:spacing";
        if (format.has_before)
            number(xml, "w:before", format.before);
        if (format.has_after)
            number(xml, "w:after", format.after);
        if (format.has_line) {
            number(xml, "w:line", format.line);
            // Indexed by the value of line_rule, so the words have to keep the order of that
            // enumeration.
            static char const* const rules[3] = { "auto", "exact", "atLeast" };
            attribute(xml, "w:lineRule", rules[static_cast<int>(format.line_rule)]);
        }
        xml += "/>";
    }
    if (format.has_indentation()) {
        xml += "<w:ind";
        if (format.has_left)
            number(xml, "w:left", format.left);
        if (format.has_right)
            number(xml, "w:right", format.right);
        // One stored amount serves both cases and the kind picks the attribute; 360 as Hanging
        // becomes w:hanging 360, not a negative first line.
        if (format.first_line_kind == FirstLine::FirstLine)
            number(xml, "w:firstLine", format.first_line);
        else if (format.first_line_kind == FirstLine::Hanging)
            number(xml, "w:hanging", format.first_line);
        xml += "/>";
    }
    if (format.has_jc) {
        static char const* const words[4] = { "left", "center", "right", "both" };
        xml += std::string("<w:jc w:val=\"") + words[format.jc & 3] + "\"/>";
    }
    if (properties.mark)
        xml += run_xml(*properties.mark);
    // A w:sectPr inside a paragraph's properties makes that paragraph the last one of its section.
    if (properties.section)
        xml += section_xml(*properties.section);
    xml += "</w:pPr>";
    return xml;
}

// The XML text itself is the key, so equal elements are parsed once. Callers clone the result
// before putting it in a tree; the reference stays valid when later entries are added, as map
// nodes do not move.
docx::Element const& DocxRecords::cached(std::string const& xml)
{
    auto found = m_cache.find(xml);
    if (found == m_cache.end())
        found = m_cache.emplace(xml, docx::parse_fixed_element(xml)).first;
    return found->second;
}

// Builds and parses only on the first use of a format. The typed value is moved out of a fresh
// clone, never out of the cache entry, which would be left empty for the next run of the same
// format. The unchecked cast relies on run_xml writing w:rPr as its root.
docx::RPr DocxRecords::run_properties(RunFormat const& format)
{
    auto found = m_runs.find(format);
    if (found == m_runs.end())
        found = m_runs.emplace(format, docx::parse_fixed_element(run_xml(format))).first;
    docx::Element copy = found->second.clone();
    return std::move(*copy.as<docx::RPr>());
}

// Works like run_properties, but the key takes in the mark and the section too, so two paragraphs
// share an entry only if those are equal as well.
docx::PPr DocxRecords::paragraph_properties(ParagraphProperties const& properties)
{
    auto found = m_paragraphs.find(properties);
    if (found == m_paragraphs.end())
        found = m_paragraphs.emplace(properties, docx::parse_fixed_element(paragraph_xml(properties))).first;
    docx::Element copy = found->second.clone();
    return std::move(*copy.as<docx::PPr>());
}

// For styles and list levels, which have neither a paragraph mark nor a section; it uses the same
// cache as the other overload.
docx::PPr DocxRecords::paragraph_properties(ParaFormat const& format)
{
    return paragraph_properties(ParagraphProperties { format, std::nullopt, std::nullopt });
}

// Turns one reader run into a w:r, using up its text. Properties are set first and only if the run
// has a format; the content kind then picks the single child element.
docx::Element DocxRecords::run(DocRun&& source)
{
    docx::R run;
    if (source.has_format)
        run.set_rpr(run_properties(source.format));
    // Revision numbers count from one and 0 means untracked, hence the test before the
    // subtraction: revision 1 is entry 0.
    bool deleted = source.revision != 0 && m_revisions[source.revision - 1].kind == RevisionKind::Deleted;
    auto fixed = [&](std::string const& xml) { run.children.push_back(cached(xml).clone()); };
    switch (source.content) {
    case RunContent::Text:
        // Inside a w:del container, text has to be w:delText; ordinary text elements are for runs
        // that are still present.
        if (deleted)
            run.children.push_back(docx::Element::make<docx::DelText>(docx::DelText::from_text(std::move(source.text))));
        else
            run.add_text(std::move(source.text));
        break;
    case RunContent::Tab:
        fixed("<w:tab/>");
        break;
    case RunContent::Break: {
        // The order has to match the values of break_type, which is used as the index.
        static char const* const types[3] = { "page", "column", "textWrapping" };
        fixed(std::string("<w:br w:type=\"") + types[static_cast<int>(source.break_type)] + "\"/>");
        break;
    }
    case RunContent::FieldBegin:
        fixed("<w:fldChar w:fldCharType=\"begin\"/>");
        break;
    case RunContent::FieldSeparate:
        fixed("<w:fldChar w:fldCharType=\"separate\"/>");
        break;
    case RunContent::FieldEnd:
        fixed("<w:fldChar w:fldCharType=\"end\"/>");
        break;
    case RunContent::Instruction:
        run.children.push_back(docx::Element::make<docx::InstrText>(docx::InstrText::from_text(std::move(source.text))));
        break;
    case RunContent::FootnoteReference:
        fixed("<w:footnoteReference w:id=\"" + std::to_string(source.value) + "\"/>");
        break;
    case RunContent::EndnoteReference:
        fixed("<w:endnoteReference w:id=\"" + std::to_string(source.value) + "\"/>");
        break;
    case RunContent::FootnoteMark:
        fixed("<w:footnoteRef/>");
        break;
    case RunContent::EndnoteMark:
        fixed("<w:endnoteRef/>");
        break;
    case RunContent::Symbol: {
        std::string xml = "<w:sym";
        // An unknown font number leaves out the attribute but keeps the character code.
        if (source.symbol_font < m_font_names.size())
            attribute(xml, "w:font", m_font_names[source.symbol_font]);
        char code[8];
        // Four digits with leading zeros: 0x41 becomes 0041. The mask holds the code to 16 bits,
        // so it fits the buffer.
        std::snprintf(code, sizeof code, "%04X", source.value & 0xFFFF);
        attribute(xml, "w:char", code);
        fixed(xml + "/>");
        break;
    }
    case RunContent::NoBreakHyphen:
        fixed("<w:noBreakHyphen/>");
        break;
    case RunContent::SoftHyphen:
        fixed("<w:softHyphen/>");
        break;
    case RunContent::Picture:
        // Built anew for each run instead of being cached, since the XML depends on the picture's
        // size, format and index.
        run.children.push_back(picture_drawing(source.value));
        break;
    }
    return docx::Element::make<docx::R>(std::move(run));
}

// Returns an empty w:ins or w:del that paragraph() then fills with runs. The id counts from one
// and must not be 0; it also serves as the w:id. An author number past the table is written as
// Unknown, and a date that dttm_text rejects is left out.
docx::Element DocxRecords::revision_container(uint32_t id) const
{
    Revision const& revision = m_revisions[id - 1];
    std::string xml = revision.kind == RevisionKind::Deleted ? "<w:del" : "<w:ins";
    number(xml, "w:id", id);
    attribute(xml, "w:author", revision.author < m_authors.size() ? std::string_view(m_authors[revision.author]) : std::string_view("Unknown"));
    if (std::string date = dttm_text(revision.date); !date.empty())
        attribute(xml, "w:date", date);
    xml += "/>";
    return docx::parse_fixed_element(xml);
}

docx::Element DocxRecords::picture_drawing(uint32_t index) const
{
    // A story with picture runs needs the media list given to the constructor; the default of
    // nullptr suits only stories without pictures.
    assert(m_media && index < m_media->size());
    DocMedia const& media = (*m_media)[index];
    // The extent is worked out once and written twice, for the inline frame and for the shape
    // inside it, so the two always agree.
    std::string cx = std::to_string(picture_extent(media.goal_width, media.scale_x));
    std::string cy = std::to_string(picture_extent(media.goal_height, media.scale_y));
    // Ids and file names count from one while the relationship id uses the index itself: picture 0
    // is drawing 1 and image1, embedded through rId100. This local hides the function number() for
    // the rest of the method.
    std::string number = std::to_string(index + 1);
    std::string file = "image" + number + "." + picture_extension(media.format);
    // Other word processors need the picture uri, a unique drawing id with a name, and the
    // picture's non-visual and shape properties.
    std::string xml = "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>"
        "<wp:docPr id=\"" + number + "\" name=\"Picture " + number + "\"/>"
        "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"" + number + "\" name=\"" + file + "\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"" + picture_relationship_id(index) + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
    return docx::parse_fixed_element(xml);
}

docx::Element DocxRecords::textbox_run(DocStory&& blocks, uint32_t width)
{
    // Without a width the shape is a point wide; it grows to its text downwards.
    char points[32];
    // A point is 20 twips, so each left-over twip is 5 hundredths: 4325 twips give 216 and 5 * 5,
    // written 216.25. Whole-number arithmetic keeps the decimal point independent of the locale.
    std::snprintf(points, sizeof points, "%u.%02u", width / 20, width % 20 * 5);
    // Parsed afresh rather than taken from the cache, because the blocks are moved into this very
    // element.
    docx::Element run = docx::parse_fixed_element(std::string("<w:r><w:pict><v:shape style=\"width:") + points + "pt;height:1pt\"><v:textbox style=\"mso-fit-shape-to-text:t\"><w:txbxContent/></v:textbox></v:shape></w:pict></w:r>");
    docx::Element* content = &run;
    // Four steps lead from w:r through w:pict, v:shape and v:textbox to w:txbxContent. The count
    // has to follow any change in the nesting above.
    for (int depth = 0; depth < 4; ++depth)
        content = &content->children_mut()->front();
    auto& children = *content->children_mut();
    children.reserve(blocks.size());
    for (docx::Element& block : blocks)
        children.push_back(std::move(block));
    return run;
}

// Puts neighbouring runs of the same revision into one container. Runs with revisions 3, 3, 0, 3
// give a container with two runs, a plain run, and a second container with one.
docx::P DocxRecords::paragraph(DocParagraph&& source)
{
    docx::P paragraph;
    if (source.properties)
        paragraph.set_ppr(paragraph_properties(*source.properties));
    paragraph.children.reserve(source.runs.size());
    uint32_t open = 0;
    for (DocRun& run : source.runs) {
        if (run.revision == 0) {
            // An untracked run ends the group. Without the reset, a later run of the same revision
            // would be added to this plain run instead of to a container.
            open = 0;
            paragraph.children.push_back(this->run(std::move(run)));
            continue;
        }
        if (run.revision != open) {
            open = run.revision;
            paragraph.children.push_back(revision_container(open));
        }
        // The last child is the container of the open revision here, either just added or left
        // there by the run before.
        paragraph.children.back().children_mut()->push_back(this->run(std::move(run)));
    }
    return paragraph;
}

// Entry i of the marks belongs to paragraph i, so both lists grow together, one entry for each
// source paragraph.
FlatStory DocxRecords::flat_story(std::vector<DocParagraph>&& paragraphs)
{
    FlatStory out;
    out.paragraphs.reserve(paragraphs.size());
    out.marks.reserve(paragraphs.size());
    for (auto& paragraph : paragraphs) {
        // The table place is taken out first, because the next line gives the whole paragraph
        // away.
        out.marks.push_back(std::move(paragraph.table));
        out.paragraphs.push_back(this->paragraph(std::move(paragraph)));
    }
    return out;
}

// Copies the slot's names and numbers and converts its formats. Properties are set only where the
// slot has them, so a style without any stays distinct from one with empty properties.
DocStyle DocxRecords::style(StyleSlot const& slot)
{
    DocStyle style;
    style.name = slot.name;
    style.style_id = slot.style_id;
    style.kind = slot.kind;
    style.base = slot.base;
    if (slot.paragraph)
        style.paragraph_properties = paragraph_properties(*slot.paragraph);
    if (slot.run)
        style.run_properties = run_properties(*slot.run);
    return style;
}

// Keeps the levels in their order, since a level is known only by its position. Unlike a style,
// each level gets both property records, even when its formats hold nothing.
DocList DocxRecords::list(ListSlot const& slot)
{
    DocList list;
    list.lsid = slot.lsid;
    std::copy(std::begin(slot.paragraph_styles), std::end(slot.paragraph_styles), std::begin(list.paragraph_styles));
    list.simple = slot.simple;
    list.auto_num = slot.auto_num;
    list.levels.reserve(slot.levels.size());
    for (ListLevelSlot const& source : slot.levels) {
        DocListLevel level;
        level.paragraph_properties = paragraph_properties(source.paragraph);
        level.run_properties = run_properties(source.run);
        level.level_text = source.level_text;
        level.start = source.start;
        level.number_format = source.number_format;
        level.justification = source.justification;
        list.levels.push_back(std::move(level));
    }
    return list;
}

}
