#include "stdx/Base64.h"

#include <array>
#include <cstdint>

namespace quarvel::stdx {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t invalid_symbol = -1;

constexpr std::array<int8_t, 256> make_decode_table()
{
    std::array<int8_t, 256> table {};
    for (auto& entry : table)
        entry = invalid_symbol;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto decode_table = make_decode_table();

}

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t index) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[index])); };
    for (; bytes.size() - i >= 3; i += 3) {
        uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out.push_back(alphabet[group >> 18]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back(alphabet[group & 63]);
    }
    size_t const rest = bytes.size() - i;
    if (rest == 0)
        return out;
    uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(alphabet[group >> 18]);
    out.push_back(alphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? alphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
    return out;
}

ErrorOr<std::string> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return Report("invalid base64 length");
    size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool const last = i + 4 == text.size();
        size_t const symbols = last ? 4 - padding : 4;
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            int8_t value = 0;
            if (j < symbols) {
                value = decode_table[static_cast<unsigned char>(text[i + j])];
                if (value == invalid_symbol)
                    return Report(text[i + j] == '=' ? "invalid base64 padding" : "invalid base64 character");
            }
            group = group << 6 | static_cast<uint32_t>(value);
        }
        // Bits below the last whole byte must be zero, so each text has one decoding.
        if ((padding == 2 && last && (group & 0xffff) != 0) || (padding == 1 && last && (group & 0xff) != 0))
            return Report("invalid base64 padding");
        out.push_back(static_cast<char>(group >> 16));
        if (symbols > 2)
            out.push_back(static_cast<char>((group >> 8) & 0xff));
        if (symbols > 3)
            out.push_back(static_cast<char>(group & 0xff));
    }
    return out;
}

}
