/*
 * Moves the header and footer stories out of the model into parts of the DOCX package and ties
 * them to their sections. The section properties found in the body are collected first; then each
 * set's stories become parts with relationships, and the references go to the section chosen by
 * the set's index. A dump_model that should show these stories has to run before this.
 */
#include "doc/HeaderFooterParts.h"

#include "doc/PackageRecords.h"
#include "docx/parts/PartPath.h"

namespace quarvel::doc {

namespace {

struct Reference {
    std::string id;
    docx::Kind kind;
    docx::ST_HdrFtr pages;
};

void add_reference(docx::SectPr& section, Reference const& reference)
{
    if (reference.kind == docx::Kind::Ftr)
        section.add_footer_reference(reference.pages, reference.id);
    else
        section.add_header_reference(reference.pages, reference.id);
}

}

void convert_headers_footers(DocModel& model, docx::Docx& docx)
{
    // These pointers lead into the body's own paragraphs, so the body's children must not be
    // added, removed or moved until the references are set. Paragraphs inside tables are not
    // searched.
    std::vector<docx::SectPr*> breaks;
    for (docx::Element& element : docx.document.body.children) {
        auto* paragraph = element.as<docx::P>();
        auto* properties = paragraph ? paragraph->ppr() : nullptr;
        if (auto* section = properties ? properties->sect_pr() : nullptr)
            breaks.push_back(section);
    }
    std::string const& document_path = docx.part_path(docx::PartKind::Document);
    size_t const section_count = model.sections.size();
    for (size_t i = 0; i < model.headers_footers.size(); ++i) {
        HeaderFooterSet& set = model.headers_footers[i];
        struct Slot {
            DocStory* story;
            docx::Kind kind;
            docx::ST_HdrFtr pages;
        };
        // The order here settles the order in which ids and paths are handed out and references
        // are added.
        Slot const slots[] = {
            { &set.even_header, docx::Kind::Hdr, docx::ST_HdrFtr::Even },
            { &set.default_header, docx::Kind::Hdr, docx::ST_HdrFtr::Default },
            { &set.even_footer, docx::Kind::Ftr, docx::ST_HdrFtr::Even },
            { &set.default_footer, docx::Kind::Ftr, docx::ST_HdrFtr::Default },
            { &set.first_header, docx::Kind::Hdr, docx::ST_HdrFtr::First },
            { &set.first_footer, docx::Kind::Ftr, docx::ST_HdrFtr::First },
        };
        std::vector<Reference> references;
        for (Slot const& slot : slots) {
            // An empty story takes no id and no path, and its section gets no reference for that
            // kind of page.
            if (slot.story->empty())
                continue;
            std::string id = docx.document.relationships.next_id();
            std::string path = docx.new_header_footer_path(slot.kind);
            auto type = slot.kind == docx::Kind::Ftr ? docx::RelationshipType::Known::Footer : docx::RelationshipType::Known::Header;
            docx.document.relationships.add(docx::Relationship::make(id, docx::relative_target(document_path, path), type));
            docx::Element part = header_footer_record(slot.kind, std::move(*slot.story));
            // Done while the part is still held here, as the next statement moves it into the
            // relationships.
            declare_used_prefixes(docx::as_part_root(part)->attributes, docx::as_part_root(part)->children);
            docx.document.relationships.parts.insert_or_assign(id, std::move(part));
            references.push_back(Reference { id, slot.kind, slot.pages });
        }
        // With three sections and two breaks, sets 0 and 1 go to breaks[0] and breaks[1] and set 2
        // to the body's section. A set 3 finds neither, so its parts stay without a reference.
        docx::SectPr* section = nullptr;
        if (i + 1 == section_count)
            section = &docx.document.body.sect_pr;
        else if (i < breaks.size())
            section = breaks[i];
        if (!section)
            continue;
        for (Reference const& reference : references)
            add_reference(*section, reference);
    }
}

}
