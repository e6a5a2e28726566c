/*
 * Flattens a story into one text with a line break after each recorded paragraph, and computes an
 * edit script between two such texts that prefers whole paragraphs. The collecting walk records
 * where paragraphs, tables and rows sit in the element tree and which stretch of text or
 * paragraphs they cover, then splits the text into tokens. The script starts from the sequence
 * matcher's opcodes and is refined in place by three passes: joining the final marks, splitting
 * paragraphs off replacements, and sliding changes to paragraph borders. The passes index the full
 * token lists, final mark included, so the marks have to be joined first.
 */
#include "comparison/StoryText.h"

#include "comparison/TokenPackage.h"
#include "cursor/StoryWalk.h"
#include "docx/elements/paragraph/P.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <optional>

namespace quarvel::comparison {

namespace {

// Tells which vector a frame's index points into: `paragraphs` or `blocks`. For None the index is
// ignored.
enum class Owner : uint8_t {
    None,
    Paragraph,
    Block,
};

}

StoryText StoryText::collect(std::span<docx::Element const> story)
{
    StoryText collected;
    collected.compared.scan(story);

    // One open list of the depth-first walk. The owner is kept as an index, not a pointer, because
    // the vectors grow while its children are being visited.
    struct Frame {
        std::span<docx::Element const> list;
        size_t next;
        Owner owner;
        uint32_t index;
    };
    // Runs once an element's subtree is done, so the last paragraph recorded by then is the last
    // one inside it. A paragraph without nested ones gets its own index.
    auto close = [&](Owner owner, uint32_t index) {
        auto last = static_cast<uint32_t>(collected.paragraphs.size() - 1);
        if (owner == Owner::Paragraph)
            collected.paragraphs[index].last_nested = last;
        else if (owner == Owner::Block)
            collected.blocks[index].last_paragraph = collected.paragraphs.empty() ? 0 : last;
    };
    std::vector<Frame> stack { Frame { story, 0, Owner::None, 0 } };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list.size()) {
            close(frame.owner, frame.index);
            stack.pop_back();
            continue;
        }
        // `next` is advanced before the element is handled, which is why the path takes `next - 1`
        // at each level. The element lives in the story's list, not in the stack, so it outlasts
        // the push below, whereas `frame` may dangle after it.
        docx::Element const& element = frame.list[frame.next++];
        size_t const level = stack.size() - 1;
        auto path_here = [&] {
            cursor::ElementPath path;
            path.depth = static_cast<uint8_t>(level);
            // With the root frame at `next` 3 and one inner frame at `next` 1, the path is 2, 0
            // with depth 1.
            for (size_t i = 0; i < stack.size(); ++i)
                path.offsets[i] = static_cast<uint32_t>(stack[i].next - 1);
            return path;
        };
        Owner owner = Owner::None;
        uint32_t index = 0;
        if (auto const* paragraph = element.as<docx::P>(); paragraph && level < cursor::max_path_depth) {
            owner = Owner::Paragraph;
            index = static_cast<uint32_t>(collected.paragraphs.size());
            // The entry is added before the children are entered, so paragraphs stand in document
            // order with rising start positions, and a nested paragraph's text follows its
            // parent's line break. `paragraph_of` relies on that order.
            StoryParagraph entry { path_here(), collected.size, 0, index };
            size_t const before = collected.text.size();
            collected.compared.append(collected.text, paragraph->children);
            // `before` is a byte offset, while positions and lengths count code points. "né" takes
            // three bytes but has length 2, and the next paragraph starts 3 further on, line break
            // included.
            entry.length = stdx::count_code_points(std::string_view(collected.text).substr(before));
            collected.text += '\n';
            collected.size += entry.length + 1;
            collected.paragraphs.push_back(entry);
        } else if ((element.is(docx::Kind::Tbl) || element.is(docx::Kind::Tr)) && level < cursor::max_path_depth) {
            owner = Owner::Block;
            index = static_cast<uint32_t>(collected.blocks.size());
            collected.blocks.push_back(StoryBlock { path_here(), element.is(docx::Kind::Tr), static_cast<uint32_t>(collected.paragraphs.size()), 0 });
        }
        // Alternate content shows its choice; the fallback holds copies of the same text boxes.
        bool const enters = cursor::holds_content(element.kind()) && !element.is(docx::Kind::McFallback);
        auto children = element.children();
        if (enters && children && !children->empty()) {
            stack.push_back(Frame { *children, 0, owner, index });
            continue;
        }
        // An element that is not entered gets no frame whose end would close it, so it is closed
        // here.
        close(owner, index);
    }
    // A block closed before any paragraph was found holds none.
    for (auto& block : collected.blocks) {
        if (block.last_paragraph < block.first_paragraph || collected.paragraphs.empty())
            block.last_paragraph = block.first_paragraph - 1;
    }

    collected.tokens = split_tokens(collected.text);
    collected.token_starts.reserve(collected.tokens.size());
    uint64_t at = 0;
    for (auto const& token : collected.tokens) {
        collected.token_starts.push_back(at);
        // Token starts count code points too, so they can be compared directly with the
        // paragraphs' first characters.
        at += stdx::count_code_points(token);
    }
    return collected;
}

// The result is a view into `tokens` and is valid only as long as that vector is unchanged.
std::span<std::string const> StoryText::compared_tokens() const
{
    std::span<std::string const> all(tokens);
    return has_final_mark() ? all.first(all.size() - 1) : all;
}

// Finds the first paragraph starting behind the character and steps back one. With starts 0, 6 and
// 10, character 7 gives 2 - 1 = 1, and character 5, the first paragraph's line break, gives 0. At
// least one paragraph must exist, or the subtraction wraps around.
uint32_t StoryText::paragraph_of(uint64_t character) const
{
    auto after = std::upper_bound(paragraphs.begin(), paragraphs.end(), character, [](uint64_t c, StoryParagraph const& paragraph) { return c < paragraph.first_char; });
    return static_cast<uint32_t>(after - paragraphs.begin()) - 1;
}

namespace {

// Derives the tag from the sides that hold tokens; at least one must, since an empty step would
// come out as an insertion.
OpcodeTag change_tag(Opcode const& opcode)
{
    bool const deletes = opcode.i2 > opcode.i1;
    bool const inserts = opcode.j2 > opcode.j1;
    if (deletes && inserts)
        return OpcodeTag::Replace;
    return deletes ? OpcodeTag::Delete : OpcodeTag::Insert;
}

// Adds the final marks behind the compared tokens: one on each side makes an equal step, one
// on a side alone a change.
void join_final_marks(std::vector<Opcode>& opcodes, StoryText const& original, StoryText const& modified)
{
    uint64_t const i = original.compared_tokens().size();
    uint64_t const j = modified.compared_tokens().size();
    uint64_t const di = original.has_final_mark() ? 1 : 0;
    uint64_t const dj = modified.has_final_mark() ? 1 : 0;
    if (di == 0 && dj == 0)
        return;
    bool const equal = di == 1 && dj == 1;
    // The last step can absorb the marks only if it is of the same sort, equal or changed. This
    // keeps equal steps and changes alternating, which `slide_to_paragraphs` counts on. An
    // insertion that takes in a mark of the original alone becomes a replacement.
    if (!opcodes.empty() && (opcodes.back().tag == OpcodeTag::Equal) == equal) {
        opcodes.back().i2 += di;
        opcodes.back().j2 += dj;
        if (!equal)
            opcodes.back().tag = change_tag(opcodes.back());
        return;
    }
    Opcode added { OpcodeTag::Equal, i, i + di, j, j + dj };
    if (!equal)
        added.tag = change_tag(added);
    opcodes.push_back(added);
}

}

std::vector<Opcode> redline_opcodes(StoryText const& original, StoryText const& modified)
{
    auto opcodes = SequenceMatcher::opcodes(original.compared_tokens(), modified.compared_tokens());
    join_final_marks(opcodes, original, modified);
    // Splitting comes before sliding because it can turn a replacement into plain insertions and
    // deletions, the only steps that slide.
    split_paragraphs_off_replacements(opcodes, original.tokens, modified.tokens);
    slide_to_paragraphs(opcodes, original.tokens, modified.tokens);
    return opcodes;
}

// Example: "a", "\n", "b", "\n" against "c", "\n" arrives as a replacement of 0..3 by 0..1 and an
// equal step. It leaves as "a" replaced by "c", the first line break kept, and "b", "\n" deleted
// as a whole paragraph.
void split_paragraphs_off_replacements(std::vector<Opcode>& opcodes, std::span<std::string const> original, std::span<std::string const> modified)
{
    std::vector<Opcode> out;
    out.reserve(opcodes.size());
    for (size_t h = 0; h < opcodes.size(); ++h) {
        Opcode const change = opcodes[h];
        Opcode* after = h + 1 < opcodes.size() ? &opcodes[h + 1] : nullptr;
        // The equal step after keeps a token when a change follows it.
        bool const room = after && after->tag == OpcodeTag::Equal && (after->i2 - after->i1 >= 2 || h + 2 == opcodes.size());
        // The order of the tests matters: `room` guarantees a non-empty equal step behind the
        // change, so `change.i2` is a valid index into the original.
        if (change.tag != OpcodeTag::Replace || !room || original[change.i2] != "\n") {
            out.push_back(change);
            continue;
        }
        auto first_break = [](std::span<std::string const> tokens, uint64_t from, uint64_t to) {
            while (from < to && tokens[from] != "\n")
                ++from;
            return from;
        };
        uint64_t const k = first_break(original, change.i1, change.i2);
        uint64_t const m = first_break(modified, change.j1, change.j2);
        bool const deletes = k < change.i2;
        // Line breaks on both sides are paragraphs changed one for another; none, no paragraph.
        if (deletes == (m < change.j2)) {
            out.push_back(change);
            continue;
        }
        // The change keeps its first paragraph; the line break after it is the one the equal
        // step began with, and the paragraphs after it are wholly deleted or inserted.
        Opcode first = change;
        Opcode kept { OpcodeTag::Equal, change.i2, change.i2 + 1, change.j2, change.j2 + 1 };
        Opcode whole = change;
        if (deletes) {
            first.i2 = k;
            kept.i1 = k, kept.i2 = k + 1;
            whole = { OpcodeTag::Delete, k + 1, change.i2 + 1, change.j2 + 1, change.j2 + 1 };
        } else {
            first.j2 = m;
            kept.j1 = m, kept.j2 = m + 1;
            whole = { OpcodeTag::Insert, change.i2 + 1, change.i2 + 1, m + 1, change.j2 + 1 };
        }
        // When the first line break opens the deleted or inserted side, nothing of that side is
        // left here, and the replacement becomes a pure insertion or deletion.
        first.tag = change_tag(first);
        out.push_back(first);
        out.push_back(kept);
        out.push_back(whole);
        // The equal step gave its first line break to the pieces above. It is shortened in place,
        // so the next round copies the shorter version, or is skipped when nothing remains.
        after->i1 += 1;
        after->j1 += 1;
        if (after->i1 == after->i2)
            ++h;
    }
    opcodes = std::move(out);
}

// Moves an insertion or deletion along equal tokens without changing what the script produces.
// Example: "a", "\n" becoming "a", "\n", "b", "\n" may first insert "\n", "b"; shifted right by
// one, it inserts "b", "\n", a whole paragraph.
void slide_to_paragraphs(std::vector<Opcode>& opcodes, std::span<std::string const> original, std::span<std::string const> modified)
{
    size_t const count = opcodes.size();
    // Equal steps that a slide opens before the first change or after the last.
    std::optional<Opcode> opened_first;
    std::optional<Opcode> opened_last;
    for (size_t h = 0; h < count; ++h) {
        Opcode& change = opcodes[h];
        if (change.tag != OpcodeTag::Insert && change.tag != OpcodeTag::Delete)
            continue;
        Opcode* before = h > 0 ? &opcodes[h - 1] : nullptr;
        Opcode* after = h + 1 < count ? &opcodes[h + 1] : nullptr;
        // An equal step between two changes keeps a token, so that they stay apart.
        int64_t const room_before = before ? static_cast<int64_t>(before->i2 - before->i1) - (h >= 2 ? 1 : 0) : 0;
        int64_t const room_after = after ? static_cast<int64_t>(after->i2 - after->i1) - (h + 2 < count ? 1 : 0) : 0;

        bool const deletes = change.tag == OpcodeTag::Delete;
        auto const& tokens = deletes ? original : modified;
        auto const start = static_cast<int64_t>(deletes ? change.i1 : change.j1);
        auto const end = static_cast<int64_t>(deletes ? change.i2 : change.j2);
        int64_t left = 0;
        // A step to the left takes in the token before the change and releases its last one, so
        // the two must be equal. The loop below mirrors this with the first token and the one
        // behind the end.
        while (left < room_before && tokens[static_cast<size_t>(start - left - 1)] == tokens[static_cast<size_t>(end - left - 1)])
            ++left;
        int64_t right = 0;
        while (right < room_after && tokens[static_cast<size_t>(start + right)] == tokens[static_cast<size_t>(end + right)])
            ++right;

        // Gives one point for starting at a paragraph's start and one for ending with a line
        // break. The test for position 0 comes first because there is no token before it.
        auto score = [&](int64_t shift) {
            int points = 0;
            if (start + shift == 0 || tokens[static_cast<size_t>(start + shift - 1)] == "\n")
                ++points;
            if (tokens[static_cast<size_t>(end + shift - 1)] == "\n")
                ++points;
            return points;
        };
        int64_t best = 0;
        int best_score = score(0);
        // Tries near shifts first, and right before left at the same distance. Only a higher score
        // wins, so on a tie the change stays put or moves the least.
        for (int64_t distance = 1; distance <= std::max(left, right); ++distance) {
            for (int64_t shift : { distance, -distance }) {
                if (shift > right || -shift > left)
                    continue;
                if (int points = score(shift); points > best_score) {
                    best = shift;
                    best_score = points;
                }
            }
        }
        if (best == 0)
            continue;
        // Both sides move by the same amount, as the tokens passed over are equal in both; the
        // neighbours' borders follow so that the steps stay contiguous.
        auto moved = [best](uint64_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value) + best); };
        Opcode const was = change;
        change.i1 = moved(change.i1);
        change.i2 = moved(change.i2);
        change.j1 = moved(change.j1);
        change.j2 = moved(change.j2);
        if (before) {
            before->i2 = moved(before->i2);
            before->j2 = moved(before->j2);
        } else {
            opened_first = Opcode { OpcodeTag::Equal, was.i1, change.i1, was.j1, change.j1 };
        }
        if (after) {
            after->i1 = moved(after->i1);
            after->j1 = moved(after->j1);
        } else {
            opened_last = Opcode { OpcodeTag::Equal, change.i2, was.i2, change.j2, was.j2 };
        }
    }
    // Inserted only after the loop, because `change`, `before` and `after` point into the vector
    // and growing it would invalidate them.
    if (opened_first)
        opcodes.insert(opcodes.begin(), *opened_first);
    if (opened_last)
        opcodes.push_back(*opened_last);
    // A slide can use up the first or last equal step entirely, which leaves it empty on both
    // sides.
    std::erase_if(opcodes, [](Opcode const& opcode) { return opcode.i1 == opcode.i2 && opcode.j1 == opcode.j2; });
}

}
