#include "comparison/ComparedText.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/parts/CountedCharacters.h"

#include <array>
#include <vector>

namespace quarvel::comparison {

namespace {

// Pictures whose text boxes the walk reaches as paragraphs of their own.
bool is_picture(docx::Element const& element)
{
    return element.is(docx::Kind::McAlternateContent) || element.is(docx::Kind::Pict);
}

// A note's number is its place among the references, shown by the page; its id is renumbered
// freely by word processors (in order on every save), so a reference compares as a mark.
bool is_note_reference(docx::Element const& element)
{
    return element.is(docx::Kind::FootnoteReference) || element.is(docx::Kind::EndnoteReference);
}

// The code a page-number field is compared by, or nothing for any other field: "{" and the
// instruction's first word in capitals and "}", all word characters, so one token or part of one.
std::string page_field_code(std::string_view instruction)
{
    size_t start = instruction.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    size_t end = instruction.find_first_of(" \t\r\n\\", start);
    std::string word(instruction.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    for (char& c : word) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    constexpr std::array<std::string_view, 4> page_fields = { "PAGE", "NUMPAGES", "SECTIONPAGES", "PAGEREF" };
    for (auto name : page_fields) {
        if (word == name)
            return "{" + word + "}";
    }
    return {};
}

}

void ComparedText::scan(std::span<docx::Element const> story)
{
    struct OpenField {
        std::string instruction;
        bool separated { false };
        bool page { false };
    };
    std::vector<OpenField> open;
    size_t page_results = 0;

    struct Frame {
        std::span<docx::Element const> list;
        size_t next;
    };
    std::vector<Frame> stack { Frame { story, 0 } };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list.size()) {
            stack.pop_back();
            continue;
        }
        docx::Element const& element = frame.list[frame.next++];
        if (auto const* character = element.as<docx::FldChar>()) {
            auto type = character->char_type();
            if (type == docx::ST_FldCharType::Begin) {
                open.push_back({});
            } else if (type == docx::ST_FldCharType::Separate && !open.empty() && !open.back().separated) {
                open.back().separated = true;
                open.back().page = !page_field_code(open.back().instruction).empty();
                if (open.back().page)
                    ++page_results;
            } else if (type == docx::ST_FldCharType::End && !open.empty()) {
                auto code = page_field_code(open.back().instruction);
                if (!code.empty())
                    m_codes.emplace(element.record(), std::move(code));
                if (open.back().page)
                    --page_results;
                open.pop_back();
            }
            continue;
        }
        if (auto const* instruction = element.as<docx::InstrText>()) {
            if (!open.empty() && !open.back().separated)
                open.back().instruction += instruction->text.view();
            continue;
        }
        if (auto const* simple = element.as<docx::FldSimple>()) {
            auto code = page_field_code(simple->instr.value_or(""));
            if (!code.empty()) {
                m_codes.emplace(element.record(), std::move(code));
                continue;
            }
        }
        if (page_results > 0 && (cursor::has_own_text(element.kind()) || is_picture(element) || !docx::uncounted_character(element).empty())) {
            m_hidden.insert(element.record());
            continue;
        }
        if (!cursor::holds_content(element.kind()))
            continue;
        if (auto children = element.children(); children && !children->empty())
            stack.push_back(Frame { *children, 0 });
    }
}

std::string const* ComparedText::code_of(docx::Element const& element) const
{
    if (m_codes.empty())
        return nullptr;
    auto found = m_codes.find(element.record());
    return found == m_codes.end() ? nullptr : &found->second;
}

bool ComparedText::is_hidden(docx::Element const& element) const
{
    return !m_hidden.empty() && m_hidden.contains(element.record());
}

bool ComparedText::is_unit(docx::Element const& element) const
{
    return cursor::has_own_text(element.kind()) || is_picture(element) || !docx::uncounted_character(element).empty() || code_of(element);
}

uint64_t ComparedText::length(docx::Element const& element) const
{
    if (auto const* code = code_of(element))
        return code->size();
    if (is_hidden(element))
        return 0;
    if (is_picture(element) || is_note_reference(element))
        return 1;
    if (cursor::has_own_text(element.kind()))
        return cursor::text_length(element);
    if (!docx::uncounted_character(element).empty())
        return 1;
    auto children = element.children();
    return children ? length(*children) : 0;
}

uint64_t ComparedText::length(std::span<docx::Element const> list) const
{
    uint64_t total = 0;
    for (auto const& element : list)
        total += length(element);
    return total;
}

void ComparedText::append(std::string& out, docx::Element const& element) const
{
    if (auto const* code = code_of(element)) {
        out += *code;
        return;
    }
    if (is_hidden(element))
        return;
    if (is_picture(element) || is_note_reference(element)) {
        out += '|';
        return;
    }
    if (cursor::has_own_text(element.kind())) {
        cursor::append_elements_text(out, std::span(&element, 1));
        return;
    }
    if (auto character = docx::uncounted_character(element); !character.empty()) {
        out += character;
        return;
    }
    if (auto children = element.children())
        append(out, *children);
}

void ComparedText::append(std::string& out, std::span<docx::Element const> list) const
{
    for (auto const& element : list)
        append(out, element);
}

bool is_closing_mark(docx::Element const& element)
{
    switch (element.kind()) {
    case docx::Kind::BookmarkEnd:
    case docx::Kind::CommentRangeEnd:
        return true;
    case docx::Kind::ProofErr: {
        auto type = element.as<docx::ProofErr>()->type.value();
        return type == docx::ST_ProofErr::SpellEnd || type == docx::ST_ProofErr::GramEnd;
    }
    case docx::Kind::FldChar:
        return element.as<docx::FldChar>()->char_type() == docx::ST_FldCharType::End;
    case docx::Kind::R: {
        auto const& children = element.as<docx::R>()->children;
        if (children.empty())
            return false;
        for (auto const& child : children) {
            if (!is_closing_mark(child))
                return false;
        }
        return true;
    }
    case docx::Kind::GenericElement:
        return std::string_view(element.generic()->name).ends_with("End");
    default:
        return false;
    }
}

bool holds_paragraphs(docx::Element const& element)
{
    std::vector<std::span<docx::Element const>> stack;
    if (auto children = element.children())
        stack.push_back(*children);
    while (!stack.empty()) {
        auto list = stack.back();
        stack.pop_back();
        for (auto const& child : list) {
            if (child.is(docx::Kind::P))
                return true;
            if (auto children = child.children(); children && cursor::holds_content(child.kind()))
                stack.push_back(*children);
        }
    }
    return false;
}

}
