#include "LaidOutDocument.h"

#include "docx/core/Namespaces.h"
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "xml/Escape.h"
#include "document/DefinedTerms.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/Annotations.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"

#include <cstdlib>
#include <algorithm>
#include <set>
#include <unistd.h>

namespace {

using namespace quarvel;

// A document that defines the given terms, each in quotation marks.
std::optional<docx::Docx> defining(std::vector<std::string> const& terms)
{
    std::string body;
    for (auto const& term : terms) {
        body += "<w:p><w:r><w:t xml:space=\"preserve\">\"";
        xml::append_escaped_text(body, term);
        body += "\" is defined.</w:t></w:r></w:p>";
    }
    docx::Docx document = docx::new_package();
    docx::ReadContext context;
    auto root = docx::read_part_element(std::string("<w:document xmlns:w=\"") + std::string(docx::namespaces::wordprocessingml) + "\"><w:body>" + body + "</w:body></w:document>", context);
    if (!root || !root->is(docx::Kind::Document))
        return std::nullopt;
    auto relationships = std::move(document.document.relationships);
    document.document = std::move(*root->as<docx::Document>());
    document.document.relationships = std::move(relationships);
    return document;
}

// 300 phrases of the text, spread over it: a word with a Latin letter (a defined term has
// one) and the word before it.
std::vector<std::string> phrases_of(std::string const& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '|' || c == '\t' || c == '\n') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            if (c == '|')
                words.emplace_back();
            continue;
        }
        word += c;
    }
    auto has_latin_letter = [](std::string const& w) {
        return std::any_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    std::vector<std::string> all;
    std::set<std::string> seen;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i - 1].empty() || words[i].empty() || !has_latin_letter(words[i]))
            continue;
        std::string phrase = words[i - 1];
        phrase += ' ';
        phrase += words[i];
        bool const quotable = phrase.find('"') == std::string::npos && phrase.find("\u201C") == std::string::npos
            && phrase.find("\u201D") == std::string::npos && !phrase.ends_with("(s)") && phrase.size() <= 60;
        if (quotable && seen.insert(phrase).second)
            all.push_back(std::move(phrase));
    }
    std::vector<std::string> picked;
    if (all.size() < 300)
        return picked;
    for (size_t i = 0; i < 300; ++i)
        picked.push_back(all[i * all.size() / 300]);
    return picked;
}

// The defined-term uses of a long document with 300 terms known, built again after an edit:
// every page read (`state.range(0)` 0), or (1) every page's findings kept from a build before,
// as when the edit's pages are read again and the others joined; or (2) every page read page
// by page with nothing known and no page's items built or blocks kept, as after opening (its
// lines shed their glyphs: each page is read from its text).
void BM_BuildAnnotations(benchmark::State& state)
{
    bool const kept = state.range(0) == 1;
    bool const from_text = state.range(0) == 2;
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto laid_out = laid_out_corpus_document(state, "docx/poi/bug65649.docx", context);
    if (!laid_out)
        return;
    auto& record = *laid_out;
    if (!record.canvas.is_built() || record.canvas.items().empty()) {
        state.SkipWithError("not laid out");
        return;
    }
    auto words = phrases_of(record.plain_text());
    auto definitions = defining(words);
    if (words.size() != 300 || !definitions) {
        state.SkipWithError("fewer than 300 phrases to define");
        return;
    }
    auto document = document::DocumentHandle::make(std::move(record));
    auto definer = document::DocumentHandle::make(document::OpenDocument::from_docx("terms.docx", std::move(*definitions)));
    document::DefinedTerms terms([] { return rendering::monotonic_now() + std::chrono::hours(1); });
    document::DocumentHandle const open[] = { definer };
    annotator::update_defined_terms(terms, open);
    if (!terms.matcher() || terms.matcher()->pattern_count() < 300) {
        state.SkipWithError("the terms were not found");
        return;
    }
    size_t uses = 0;
    size_t glyphs = 0;
    {
        auto read = document.read();
        if (from_text) {
            glyphs = read->canvas.glyphs_before(read->canvas.item_count());
            for (auto const& page : read->canvas.pages())
                page->release();
        } else {
            for (auto const& item : read->canvas.items())
                glyphs += item.glyphs.size();
        }
    }
    document::TermPages pages;
    if (kept) {
        auto read = document.read();
        (void)annotator::build_annotations(terms, document, *read, nullptr, pages);
    }
    for (auto _ : state) {
        auto read = document.read();
        std::vector<document::Annotation> built;
        if (kept || from_text) {
            document::TermPages next;
            built = annotator::build_annotations(terms, document, *read, kept ? &pages : nullptr, next);
        } else {
            built = annotator::build_annotations(terms, document, *read);
        }
        uses = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
    state.counters["uses"] = double(uses);
    state.counters["glyphs"] = double(glyphs);
    state.counters["pages_built"] = double(document.read()->canvas.built_pages());
}
BENCHMARK(BM_BuildAnnotations)->ArgName("kept")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN();
