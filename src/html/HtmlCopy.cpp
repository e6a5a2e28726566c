/*
 * Turns blocks into the two forms of a copy, an HTML fragment and plain text, in a single walk
 * over the same pieces so that both keep the same order.
 */
#include "html/HtmlCopy.h"

#include "html/HtmlWriter.h"
#include "html/ParagraphRecords.h"
#include "stdx/Utf8.h"

namespace quarvel::html {

CopiedText copy_paragraphs(std::span<docx::Element const> blocks)
{
    CopiedText copied;
    auto paragraphs = read_copied_paragraphs(blocks);
    // A size estimate for the writer: the text bytes plus one for each piece, which covers tabs
    // and breaks.
    size_t bytes = 0;
    for (auto const& paragraph : paragraphs) {
        for (auto const& piece : paragraph)
            bytes += piece.text.size() + 1;
    }
    HtmlWriter writer(bytes);
    for (size_t index = 0; index < paragraphs.size(); ++index) {
        // Separates paragraphs instead of ending them: three paragraphs give two line feeds.
        if (index > 0) {
            writer.push_char(U'\n', {});
            copied.text += '\n';
        }
        for (auto const& piece : paragraphs[index]) {
            switch (piece.kind) {
            case PastedPiece::Kind::Text:
                for (size_t offset = 0; offset < piece.text.size();) {
                    auto decoded = stdx::decode_utf8(piece.text, offset);
                    writer.push_char(decoded ? decoded->code_point : U'\uFFFD', piece.format);
                    // A byte that does not decode becomes U+FFFD and advances by one, so the loop
                    // always moves on.
                    offset += decoded ? decoded->length : 1;
                }
                copied.text += stdx::to_valid_utf8(piece.text);
                break;
            case PastedPiece::Kind::Tab:
                writer.push_char(U'\t', piece.format);
                copied.text += '\t';
                break;
            case PastedPiece::Kind::Break:
                writer.push_line_break();
                copied.text += '\n';
                break;
            }
        }
    }
    // Finishing consumes the writer, so this must come after the last push.
    copied.fragment = std::move(writer).finish();
    return copied;
}

}
