#include "doc/DocToDocx.h"

#include "doc/BodyCleanup.h"
#include "doc/DocReader.h"
#include "doc/DocxRecords.h"
#include "doc/HeaderFooterParts.h"
#include "doc/NumberingConversion.h"
#include "doc/PackageRecords.h"
#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/BlankTemplate.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/core/PartReader.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/PPrDefault.h"
#include "docx/elements/styles/RPrDefault.h"

#include <algorithm>
#include <unordered_set>

namespace quarvel::doc {

namespace {

std::string media_name(size_t index, PictureFormat format)
{
    return "media/image" + std::to_string(index + 1) + "." + picture_extension(format);
}

// The archive of the pictures: the entries a new package takes beside its parts, then each
// picture stored as it is.
stdx::ErrorOr<docx::Archive> picture_archive(std::vector<DocMedia> const& media)
{
    auto writer = TRY(docx::ArchiveWriter::create());
    auto blank = TRY(docx::blank_template_archive());
    for (auto const& entry : blank.entries())
        TRY(writer.copy_from(blank, entry.name));
    for (size_t k = 0; k < media.size(); ++k)
        TRY(writer.add("word/" + media_name(k, media[k].format), std::string(media[k].data.begin(), media[k].data.end()), docx::ArchiveWriter::Compression::Stored));
    auto bytes = TRY(writer.finish());
    return docx::Archive::open(std::make_shared<std::string const>(std::move(bytes)));
}

void note_diagnostic(docx::Docx& docx, std::string message)
{
    docx.diagnostics.push_back(docx::Diagnostic { 0, 0, stdx::Report(std::move(message)) });
}

// The base style's properties as the document defaults: all of its run properties, with
// Times New Roman for the ascii and hAnsi fonts it does not name and 12 points when it gives no
// size; its paragraph properties but the numbering, section and mark.
void set_document_defaults(docx::Docx& docx, docx::RPr run, docx::PPr paragraph)
{
    docx::RFonts fonts = run.r_fonts() ? std::move(*run.r_fonts()) : docx::parse_fixed<docx::RFonts>("<w:rFonts/>");
    if (!fonts.ascii.present())
        fonts.ascii.set("Times New Roman");
    if (!fonts.h_ansi.present())
        fonts.h_ansi.set("Times New Roman");
    docx::set_fonts(run, std::move(fonts));
    if (!run.sz())
        docx::set_size(run, 24);
    for (docx::Kind kind : { docx::Kind::NumPr, docx::Kind::SectPr, docx::Kind::RPr, docx::Kind::PStyle })
        paragraph.remove_children(kind);
    std::string xml = "<w:docDefaults><w:rPrDefault/>";
    if (!paragraph.children.empty())
        xml += "<w:pPrDefault/>";
    xml += "</w:docDefaults>";
    auto defaults = docx::parse_fixed<docx::DocDefaults>(xml);
    defaults.r_pr_default()->children.push_back(docx::Element::make<docx::RPr>(std::move(run)));
    if (auto* paragraph_defaults = defaults.p_pr_default())
        paragraph_defaults->children.push_back(docx::Element::make<docx::PPr>(std::move(paragraph)));
    docx.styles.ensure_doc_defaults() = std::move(defaults);
}

// The .doc's styles after "Hyperlink", in stylesheet order, each based on the style its base
// slot holds when that one is written too. "Normal" (slot 0) holds nothing of its own: its
// properties are the document defaults. The format's fixed slots of the default styles (0
// Normal, 10 Default Paragraph Font, 11 Table Normal, 12 No List) are the defaults of their
// kinds.
void convert_styles(docx::Docx& docx, std::vector<DocStyle>& styles)
{
    auto written = [&](size_t i) {
        DocStyle const& style = styles[i];
        if (i == 0 && style.style_id == "Normal")
            return style.kind == 1;
        return !style.name.empty() && style.style_id != "Normal" && style.kind >= 1 && style.kind <= 4;
    };
    auto is_default = [&](size_t i) {
        static constexpr std::pair<size_t, uint16_t> defaults[] = { { 0, 1 }, { 10, 2 }, { 11, 3 }, { 12, 4 } };
        return std::find(std::begin(defaults), std::end(defaults), std::pair<size_t, uint16_t> { i, styles[i].kind }) != std::end(defaults) && written(i);
    };
    // A base chain that comes back to a style is cut there.
    auto base_of = [&](size_t i) -> std::optional<size_t> {
        uint16_t base = styles[i].base;
        if (base >= styles.size() || base == i || !written(base))
            return std::nullopt;
        return base;
    };
    std::vector<std::string> based_on(styles.size());
    for (size_t i = 0; i < styles.size(); ++i) {
        auto base = base_of(i);
        if (!base || !written(i))
            continue;
        size_t at = *base;
        bool cycle = false;
        for (size_t steps = 0; steps <= styles.size(); ++steps) {
            if (at == i) {
                cycle = true;
                break;
            }
            auto next = base_of(at);
            if (!next)
                break;
            at = *next;
        }
        if (!cycle)
            based_on[i] = styles[*base].style_id;
    }
    for (size_t i = 0; i < styles.size(); ++i) {
        if (!written(i))
            continue;
        bool const normal = i == 0;
        if (normal) {
            styles[i].paragraph_properties.reset();
            styles[i].run_properties.reset();
        }
        docx.styles.add_style(style_record(std::move(styles[i]), normal ? std::string() : based_on[i], is_default(i)));
    }
}

template<typename Notes>
void convert_notes(Notes& part, docx::Kind kind, std::vector<DocStory>& notes)
{
    if (notes.empty())
        return;
    part.children.clear();
    part.children.reserve(notes.size() + 2);
    part.children.push_back(docx::separator_note(kind));
    part.children.push_back(docx::continuation_separator_note(kind));
    for (size_t i = 0; i < notes.size(); ++i)
        part.children.push_back(note_record(kind, static_cast<int64_t>(i) + 1, std::move(notes[i])));
    declare_used_prefixes(part.attributes, part.children);
}

}

docx::Docx doc_to_docx(DocModel model)
{
    // 1: a new package; the pictures in an archive of their own, its source.
    docx::Docx docx = docx::new_package();
    if (!model.media.empty()) {
        auto archive = picture_archive(model.media);
        if (archive.is_error())
            note_diagnostic(docx, "the pictures of the .doc could not be stored: " + archive.error().message());
        else
            docx.archive = archive.release_value();
        std::unordered_set<std::string> extensions;
        for (DocMedia const& media : model.media) {
            if (extensions.insert(picture_extension(media.format)).second)
                docx.content_types.add_default(docx::Default { picture_extension(media.format), picture_content_type(media.format), {} });
        }
    }
    for (size_t k = 0; k < model.pictures_left_out; ++k)
        note_diagnostic(docx, "a picture of the .doc could not be read and was left out");
    for (size_t k = 0; k < model.pictures_not_converted; ++k)
        note_diagnostic(docx, "a picture in a header, footer, note, text box or field result of the .doc is not converted yet and was left out");

    // 2-4: document defaults, styles, settings.
    set_document_defaults(docx, std::move(model.default_run_properties), std::move(model.default_paragraph_properties));
    convert_styles(docx, model.styles);
    if (model.facing_pages || model.endnotes_at_section_end)
        docx.settings = settings_record(model.facing_pages, model.endnotes_at_section_end);

    // 5-6: the last section and the body.
    auto& body = docx.document.body;
    if (!model.sections.empty())
        body.sect_pr = section_properties(model.sections.back());
    body.children.reserve(model.body.size());
    for (docx::Element& block : model.body)
        body.children.push_back(std::move(block));
    model.body.clear();

    // 7-8: clean-up, numbering.
    insert_page_breaks(body.children);
    merge_text_runs(body.children);
    convert_numbering(model, docx.numbering);

    // Pictures take their ids before headers and footers take free ones, so none is named twice.
    for (size_t k = 0; k < model.media.size(); ++k)
        docx.document.relationships.add(docx::Relationship::make(picture_relationship_id(k), media_name(k, model.media[k].format), docx::RelationshipType::Known::Image));

    // 9-10: headers and footers, notes.
    convert_headers_footers(model, docx);
    convert_notes(docx.footnotes, docx::Kind::Footnote, model.footnotes);
    convert_notes(docx.endnotes, docx::Kind::Endnote, model.endnotes);
    declare_used_prefixes(docx.document.attributes, body.children);
    return docx;
}

stdx::ErrorOr<docx::Docx> open_doc(std::vector<uint8_t> bytes)
{
    auto model = TRY(doc_read(std::move(bytes)));
    docx::Docx docx = doc_to_docx(std::move(model));
    docx.read_only_reasons.push_back(stdx::Report(std::string(converted_from_doc)));
    return docx;
}

}
