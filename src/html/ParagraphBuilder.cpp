#include "html/ParagraphBuilder.h"

#include "docx/core/PartReader.h"
#include "docx/core/Records.h"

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

}

docx::Element build_paragraph(std::span<PastedPiece const> pieces)
{
    docx::P paragraph;
    size_t index = 0;
    while (index < pieces.size()) {
        docx::R run;
        run.set_rpr(properties_of(pieces[index].format));
        TextFormat format = pieces[index].format;
        std::string text;
        for (; index < pieces.size() && pieces[index].format == format; ++index) {
            auto const& piece = pieces[index];
            if (piece.kind == PastedPiece::Kind::Text) {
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
