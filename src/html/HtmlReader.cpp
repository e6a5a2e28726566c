/*
 * Turns pasted HTML or plain text into w:p paragraphs. HTML passes a size check, loses its
 * clipboard description, is made valid UTF-8 and passes a nesting check, in that order, before a
 * ParagraphBuilder is fed by the one-pass reader or by a walk over the gumbo tree. HTML that fails
 * a check falls back, in html_to_paragraphs, to its plain text, which is cut into paragraphs line
 * by line.
 */
#include "html/HtmlReader.h"

#include "html/GumboDocument.h"
#include "html/HtmlScan.h"
#include "html/ParagraphBuilder.h"
#include "html/ParagraphRecords.h"
#include "html/SimpleHtml.h"
#include "stdx/Utf8.h"

#include <gumbo.h>

namespace quarvel::html {

namespace {

// The gumbo tree given to `builder` node by node, without recursion.
std::vector<docx::Element> paragraphs_of(GumboNode const* document)
{
    // An open node and the index of its next unread child, so that the walk can resume a parent
    // where it left off. Only the document and elements get a frame; the choice between the two
    // child lists relies on that.
    struct Frame {
        GumboNode const* node;
        unsigned next_child;
    };
    ParagraphBuilder builder;
    std::vector<Frame> stack;
    stack.push_back({ document, 0 });
    while (!stack.empty()) {
        Frame& frame = stack.back();
        GumboVector const& children = frame.node->type == GUMBO_NODE_DOCUMENT ? frame.node->v.document.children : frame.node->v.element.children;
        if (frame.next_child >= children.length) {
            if (frame.node->type != GUMBO_NODE_DOCUMENT)
                builder.leave();
            stack.pop_back();
            continue;
        }
        // The index moves on before a child is pushed: push_back may move the frames and leave
        // `frame` dangling.
        auto const* child = static_cast<GumboNode const*>(children.data[frame.next_child++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            builder.text(child->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT: {
            GumboElement const& element = child->v.element;
            GumboAttribute const* style = gumbo_get_attribute(&element.attributes, "style");
            builder.enter(element.tag, style ? std::optional<std::string_view>(style->value) : std::nullopt);
            stack.push_back({ child, 0 });
            break;
        }
        default:
            // Comments, and the content of templates, are never text.
            break;
        }
    }
    return builder.finish();
}

}

std::optional<std::vector<docx::Element>> read_html_paragraphs(std::string_view html, HtmlParse parse)
{
    if (html.size() > html_size_limit)
        return std::nullopt;
    std::string text = stdx::to_valid_utf8(strip_clipboard_header(html));
    if (html_nesting_bound(text, html_depth_limit) > html_depth_limit)
        return std::nullopt;
    // Most clipboard HTML is read without building a tree; the rest goes through gumbo.
    if (parse == HtmlParse::Quick) {
        // The builder lives only in this block, so whatever a refused quick pass gave it is
        // dropped and the gumbo walk starts with an empty one.
        ParagraphBuilder builder;
        if (read_simple_html(text, builder))
            return builder.finish();
    }
    GumboDocument document(text);
    return paragraphs_of(document.document());
}

std::vector<docx::Element> html_to_paragraphs(std::string_view html)
{
    if (auto paragraphs = read_html_paragraphs(html))
        return std::move(*paragraphs);
    return text_to_paragraphs(html_plain_text(html));
}

std::vector<docx::Element> text_to_paragraphs(std::string_view text)
{
    std::vector<docx::Element> paragraphs;
    if (text.empty())
        return paragraphs;
    std::string valid = stdx::to_valid_utf8(text);
    std::vector<PastedPiece> pieces;
    std::string_view rest = valid;
    while (true) {
        // "a\r\nb\n" gives three paragraphs, "a", "b" and an empty one, because the text after the
        // last line end counts even when it is empty.
        size_t end = rest.find_first_of("\r\n\t");
        std::string_view stretch = rest.substr(0, end);
        if (!stretch.empty())
            pieces.push_back({ PastedPiece::Kind::Text, {}, std::string(stretch) });
        if (end == std::string_view::npos) {
            paragraphs.push_back(build_paragraph(pieces));
            return paragraphs;
        }
        char c = rest[end];
        rest.remove_prefix(end + 1);
        if (c == '\t') {
            pieces.push_back({ PastedPiece::Kind::Tab, {}, {} });
            continue;
        }
        if (c == '\r' && rest.starts_with('\n'))
            rest.remove_prefix(1);
        paragraphs.push_back(build_paragraph(pieces));
        pieces.clear();
    }
}

}
