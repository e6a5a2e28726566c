/*
 * Turns Markdown text into a flat list of blocks holding styled spans, using the md4c parser.
 * MarkdownDocument::parse gives md4c callbacks that forward to one Builder: block events open and
 * close entries in the document, span events push styles and links, and text events append to the
 * place that is current at that moment. Nesting is not kept as a tree: lists become an indent and
 * a marker on the block, quotes a flag. The Builder relies on md4c's properly nested enter and
 * leave calls, as its stacks are popped in that order. is_web_link separately decides which
 * addresses may be opened.
 */
#include "quarvel/panels/Markdown.h"

#include <md4c.h>
#include <utility>

namespace quarvel::app {

namespace {

using Kind = MarkdownBlock::Kind;

// One open list. `next` is the number for the following ordered item: a list that starts at 3
// marks its items "3." and "4.".
struct ListLevel {
    bool ordered { false };
    unsigned next { 1 };
};

// Builds the blocks from the parser's callbacks.
class Builder {
public:
    MarkdownDocument document;

    void enter_block(MD_BLOCKTYPE type, void* detail)
    {
        switch (type) {
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_QUOTE:
            close();
            ++m_quotes;
            break;
        case MD_BLOCK_UL:
            close();
            m_lists.push_back({ false, 1 });
            break;
        case MD_BLOCK_OL:
            close();
            m_lists.push_back({ true, static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start });
            break;
        // The marker waits in m_marker until the item's first block is opened. A task box takes
        // the place of a bullet or number.
        case MD_BLOCK_LI: {
            close();
            auto const* item = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
            if (item->is_task)
                m_marker = item->task_mark == ' ' ? "\xe2\x98\x90" : "\xe2\x98\x92";
            else if (!m_lists.empty() && m_lists.back().ordered)
                m_marker = std::to_string(m_lists.back().next++) + ".";
            else
                m_marker = "\xe2\x80\xa2";
            break;
        }
        case MD_BLOCK_HR:
            open(Kind::Rule);
            close();
            break;
        case MD_BLOCK_H:
            open(Kind::Heading).level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
            break;
        case MD_BLOCK_CODE:
            open(Kind::CodeBlock);
            break;
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
            open(Kind::Paragraph);
            break;
        case MD_BLOCK_TABLE:
            m_table = document.blocks.size();
            open(Kind::Table);
            m_in_table = true;
            break;
        case MD_BLOCK_THEAD:
            m_in_head = true;
            break;
        case MD_BLOCK_TBODY:
            m_in_head = false;
            break;
        case MD_BLOCK_TR:
            document.blocks[m_table].rows.emplace_back();
            if (m_in_head)
                ++document.blocks[m_table].header_rows;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            document.blocks[m_table].rows.back().emplace_back();
            break;
        }
    }

    void leave_block(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
            --m_quotes;
            close();
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            m_lists.pop_back();
            close();
            break;
        case MD_BLOCK_LI:
            close();
            // An item without text has opened no block to take its marker; left in place, the
            // marker would go to the first block after the list.
            m_marker.clear();
            break;
        case MD_BLOCK_TABLE:
            m_in_table = false;
            close();
            break;
        case MD_BLOCK_H:
        case MD_BLOCK_CODE:
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
            close();
            break;
        default:
            break;
        }
    }

    // Each span pushes exactly one style, Plain where it has no look of its own, so that
    // leave_span can pop one entry without asking which type it was.
    void enter_span(MD_SPANTYPE type, void* detail)
    {
        switch (type) {
        case MD_SPAN_EM:
            m_style.push_back(MarkdownStyle::Emphasis);
            break;
        case MD_SPAN_STRONG:
            m_style.push_back(MarkdownStyle::Strong);
            break;
        case MD_SPAN_CODE:
            m_style.push_back(MarkdownStyle::Code);
            break;
        case MD_SPAN_DEL:
            m_style.push_back(MarkdownStyle::Strike);
            break;
        case MD_SPAN_IMG:
            m_style.push_back(MarkdownStyle::ImageText);
            break;
        case MD_SPAN_A:
            document.links.push_back(attribute_text(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
            m_links.push_back(static_cast<uint32_t>(document.links.size() - 1));
            m_style.push_back(MarkdownStyle::Plain);
            break;
        default:
            m_style.push_back(MarkdownStyle::Plain);
            break;
        }
    }

    void leave_span(MD_SPANTYPE type)
    {
        if (type == MD_SPAN_A && !m_links.empty())
            m_links.pop_back();
        if (!m_style.empty())
            m_style.pop_back();
    }

    // A hard break becomes a line feed, which the layout breaks at; a soft break becomes a blank,
    // so lines wrap to the view's width and not to the source's. A zero character becomes U+FFFD.
    void text(MD_TEXTTYPE type, std::string_view text)
    {
        switch (type) {
        case MD_TEXT_NULLCHAR:
            append("\xef\xbf\xbd");
            break;
        case MD_TEXT_BR:
            append("\n");
            break;
        case MD_TEXT_SOFTBR:
            append(" ");
            break;
        case MD_TEXT_ENTITY:
            append(decode_entity(text));
            break;
        default:
            append(text);
            break;
        }
    }

private:
    // Starts a block and gives it the current list depth and quote flag. The waiting marker is
    // moved out, so later blocks of the same item stay indented but unmarked. The returned
    // reference points into a vector and holds until the next block is added.
    MarkdownBlock& open(Kind kind)
    {
        close();
        auto& block = document.blocks.emplace_back();
        block.kind = kind;
        block.indent = static_cast<unsigned>(m_lists.size());
        block.quoted = m_quotes > 0;
        block.marker = std::exchange(m_marker, {});
        m_open = true;
        return block;
    }

    // The block stays in the document; closing just makes line() open a paragraph for text that
    // follows.
    void close() { m_open = false; }

    // Finds where text goes now: the last cell of the last row in a table, otherwise the last
    // block. Missing rows or cells are added first, so back() is not called on an empty vector.
    MarkdownLine& line()
    {
        if (m_in_table) {
            auto& table = document.blocks[m_table];
            if (table.rows.empty())
                table.rows.emplace_back();
            if (table.rows.back().empty())
                table.rows.back().emplace_back();
            return table.rows.back().back();
        }
        // Text of a tight list item comes without a paragraph of its own.
        if (!m_open)
            open(Kind::Paragraph);
        return document.blocks.back().spans;
    }

    // Combines the open styles into one bit set, so strong (1) inside emphasis (2) gives 3. Text
    // that matches the last span in style and link is added to it: "a", "&amp;" and "b" become the
    // single span "a&b". Links are compared by index, so two neighbouring links stay apart even
    // with equal addresses.
    void append(std::string_view text)
    {
        uint8_t style = MarkdownStyle::Plain;
        for (auto bit : m_style)
            style |= bit;
        std::optional<uint32_t> link;
        if (!m_links.empty())
            link = m_links.back();
        auto& spans = line();
        if (!spans.empty() && spans.back().style == style && spans.back().link == link) {
            spans.back().text += text;
            return;
        }
        spans.push_back({ std::string(text), style, link });
    }

    // md4c ends the offsets with the attribute's size, which stops the loop and makes the read at
    // index + 1 valid for the last piece. An empty attribute gives an empty string.
    static std::string attribute_text(MD_ATTRIBUTE const& attribute)
    {
        std::string text;
        for (unsigned index = 0; attribute.substr_offsets[index] < attribute.size; ++index) {
            std::string_view piece(attribute.text + attribute.substr_offsets[index], attribute.substr_offsets[index + 1] - attribute.substr_offsets[index]);
            if (attribute.substr_types[index] == MD_TEXT_ENTITY)
                text += decode_entity(piece);
            else if (attribute.substr_types[index] == MD_TEXT_NULLCHAR)
                text += "\xef\xbf\xbd";
            else
                text += piece;
        }
        return text;
    }

    // Surrogates, values above 0x10FFFF and zero become U+FFFD. U+2014, for example, falls in the
    // three-byte case: 0xE0 | 2, 0x80 | 0 and 0x80 | 0x14 give E2 80 94.
    static void append_utf8(std::string& out, uint32_t code)
    {
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The common entities and numeric ones; any other stays as written.
    static std::string decode_entity(std::string_view entity)
    {
        struct Named {
            std::string_view name;
            std::string_view text;
        };
        static constexpr Named named[] = {
            { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&nbsp;", "\xc2\xa0" },
            { "&mdash;", "\xe2\x80\x94" }, { "&ndash;", "\xe2\x80\x93" }, { "&sect;", "\xc2\xa7" }, { "&para;", "\xc2\xb6" }, { "&copy;", "\xc2\xa9" },
        };
        for (auto const& entry : named) {
            if (entity == entry.name)
                return std::string(entry.text);
        }
        // The size test leaves at least one character between "&#" and ";", so front() is valid.
        // "&#39;" and "&#x27;" both give 39, the apostrophe; "&#x;" is left without digits and
        // stays as written.
        if (entity.size() > 3 && entity.starts_with("&#") && entity.ends_with(";")) {
            std::string_view digits = entity.substr(2, entity.size() - 3);
            int base = 10;
            if (digits.front() == 'x' || digits.front() == 'X') {
                base = 16;
                digits.remove_prefix(1);
            }
            uint32_t code = 0;
            // Eight digits fit 32 bits in either base, so the sum cannot wrap for an entity that
            // is accepted.
            bool valid = !digits.empty() && digits.size() <= 8;
            for (char c : digits) {
                int value = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (value < 0) {
                    valid = false;
                    break;
                }
                code = code * static_cast<uint32_t>(base) + static_cast<uint32_t>(value);
            }
            if (valid) {
                std::string out;
                append_utf8(out, code);
                return out;
            }
        }
        return std::string(entity);
    }

    std::vector<ListLevel> m_lists;
    std::vector<uint8_t> m_style;
    std::vector<uint32_t> m_links;
    std::string m_marker;
    unsigned m_quotes { 0 };
    bool m_open { false };
    bool m_in_table { false };
    bool m_in_head { false };
    // Index of the current table in the document's blocks; meaningful while m_in_table is set.
    size_t m_table { 0 };
};

Builder& builder_of(void* data)
{
    return *static_cast<Builder*>(data);
}

char const* kind_name(Kind kind)
{
    switch (kind) {
    case Kind::Paragraph:
        return "paragraph";
    case Kind::Heading:
        return "heading";
    case Kind::CodeBlock:
        return "code";
    case Kind::Rule:
        return "rule";
    case Kind::Table:
        return "table";
    }
    return "";
}

void dump_line(std::string& out, MarkdownLine const& line, std::vector<std::string> const& links)
{
    for (auto const& span : line) {
        out += "[";
        // Ordered like the bits of MarkdownStyle: index 0 is value 1, index 4 is value 16. A new
        // style needs a name here and a higher loop limit. Style 3 prints as "[strong+em]".
        char const* names[] = { "strong", "em", "code", "strike", "image" };
        bool first = true;
        for (int bit = 0; bit < 5; ++bit) {
            if (span.style & (1 << bit)) {
                out += first ? "" : "+";
                out += names[bit];
                first = false;
            }
        }
        if (span.link) {
            out += first ? "" : " ";
            out += "link=" + links[*span.link];
        }
        out += "]";
        out += span.text;
    }
}

}

MarkdownDocument MarkdownDocument::parse(std::string_view text)
{
    Builder builder;
    MD_PARSER parser {};
    parser.abi_version = 0;
    // Raw HTML is not recognised, so it stays text; autolinks need a scheme.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_PERMISSIVEURLAUTOLINKS;
    // md4c takes plain C function pointers, so the lambdas capture nothing and reach the Builder
    // through `data`; returning 0 lets the parser go on.
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* data) {
        builder_of(data).enter_block(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* data) {
        builder_of(data).leave_block(type);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* data) {
        builder_of(data).enter_span(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* data) {
        builder_of(data).leave_span(type);
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, MD_CHAR const* text, MD_SIZE size, void* data) {
        builder_of(data).text(type, std::string_view(text, size));
        return 0;
    };
    if (md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &builder) != 0) {
        // The parser ran out of memory: the text as one plain paragraph.
        MarkdownDocument plain;
        auto& block = plain.blocks.emplace_back();
        block.spans.push_back({ std::string(text), MarkdownStyle::Plain, std::nullopt });
        return plain;
    }
    // Blocks that got no text (an empty item's paragraph) are dropped.
    std::erase_if(builder.document.blocks, [](MarkdownBlock const& block) {
        // Blocks with a marker stay, so an item's bullet is not lost; empty rules, code blocks and
        // tables are kept too.
        return (block.kind == Kind::Paragraph || block.kind == Kind::Heading) && block.spans.empty() && block.marker.empty();
    });
    return std::move(builder.document);
}

// Fields that are zero or empty are left out: a level 2 heading prints as "heading h2: []Title",
// where the brackets hold the span's styles and link.
std::string MarkdownDocument::dump() const
{
    std::string out;
    for (auto const& block : blocks) {
        out += kind_name(block.kind);
        if (block.level)
            out += " h" + std::to_string(block.level);
        if (block.indent)
            out += " indent=" + std::to_string(block.indent);
        if (block.quoted)
            out += " quoted";
        if (!block.marker.empty())
            out += " marker=" + block.marker;
        out += ": ";
        dump_line(out, block.spans, links);
        for (size_t row = 0; row < block.rows.size(); ++row) {
            out += row < block.header_rows ? "\n  head:" : "\n  row:";
            for (auto const& cell : block.rows[row]) {
                out += " | ";
                dump_line(out, cell, links);
            }
        }
        out += "\n";
    }
    return out;
}

bool is_web_link(std::string_view link)
{
    auto starts_with_lower = [&](std::string_view prefix) {
        if (link.size() < prefix.size())
            return false;
        for (size_t at = 0; at < prefix.size(); ++at) {
            char c = link[at];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[at])
                return false;
        }
        return true;
    };
    std::string_view rest;
    if (starts_with_lower("https://"))
        rest = link.substr(8);
    else if (starts_with_lower("http://"))
        rest = link.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/')
        return false;
    for (char c : link) {
        // As a signed char, bytes of non-ASCII UTF-8 would be negative and fail the test below;
        // unsigned, they pass.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

}
