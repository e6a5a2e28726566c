#include "doc/DocReader.h"

#include "doc/DocumentTables.h"
#include "doc/DocxRecords.h"
#include "doc/Fib.h"
#include "doc/Lists.h"
#include "doc/PieceTable.h"
#include "doc/Plex.h"
#include "doc/PropertyPages.h"
#include "doc/Sections.h"
#include "doc/StoryFinish.h"
#include "doc/StoryHelpers.h"
#include "doc/Stylesheet.h"
#include "doc/Tables.h"
#include "doc/TextWalk.h"
#include "doc/cfb/CompoundFile.h"

namespace quarvel::doc {

namespace {

// The characters a story can have: no more than the FIB gives, nor than the WordDocument
// stream holds.
uint64_t story_characters(uint32_t ccp, ByteSpan word_document)
{
    return std::min<uint64_t>(ccp, word_document.size());
}

// Every story besides the main text, empty, with the positions its characters are placed by.
// A valid document has no more notes than main-text characters (each reference is one), no
// more text boxes than text-box characters and six header stories a section: a damaged table
// that claims more is cut there, so its size does not multiply the memory the stories take.
Stories prepare_stories(ByteSpan table, Fib const& fib, ByteSpan word_document, size_t section_count)
{
    Stories stories;
    uint64_t main_characters = story_characters(fib.ccp_text, word_document);
    auto references = [&](FcLcb plex) {
        auto cps = read_ref_cps(table, plex.fc, plex.lcb);
        if (cps.size() > main_characters)
            cps.resize(static_cast<size_t>(main_characters));
        return cps;
    };
    stories.footnote_refs = references(fib.plcffnd_ref);
    stories.footnote_bounds = read_cp_array(table, fib.plcffnd_txt.fc, fib.plcffnd_txt.lcb);
    stories.footnotes.resize(stories.footnote_refs.size());
    stories.endnote_refs = references(fib.plcfend_ref);
    stories.endnote_bounds = read_cp_array(table, fib.plcfend_txt.fc, fib.plcfend_txt.lcb);
    stories.endnotes.resize(stories.endnote_refs.size());

    auto textboxes = [&](TextboxPlex plex, uint32_t ccp, std::vector<uint32_t>& bounds, std::vector<Story>& boxes, std::unordered_map<uint32_t, size_t>& of_shape) {
        uint64_t limit = story_characters(ccp, word_document) + 1;
        if (plex.cps.size() > limit + 1) {
            plex.cps.resize(static_cast<size_t>(limit + 1));
            plex.shape_ids.resize(static_cast<size_t>(limit));
        }
        if (plex.cps.size() < 2)
            return;
        boxes.resize(plex.cps.size() - 1);
        for (size_t i = 0; i < plex.shape_ids.size(); ++i)
            of_shape[plex.shape_ids[i]] = i;
        bounds = std::move(plex.cps);
    };
    textboxes(read_textbox_plc(table, fib.plcftxbx_txt.fc, fib.plcftxbx_txt.lcb), fib.ccp_txbx, stories.textbox_bounds, stories.textboxes, stories.main_textbox_of_shape);
    textboxes(read_textbox_plc(table, fib.plcf_hdrtxbx_txt.fc, fib.plcf_hdrtxbx_txt.lcb), fib.ccp_hdr_txbx, stories.header_textbox_bounds, stories.header_textboxes, stories.header_textbox_of_shape);
    for (auto [cp, shape] : read_shape_anchors(table, fib.plc_spa_mom.fc, fib.plc_spa_mom.lcb))
        stories.main_anchor_shapes.push_back(shape);
    for (auto [cp, shape] : read_shape_anchors(table, fib.plc_spa_hdr.fc, fib.plc_spa_hdr.lcb))
        stories.header_anchor_shapes.push_back(shape);

    stories.header_bounds = read_cp_array(table, fib.plcf_hdd.fc, fib.plcf_hdd.lcb);
    size_t header_limit = 6 * (section_count + 1) + 1;
    if (stories.header_bounds.size() > header_limit)
        stories.header_bounds.resize(header_limit);
    if (stories.header_bounds.size() >= 2)
        stories.headers.resize(stories.header_bounds.size() - 1);
    return stories;
}

std::vector<FlatStory> flat_stories(DocxRecords& records, std::vector<Story>& stories)
{
    std::vector<FlatStory> out;
    out.reserve(stories.size());
    for (Story& story : stories)
        out.push_back(records.flat_story(std::move(story.paragraphs)));
    return out;
}

std::vector<DocStory> made_stories(DocxRecords& records, std::vector<Story>& stories)
{
    std::vector<DocStory> out;
    out.reserve(stories.size());
    for (FlatStory& story : flat_stories(records, stories))
        out.push_back(build_tables(std::move(story)));
    return out;
}

// The width of the text of the section that body paragraph `index` lies in: sections end at
// the paragraphs that carry their properties; the last takes the document's last section.
class SectionWidths {
public:
    SectionWidths(std::vector<DocParagraph> const& body, std::vector<DocSection> const& sections)
    {
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i].has_section())
                m_ends.emplace_back(i, text_width(*body[i].properties->section));
        }
        m_last = sections.empty() ? text_width(DocSection {}) : text_width(sections.back());
    }

    uint32_t of_paragraph(size_t index) const
    {
        auto end = std::lower_bound(m_ends.begin(), m_ends.end(), index, [](auto const& entry, size_t value) { return entry.first < value; });
        return end == m_ends.end() ? m_last : end->second;
    }

private:
    std::vector<std::pair<size_t, uint32_t>> m_ends;
    uint32_t m_last { 0 };
};

}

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
    // The Data stream holds the pictures; without it they are left out.
    auto data_stream = file->read_stream("/Data");
    Pictures pictures;
    if (!data_stream.is_error())
        pictures.data = *data_stream;
    ByteSpan word = *word_document;
    ByteSpan tables = *table;

    // 5: fonts, styles, settings; the revision authors.
    std::vector<std::string> font_names = read_font_names(tables, fib->sttbf_ffn.fc, fib->sttbf_ffn.lcb);
    std::vector<StyleSlot> styles = read_stylesheet(tables, fib->stshf.fc, fib->stshf.lcb, font_names.size());
    DocumentSettings settings = read_document_settings(tables, fib->dop.fc, fib->dop.lcb);
    std::vector<std::string> authors = read_string_table(tables, fib->sttbf_rmark.fc, fib->sttbf_rmark.lcb);

    // 6: list definitions and overrides.
    std::vector<ListSlot> lists = read_lists(tables, fib->plf_lst, fib->plf_lfo.fc, font_names.size());
    std::vector<int32_t> list_overrides = read_list_overrides(tables, fib->plf_lfo);

    // 7: the property pages.
    std::vector<ChpxRun> chpx = read_chpx_runs(word, tables, fib->plcf_bte_chpx, font_names.size());
    std::vector<PapxRun> papx = read_papx_runs(word, tables, fib->plcf_bte_papx, styles, pictures.data);

    // 8: the piece table. No more characters are walked than the stories hold, nor than the
    // WordDocument stream has bytes.
    ByteReader table_reader(tables);
    ByteSpan clx = table_reader.span_at(fib->clx.fc, fib->clx.lcb);
    if (table_reader.failed())
        return stdx::Report("Invalid PCD range");
    uint64_t cp_limit = std::min<uint64_t>(fib->story_total(), word.size());
    auto pieces = read_pieces(clx, word.size(), cp_limit);
    if (pieces.is_error())
        return pieces.release_error();

    // 9-10: sections, and the empty stories of notes, text boxes and headers.
    std::vector<DocSection> sections = read_sections(tables, fib->plcf_sed, word);
    // Sections end at distinct main-text characters.
    if (uint64_t most = story_characters(fib->ccp_text, word) + 1; sections.size() > most)
        sections.resize(static_cast<size_t>(most));
    Stories stories = prepare_stories(tables, *fib, word, sections.size());

    // 11: the text.
    Revisions revisions;
    PropertyLookup lookup(chpx, papx);
    TextWalk walk(word, *fib, lookup, stories, sections, revisions, &pictures);
    walk.walk(*pieces);

    // 12: finish and assemble.
    std::vector<DocParagraph> body = walk.finish_main();
    SectionWidths widths(body, sections);
    // Notes end with the open paragraph after their last mark.
    for (auto* notes : { &stories.footnotes, &stories.endnotes }) {
        for (Story& note : *notes) {
            if (!note.paragraphs.empty())
                note.paragraphs.pop_back();
        }
    }

    DocxRecords records(font_names, styles, authors, revisions, &pictures.media);
    DocModel model;
    FlatStory main = records.flat_story(std::move(body));
    model.footnotes = made_stories(records, stories.footnotes);
    model.endnotes = made_stories(records, stories.endnotes);
    std::vector<DocStory> textboxes = made_stories(records, stories.textboxes);
    std::vector<DocStory> header_textboxes = made_stories(records, stories.header_textboxes);
    std::vector<FlatStory> flat_headers = flat_stories(records, stories.headers);

    // Text boxes, the last anchor first, so a box named twice goes to its later anchor.
    for (auto anchor = stories.main_anchors.rbegin(); anchor != stories.main_anchors.rend(); ++anchor) {
        auto [paragraph, box] = *anchor;
        if (box < textboxes.size())
            attach_textbox(main.paragraphs, paragraph, textboxes[box], widths.of_paragraph(paragraph));
    }
    model.body = build_tables(std::move(main));
    for (auto anchor = stories.header_anchors.rbegin(); anchor != stories.header_anchors.rend(); ++anchor) {
        if (anchor->textbox >= header_textboxes.size() || anchor->story >= flat_headers.size())
            continue;
        size_t section = anchor->story >= 6 ? (anchor->story - 6) / 6 : 0;
        uint32_t width = text_width(section < sections.size() ? sections[section] : sections.back());
        attach_textbox(flat_headers[anchor->story].paragraphs, anchor->paragraph, header_textboxes[anchor->textbox], width);
    }
    std::vector<DocStory> headers;
    headers.reserve(flat_headers.size());
    for (FlatStory& story : flat_headers)
        headers.push_back(build_tables(std::move(story)));
    trim_header_stories(headers, stories.header_bounds, sections.size());
    model.headers_footers = header_footer_sets(headers, sections.size());

    model.sections = std::move(sections);
    model.styles.reserve(styles.size());
    for (StyleSlot const& slot : styles)
        model.styles.push_back(records.style(slot));
    model.lists.reserve(lists.size());
    for (ListSlot const& list : lists)
        model.lists.push_back(records.list(list));
    model.list_overrides = std::move(list_overrides);
    StyleDefaults defaults = style_defaults(styles);
    model.default_run_properties = records.run_properties(defaults.run);
    model.default_paragraph_properties = records.paragraph_properties(defaults.paragraph);
    model.media = std::move(pictures.media);
    model.pictures_left_out = pictures.left_out;
    model.pictures_not_converted = pictures.not_converted;
    model.facing_pages = settings.facing_pages;
    model.endnotes_at_section_end = settings.endnotes_at_section_end;
    return model;
}

}
