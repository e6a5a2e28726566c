#include "doc/DocReader.h"

#include "doc/DocumentTables.h"
#include "doc/DocxRecords.h"
#include "doc/Fib.h"
#include "doc/PieceTable.h"
#include "doc/PropertyPages.h"
#include "doc/Stylesheet.h"
#include "doc/TextWalk.h"
#include "doc/cfb/CompoundFile.h"

namespace quarvel::doc {

stdx::ErrorOr<DocModel> doc_read(std::vector<uint8_t> bytes)
{
    // 1-4: the compound file, the file information block and the streams.
    auto file = CompoundFile::open(bytes);
    if (file.is_error())
        return file.release_error();
    auto word_document = file->read_stream("/WordDocument");
    if (word_document.is_error())
        return word_document.release_error();
    auto fib = Fib::read(*word_document);
    if (fib.is_error())
        return fib.release_error();
    auto table = file->read_stream(fib->uses_1table() ? "/1Table" : "/0Table");
    if (table.is_error())
        return table.release_error();
    // The Data stream holds only pictures, which are not read yet.
    ByteSpan word = *word_document;
    ByteSpan tables = *table;

    // 5: fonts, styles, settings; the revision authors.
    std::vector<std::string> font_names = read_font_names(tables, fib->sttbf_ffn.fc, fib->sttbf_ffn.lcb);
    std::vector<StyleSlot> styles = read_stylesheet(tables, fib->stshf.fc, fib->stshf.lcb, font_names.size());
    DocumentSettings settings = read_document_settings(tables, fib->dop.fc, fib->dop.lcb);
    std::vector<std::string> authors = read_string_table(tables, fib->sttbf_rmark.fc, fib->sttbf_rmark.lcb);

    // 6: list definitions and overrides are not read yet.

    // 7: the property pages.
    std::vector<ChpxRun> chpx = read_chpx_runs(word, tables, fib->plcf_bte_chpx, font_names.size());
    std::vector<PapxRun> papx = read_papx_runs(word, tables, fib->plcf_bte_papx, styles);

    // 8: the piece table. No more characters are walked than the stories hold, nor than the
    // WordDocument stream has bytes.
    if (!fits(tables, fib->clx.fc, fib->clx.lcb))
        return stdx::Report("Invalid PCD range");
    uint64_t cp_limit = std::min<uint64_t>(fib->story_total(), word.size());
    auto pieces = read_pieces(tables.subspan(fib->clx.fc, fib->clx.lcb), word.size(), cp_limit);
    if (pieces.is_error())
        return pieces.release_error();

    // 9-10: sections, notes, text boxes and headers are not read yet: one walk places what
    // their lists hold.
    std::vector<DocSection> sections;
    Stories stories;

    // 11: the text.
    Revisions revisions;
    PropertyLookup lookup(chpx, papx);
    TextWalk walk(word, *fib, lookup, stories, sections, revisions);
    walk.walk(*pieces);

    // 12: finish and assemble.
    std::vector<DocParagraph> body = walk.finish_main();
    DocxRecords records(font_names, styles, authors, revisions);
    DocModel model;
    model.body = records.story(std::move(body));
    model.sections = std::move(sections);
    model.styles.reserve(styles.size());
    for (StyleSlot const& slot : styles)
        model.styles.push_back(records.style(slot));
    StyleDefaults defaults = read_style_defaults(tables, fib->stshf.fc, fib->stshf.lcb, font_names.size());
    model.default_run_properties = records.run_properties(defaults.run);
    model.default_paragraph_properties = records.paragraph_properties(defaults.paragraph);
    model.facing_pages = settings.facing_pages;
    model.endnotes_at_section_end = settings.endnotes_at_section_end;
    return model;
}

}
