#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::comparison {

enum class OpcodeTag : uint8_t {
    Insert = 0,
    Delete = 1,
    Replace = 2,
    Equal = 3,
};

// One step of the edit script: original[i1..i2] becomes modified[j1..j2].
struct Opcode {
    OpcodeTag tag { OpcodeTag::Equal };
    uint64_t i1 { 0 };
    uint64_t i2 { 0 };
    uint64_t j1 { 0 };
    uint64_t j2 { 0 };

    bool operator==(Opcode const&) const = default;
};

// original[i..i+size] equals modified[j..j+size].
struct Match {
    uint64_t i { 0 };
    uint64_t j { 0 };
    uint64_t size { 0 };

    bool operator==(Match const&) const = default;
};

// Ratcliff/Obershelp gestalt matching without junk or popularity pruning: the longest common
// run of a range is matched (earliest in the original, then in the modified, among equals) and
// the ranges either side are matched the same way. The longest run is found with a suffix
// automaton over one side, in time linear in the range, with the same answer as the classic
// quadratic search.
class SequenceMatcher {
public:
    static std::vector<Opcode> opcodes(std::span<std::string const> original, std::span<std::string const> modified);
    static std::vector<Opcode> opcodes(std::span<std::string_view const> original, std::span<std::string_view const> modified);

    // The same over tokens already interned to integers (equal tokens, equal numbers).
    static std::vector<Opcode> opcodes_of_ids(std::span<uint32_t const> original, std::span<uint32_t const> modified);
    // The merged matching blocks, ending with the sentinel (original size, modified size, 0).
    static std::vector<Match> matching_blocks(std::span<uint32_t const> original, std::span<uint32_t const> modified);
};

}
