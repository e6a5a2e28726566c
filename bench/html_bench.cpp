// Copy and paste of a large document: its paragraphs written as HTML through HtmlWriter, and
// Word-style clipboard HTML of them read back into paragraphs.
#include "docx/core/Descendants.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Document.h"
#include "docx/parts/PictureLookup.h"
#include "docx/parts/Docx.h"
#include "docx/elements/run/RPr.h"
#include "html/HtmlReader.h"
#include "html/HtmlWriter.h"
#include "stdx/Utf8.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

using namespace quarvel;

struct Piece {
    std::string text;
    bool bold { false };
    bool italic { false };
    bool underline { false };
};

// The paragraphs as pieces of text with the formatting their runs set directly.
struct Document {
    std::vector<std::vector<Piece>> paragraphs;
    size_t characters { 0 };
    std::string error;
};

Document const& document()
{
    static Document const loaded = [] {
        Document result;
        auto opened = docx::Docx::open(read_corpus_file("docx/poi/bug65649.docx"));
        if (opened.is_error()) {
            result.error = "cannot open docx/poi/bug65649.docx in the corpus: " + opened.error().chain();
            return result;
        }
        // Every paragraph in document order, those in tables included.
        std::vector<Piece>* pieces = nullptr;
        Piece format;
        docx::Descendants walk(opened->document.body.children);
        while (auto step = walk.next()) {
            if (step->type != docx::WalkStep::Type::Visit)
                continue;
            if (step->element->is(docx::Kind::P)) {
                pieces = &result.paragraphs.emplace_back();
            } else if (auto const* run = step->element->as<docx::R>()) {
                auto const* properties = run->rpr();
                format.bold = properties && properties->b();
                format.italic = properties && properties->i();
                format.underline = properties && properties->u();
            } else if (auto const* text = step->element->as<docx::T>(); text && pieces) {
                pieces->push_back({ text->text.str(), format.bold, format.italic, format.underline });
                result.characters += stdx::count_code_points(text->text);
            }
        }
        return result;
    }();
    return loaded;
}

void escape_into(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
}

// What Word puts on the Windows clipboard for the whole document: the description, a head
// with conditional comments and a style sheet, MsoNormal paragraphs of spans, &nbsp; in
// empty ones, lines wrapped with CRLF.
std::string const& word_clipboard_html()
{
    static std::string const html = [] {
        std::string body;
        body += "<body lang=EN-GB style='tab-interval:36.0pt'>\r\n<!--StartFragment-->\r\n\r\n";
        for (auto const& paragraph : document().paragraphs) {
            std::string line = "<p class=MsoNormal>";
            if (paragraph.empty())
                line += "<o:p>&nbsp;</o:p>";
            for (auto const& piece : paragraph) {
                if (piece.bold)
                    line += "<b>";
                if (piece.italic)
                    line += "<i>";
                if (piece.underline)
                    line += "<u>";
                line += "<span lang=EN-US style='font-family:\"Arial\",sans-serif'>";
                escape_into(line, piece.text);
                line += "</span>";
                if (piece.underline)
                    line += "</u>";
                if (piece.italic)
                    line += "</i>";
                if (piece.bold)
                    line += "</b>";
            }
            line += "<o:p></o:p></p>\r\n\r\n";
            // Word wraps its lines near 76 characters at a blank.
            size_t column = 0;
            for (char c : line) {
                if (c == ' ' && column > 76) {
                    body += "\r\n";
                    column = 0;
                    continue;
                }
                body.push_back(c);
                column = c == '\n' ? 0 : column + 1;
            }
        }
        body += "<!--EndFragment-->\r\n</body>\r\n\r\n</html>\r\n";
        std::string head = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\nxmlns:w=\"urn:schemas-microsoft-com:office:word\"\r\n"
                           "xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
                           "<meta name=ProgId content=Word.Document>\r\n<!--[if gte mso 9]><xml>\r\n <o:OfficeDocumentSettings>\r\n  <o:AllowPNG/>\r\n"
                           " </o:OfficeDocumentSettings>\r\n</xml><![endif]-->\r\n<style>\r\n<!--\r\n p.MsoNormal, li.MsoNormal, div.MsoNormal\r\n"
                           "\t{margin:0cm;\r\n\tfont-size:11.0pt;\r\n\tfont-family:\"Calibri\",sans-serif;}\r\n-->\r\n</style>\r\n</head>\r\n\r\n";
        std::string description = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000000\r\nStartFragment:0000000000\r\nEndFragment:0000000000\r\n";
        return description + head + body;
    }();
    return html;
}

void BM_HtmlPaste(benchmark::State& state)
{
    if (!document().error.empty()) {
        state.SkipWithError(document().error.c_str());
        return;
    }
    std::string const& html = word_clipboard_html();
    size_t paragraphs = 0;
    for (auto _ : state) {
        auto pasted = html::html_to_paragraphs(html);
        paragraphs = pasted.size();
        state.PauseTiming();
        pasted.clear();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = static_cast<double>(paragraphs);
    state.counters["html_bytes"] = static_cast<double>(html.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_HtmlPaste)->Unit(benchmark::kMillisecond);

// The document's characters, a format change per word (bold, italic, underline and colour in
// turn), written through HtmlWriter.
void BM_HtmlCopy(benchmark::State& state)
{
    if (!document().error.empty()) {
        state.SkipWithError(document().error.c_str());
        return;
    }
    // Each character with the index of its word's format, worked out before the timing.
    html::RunFormat const formats[] = { {}, { .bold = true }, { .italic = true }, { .underline = true }, { .color = stdx::Color { 192, 0, 0, 255 } } };
    std::vector<std::pair<char32_t, html::RunFormat const*>> characters;
    size_t word = 0;
    for (auto const& paragraph : document().paragraphs) {
        for (auto const& piece : paragraph) {
            for (size_t offset = 0; offset < piece.text.size();) {
                auto decoded = stdx::decode_utf8(piece.text, offset);
                char32_t c = decoded ? decoded->code_point : U'\uFFFD';
                word += c == U' ' ? 1 : 0;
                characters.push_back({ c, &formats[word % std::size(formats)] });
                offset += decoded ? decoded->length : 1;
            }
        }
        characters.push_back({ U'\n', &formats[0] });
    }
    size_t written = 0;
    for (auto _ : state) {
        html::HtmlWriter writer(characters.size());
        for (auto const& [c, format] : characters)
            writer.push_char(c, *format);
        auto fragment = std::move(writer).finish();
        written = fragment.size();
        benchmark::DoNotOptimize(fragment.data());
    }
    state.counters["characters"] = static_cast<double>(characters.size());
    state.counters["html_bytes"] = static_cast<double>(written);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(characters.size()));
}
BENCHMARK(BM_HtmlCopy)->Unit(benchmark::kMillisecond);

std::string repeated(std::string_view piece, size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Hostile clipboard HTML: 50,000 attributes on a cell (0), 20,000 body tags gathering theirs on
// one element (1), 100,000 nested divs (2) and 100,000 unclosed b (3).
std::string hostile_html(int64_t kind)
{
    switch (kind) {
    case 0: {
        std::string attributes;
        for (int i = 0; i < 50000; ++i)
            attributes += " data-a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
        return "<table><tr><td" + attributes + " style=\"font-weight:bold\">cell</td><td>plain</td></tr></table>";
    }
    case 1: {
        std::string bodies;
        for (int i = 0; i < 20000; ++i)
            bodies += "<body b" + std::to_string(i) + "=1 c" + std::to_string(i) + "=2>";
        return "<table><tr><td>" + bodies + "y</td></tr></table>";
    }
    case 2:
        return repeated("<div>", 100000) + "deep text" + repeated("</div>", 100000);
    default:
        return repeated("<b>", 100000) + "bold text";
    }
}

void BM_PasteHostileHtml(benchmark::State& state)
{
    std::string const html = hostile_html(state.range(0));
    size_t paragraphs = 0;
    for (auto _ : state) {
        auto pasted = html::html_to_paragraphs(html);
        paragraphs = pasted.size();
        benchmark::DoNotOptimize(pasted.data());
    }
    state.counters["html_bytes"] = static_cast<double>(html.size());
    state.counters["paragraphs"] = static_cast<double>(paragraphs);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_PasteHostileHtml)->ArgName("kind")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
