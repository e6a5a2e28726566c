#include "platform/SelectionText.h"

#include "stdx/Utf8.h"

namespace quarvel::platform {

std::string decode_selection_text(std::string_view bytes, SelectionEncoding encoding)
{
    if (encoding == SelectionEncoding::Latin1) {
        std::string out;
        out.reserve(bytes.size());
        for (char byte : bytes)
            stdx::append_utf8(out, static_cast<unsigned char>(byte));
        return out;
    }
    if (bytes.starts_with("\xff\xfe"))
        return stdx::utf16_to_utf8(bytes.substr(2), stdx::ByteOrder::LittleEndian);
    if (bytes.starts_with("\xfe\xff"))
        return stdx::utf16_to_utf8(bytes.substr(2), stdx::ByteOrder::BigEndian);
    if (bytes.starts_with("\xef\xbb\xbf"))
        bytes.remove_prefix(3);
    // Some programs write UTF-16 without a mark; UTF-8 text never has a zero byte there.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0' && bytes[0] > 0 && bytes[0] < 0x7f)
        return stdx::utf16_to_utf8(bytes, stdx::ByteOrder::LittleEndian);
    return stdx::to_valid_utf8(bytes);
}

}
