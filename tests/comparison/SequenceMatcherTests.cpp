/*
 * Checks SequenceMatcher::opcodes() against written-out cases, a slow reference search and
 * Python's difflib. The reference finds the longest common run, searches again on both sides of
 * it, and turns the sorted runs and the gaps between them into opcodes. Seeded token lists feed
 * the comparisons with the reference and with difflib; a real document's text and lists of three
 * frequent tokens add longer input for the reference. Results are compared as text from
 * describe(), so a failure shows both opcode lists.
 */
#include "comparison/SequenceMatcher.h"

#include "PythonOracle.h"
#include "comparison/Revision.h"
#include "comparison/TokenPackage.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstddef>
#include <random>
#include <unordered_map>

namespace {

using namespace quarvel;
using namespace quarvel::comparison;
using Tokens = std::vector<std::string>;

// The classic search, step by step: for each original position the run lengths ending at each
// matching modified position, kept only when strictly longer. Slow on frequent tokens; the
// reference the fast matcher must agree with.
std::vector<Opcode> reference_opcodes(Tokens const& a, Tokens const& b)
{
    // Maps a token to its positions in `b`, in ascending order. The search relies on that order
    // when it stops at the first position past the range.
    std::unordered_map<std::string, std::vector<size_t>> b2j;
    for (size_t j = 0; j < b.size(); ++j)
        b2j[b[j]].push_back(j);
    auto find_longest_match = [&](size_t alo, size_t ahi, size_t blo, size_t bhi) {
        Match best { alo, blo, 0 };
        // Holds, for the original position just before, the length of the run ending at each
        // modified position. With "p q" and "y p q", position 0 stores 1 under j = 1; position 1
        // finds it from j = 2 and gets k = 2, and the match starts at i + 1 - k = 0 and j + 1 - k
        // = 1.
        std::unordered_map<size_t, size_t> j2len;
        for (size_t i = alo; i < ahi; ++i) {
            std::unordered_map<size_t, size_t> newj2len;
            auto found = b2j.find(a[i]);
            if (found != b2j.end()) {
                for (size_t j : found->second) {
                    if (j < blo)
                        continue;
                    if (j >= bhi)
                        break;
                    size_t k = 1;
                    // Position 0 has nothing before it, and j - 1 would wrap around.
                    if (j > 0) {
                        if (auto previous = j2len.find(j - 1); previous != j2len.end())
                            k = previous->second + 1;
                    }
                    newj2len[j] = k;
                    if (k > best.size)
                        best = Match { i + 1 - k, j + 1 - k, k };
                }
            }
            // Replaced even if the token does not occur in `b`: the map is then empty, which keeps
            // a run from continuing across the gap.
            j2len = std::move(newj2len);
        }
        return best;
    };
    struct Range {
        size_t alo, ahi, blo, bhi;
    };
    // The order in which ranges are taken off the stack has no effect on the result, since the
    // matches are sorted afterwards.
    std::vector<Range> stack { { 0, a.size(), 0, b.size() } };
    std::vector<Match> matches;
    while (!stack.empty()) {
        Range r = stack.back();
        stack.pop_back();
        Match m = find_longest_match(r.alo, r.ahi, r.blo, r.bhi);
        if (m.size == 0)
            continue;
        // The rests to the left and right are searched only if they have tokens on both sides;
        // otherwise nothing could match there.
        if (r.alo < m.i && r.blo < m.j)
            stack.push_back({ r.alo, m.i, r.blo, m.j });
        if (m.i + m.size < r.ahi && m.j + m.size < r.bhi)
            stack.push_back({ m.i + m.size, r.ahi, m.j + m.size, r.bhi });
        matches.push_back(m);
    }
    // The matches were found by length, not by place. Putting them in order from left to right is
    // what lets the next two loops work in one pass.
    std::stable_sort(matches.begin(), matches.end(), [](Match const& x, Match const& y) {
        return std::tie(x.i, x.j, x.size) < std::tie(y.i, y.j, y.size);
    });
    std::vector<Match> blocks;
    Match pending;
    for (Match const& m : matches) {
        // Matches that touch in both lists are one block: { 0, 0, 2 } and { 2, 2, 3 } would become
        // { 0, 0, 5 }.
        if (pending.i + pending.size == m.i && pending.j + pending.size == m.j) {
            pending.size += m.size;
        } else {
            if (pending.size)
                blocks.push_back(pending);
            pending = m;
        }
    }
    if (pending.size)
        blocks.push_back(pending);
    // An empty block at the ends of both lists makes the loop below report whatever differs after
    // the last match, without adding an Equal of its own.
    blocks.push_back({ a.size(), b.size(), 0 });
    std::vector<Opcode> out;
    size_t i = 0, j = 0;
    for (Match const& block : blocks) {
        // Here i and j are the ends of the block before, and the gap up to this one decides the
        // tag. For "a b c" and "a x c" the blocks start at 0 and 2, leaving 1 to 2 open on both
        // sides: a Replace.
        if (i < block.i && j < block.j)
            out.push_back({ OpcodeTag::Replace, i, block.i, j, block.j });
        else if (i < block.i)
            out.push_back({ OpcodeTag::Delete, i, block.i, j, block.j });
        else if (j < block.j)
            out.push_back({ OpcodeTag::Insert, i, block.i, j, block.j });
        i = block.i + block.size;
        j = block.j + block.size;
        if (block.size)
            out.push_back({ OpcodeTag::Equal, block.i, i, block.j, j });
    }
    return out;
}

char tag_letter(OpcodeTag tag)
{
    switch (tag) {
    case OpcodeTag::Insert:
        return 'I';
    case OpcodeTag::Delete:
        return 'D';
    case OpcodeTag::Replace:
        return 'R';
    case OpcodeTag::Equal:
        return 'E';
    }
    return '?';
}

// Writes opcodes as "E 0 1 0 1;R 1 2 1 2". The difflib test compares this text directly with the
// lines of the oracle script, so the format can't be changed here alone.
std::string describe(std::vector<Opcode> const& opcodes)
{
    std::string out;
    for (Opcode const& op : opcodes) {
        if (!out.empty())
            out += ';';
        out += tag_letter(op.tag);
        out += ' ' + std::to_string(op.i1) + ' ' + std::to_string(op.i2) + ' ' + std::to_string(op.j1) + ' ' + std::to_string(op.j2);
    }
    return out;
}

// Splits at white space, so an empty text gives an empty list rather than one empty token.
Tokens split(std::string const& text)
{
    Tokens out;
    std::istringstream in(text);
    for (std::string token; in >> token;)
        out.push_back(token);
    return out;
}

// A seeded pair of token lists of the kinds that stress the search: independent lists, a list
// and its light revision, long runs of one token, and blocks moved about.
std::pair<Tokens, Tokens> seeded_pair(uint64_t seed)
{
    std::mt19937_64 random(seed);
    // Between 1 and 50 different tokens; with 1, the whole list repeats a single token.
    size_t alphabet = 1 + random() % 50;
    auto token = [&] {
        std::string text = "t";
        text += std::to_string(random() % alphabet);
        return text;
    };
    auto list = [&](size_t length) {
        Tokens out;
        while (out.size() < length) {
            // Seeds of this kind get runs of 1 to 60 equal tokens, the last one cut off at the
            // wanted length.
            if (seed % 4 == 2) {
                std::string repeated = token();
                size_t run = 1 + random() % 60;
                for (size_t k = 0; k < run && out.size() < length; ++k)
                    out.push_back(repeated);
            } else {
                out.push_back(token());
            }
        }
        return out;
    };
    Tokens a = list(random() % 401);
    Tokens b;
    // Kinds 0 and 2 both pair independent lists here; they differ in how list() fills them.
    switch (seed % 4) {
    case 0:
    case 2:
        b = list(random() % 401);
        break;
    case 1:
        b = a;
        for (size_t n = random() % 12; n > 0 && !b.empty(); --n) {
            size_t at = random() % b.size();
            switch (random() % 3) {
            case 0:
                b[at] = token();
                break;
            case 1:
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), token());
            }
        }
        break;
    default:
        b = a;
        // With more than 4 tokens the half is at least 2, so the remainder is never taken by zero.
        // A block is at most half the list, and moving it leaves the length unchanged.
        for (size_t n = random() % 5; n > 0 && b.size() > 4; --n) {
            size_t length = 1 + random() % (b.size() / 2);
            size_t from = random() % (b.size() - length + 1);
            Tokens moved(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
            size_t to = random() % (b.size() + 1);
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), moved.begin(), moved.end());
        }
    }
    // Swaps about one pair in nine, so that the revised list is sometimes the original side.
    if (random() % 9 == 0)
        std::swap(a, b);
    return { a, b };
}

}

TEST(SequenceMatcher, Cases)
{
    using enum OpcodeTag;
    struct Case {
        std::string original;
        std::string modified;
        std::vector<Opcode> expected;
    };
    std::vector<Case> const cases = {
        { "", "", {} },
        { "", "a b c", { { Insert, 0, 0, 0, 3 } } },
        { "a b c d", "", { { Delete, 0, 4, 0, 0 } } },
        { "a b c", "a b c", { { Equal, 0, 3, 0, 3 } } },
        { "a b c", "a x c", { { Equal, 0, 1, 0, 1 }, { Replace, 1, 2, 1, 2 }, { Equal, 2, 3, 2, 3 } } },
        { "x y", "y x", { { Insert, 0, 0, 0, 1 }, { Equal, 0, 1, 1, 2 }, { Delete, 1, 2, 2, 2 } } },
        { "x", "x x", { { Equal, 0, 1, 0, 1 }, { Insert, 1, 1, 1, 2 } } },
        { "Word", "word", { { Replace, 0, 1, 0, 1 } } },
        // The longest run wins over an earlier shorter one; the left rest is matched after.
        { "a b q c d e", "c d e a b", { { Delete, 0, 3, 0, 0 }, { Equal, 3, 6, 0, 3 }, { Insert, 6, 6, 3, 5 } } },
        // Among equally long runs the first of the original, at its first place in the modified.
        { "p q x r s", "r s y p q", { { Insert, 0, 0, 0, 3 }, { Equal, 0, 2, 3, 5 }, { Delete, 2, 5, 5, 5 } } },
        { "p q x p q", "y p q", { { Insert, 0, 0, 0, 1 }, { Equal, 0, 2, 1, 3 }, { Delete, 2, 5, 3, 3 } } },
    };
    for (Case const& c : cases) {
        Tokens a = split(c.original);
        Tokens b = split(c.modified);
        EXPECT_EQ(describe(SequenceMatcher::opcodes(a, b)), describe(c.expected)) << "'" << c.original << "' / '" << c.modified << "'";
        // Holds the reference to the same expected opcodes, since the other tests take its answer
        // as the right one.
        EXPECT_EQ(describe(reference_opcodes(a, b)), describe(c.expected)) << "reference: '" << c.original << "' / '" << c.modified << "'";
    }
}

TEST(SequenceMatcher, AgreesWithTheClassicSearchOnSeededPairs)
{
    // Seeds in sequence go through the four kinds of pairs evenly, 750 of each.
    for (uint64_t seed = 0; seed < 3000; ++seed) {
        auto [a, b] = seeded_pair(seed);
        ASSERT_EQ(describe(SequenceMatcher::opcodes(a, b)), describe(reference_opcodes(a, b))) << "seed " << seed;
    }
}

TEST(SequenceMatcher, AgreesWithPythonDifflib)
{
    // Without Python there is nothing to compare with, so the test is skipped rather than failed.
    if (!quarvel::test::have_python_difflib())
        GTEST_SKIP() << "python3 is not installed: the difflib oracle is skipped";
    auto input = quarvel::test::oracle_input("opcodes-oracle");
    std::vector<std::string> expected;
    {
        // The inner block closes the file, and so writes out all of it, before the oracle is
        // started on it.
        std::ofstream out(input, std::ios::binary);
        // Blanks between tokens, a tab between the lists and one pair per line are unambiguous
        // because seeded tokens are just "t" and a number.
        auto join = [](Tokens const& tokens) {
            std::string line;
            for (auto const& token : tokens)
                line += (line.empty() ? "" : " ") + token;
            return line;
        };
        for (uint64_t seed = 0; seed < 2000; ++seed) {
            // Uses other seeds than the test above but still meets all four kinds: rounds 0 to 3
            // give the kinds 1, 0, 3 and 2.
            auto [a, b] = seeded_pair(1'000'003 * seed + 17);
            out << join(a) << '\t' << join(b) << '\n';
            expected.push_back(describe(SequenceMatcher::opcodes(a, b)));
        }
    }
    auto oracle = quarvel::test::run_oracle("opcodes_oracle.py", input);
    ASSERT_EQ(oracle.status, 0) << oracle.text;
    // Checked before the loop, which uses the same index for both lists.
    ASSERT_EQ(oracle.lines.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        ASSERT_EQ(expected[n], oracle.lines[n]) << "pair " << n;
}

TEST(SequenceMatcher, AgreesWithTheClassicSearchOnRealText)
{
    auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::corpus_dir() / "docx/poi/bug65649.docx"));
    ASSERT_FALSE(opened.is_error());
    TokenPackage package = TokenPackage::from_story(cursor::Story::body(), *opened);
    // The next line takes the first 20,000 tokens by iterator and would run past the end of a
    // shorter list.
    ASSERT_GE(package.tokens.size(), 20'000u);
    Tokens original(package.tokens.begin(), package.tokens.begin() + 20'000);
    for (uint64_t seed : { 1u }) {
        // The 60 edits are 15 of each kind, so 15 runs of 40 tokens are moved.
        Tokens modified = quarvel::test::revised_tokens(original, seed, 60);
        ASSERT_EQ(describe(SequenceMatcher::opcodes(original, modified)), describe(reference_opcodes(original, modified))) << "seed " << seed;
    }
}

TEST(SequenceMatcher, FrequentTokensOnly)
{
    // A few tokens repeated throughout: the classic search is slowest here.
    std::mt19937_64 random(7);
    // A token fills about a third of the other list, so the first pass of the reference visits
    // some 1,000 places for each of 3,000 positions.
    Tokens a, b;
    for (size_t n = 0; n < 3000; ++n) {
        // Picks "a", "b" or a blank. The blank is a token like the others, as these lists do not
        // go through split().
        a.push_back(std::string(1, "ab "[random() % 3]));
        b.push_back(std::string(1, "ab "[random() % 3]));
    }
    EXPECT_EQ(describe(SequenceMatcher::opcodes(a, b)), describe(reference_opcodes(a, b)));
}
