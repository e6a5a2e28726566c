#pragma once

#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/FirstPages.h"
#include "rendering/LayoutContext.h"
#include "rendering/Numbered.h"
#include "rendering/PageCollector.h"
#include "rendering/framing/Framed.h"

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::rendering::test {

// The parts of a small package, each the content of its part's root element (the namespaces
// w, r, a, wp, pic, wps, mc, v and w14 are declared on every root).
struct PackageParts {
    std::string body;
    std::string styles;
    std::string numbering;
    std::string settings;
    std::string footnotes;
    std::string endnotes;
    std::string comments;
    // The a:fontScheme's a:majorFont and a:minorFont content.
    std::string theme_major_fonts;
    std::string theme_minor_fonts;
    // Relationship id and content of each w:hdr (w:ftr).
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> footers;
    // Pictures of the document: relationship id, target (from "word/") and the entry's bytes.
    struct Picture {
        std::string id;
        std::string target;
        std::string bytes;
    };
    std::vector<Picture> pictures;
};

// The package's bytes, and the document opened from them.
std::string package_bytes(PackageParts const&);
docx::Docx open_package(PackageParts const&);
docx::Docx open_corpus_document(std::string const& relative_path);
// A corpus document whose body stands `copies` times over, one copy after the other.
docx::Docx repeated_corpus_document(std::string const& relative_path, int copies);

// A context whose loadable fonts are the built-in stand-ins only, so that font choices are
// the same on every machine.
LayoutContext builtin_font_context();

// A long document's first pages laid out ahead at zoom 1, in frames as the application runs
// them (a font registered in one frame is shaped with from the next), until they are shown or
// not used.
FirstPages::Outcome lay_out_first_pages(LayoutContext&, DocumentLayout&, docx::Docx&, PageCollector&);
// The whole layout as the window makes it, a frame at a time (at most four) until the pages
// are there; `each_frame` runs once a frame's font set is prepared.
void lay_out_until_paginated(LayoutContext&, DocumentLayout&, docx::Docx&, PageCollector&, std::function<void()> const& each_frame = {});

// A small package taken through every stage onto pages with the built-in fonts.
struct PaginatedPackage {
    docx::Docx document;
    DocumentLayout layout;
    LayoutContext context { builtin_font_context() };
    PageCollector canvas;

    explicit PaginatedPackage(PackageParts const&);
    // The same with fonts of the caller's context.
    PaginatedPackage(PackageParts const&, LayoutContext);
    PageList const& pages() const;
};

// A document taken through the styled, numbered and framed stages.
struct FramedStages {
    Numbered numbered;
    FramedDocument framed;
};
FramedStages frame_document(docx::Docx const&, LayoutContext&, bool show_marks = false, float twips_per_unit = 16);
FramedStages frame_document(PackageParts const&, bool show_marks = false);

// The paragraphs of a list of blocks (and of the boxes and objects in them), in order.
std::vector<FramedParagraph const*> paragraphs_of(std::span<FramedBlock const>);
// The body paragraphs of a framed document.
std::vector<FramedParagraph const*> body_paragraphs(FramedDocument const&);
// The text of all segments of a paragraph, joined.
std::string paragraph_text(FramedParagraph const&);

// A w:p with one run of text and optional run properties (their content).
std::string run_paragraph(std::string const& text, std::string const& run_properties = {});
// A w:r of `content` with optional run properties (their content).
std::string run_xml(std::string const& content, std::string const& run_properties = {});
// A w:r of one w:t that keeps its spaces, with optional run properties (their content).
std::string text_run(std::string const& value, std::string const& run_properties = {});

}
