#include "stdx/Sha256.h"

#include <openssl/evp.h>

namespace quarvel::stdx {

Sha256Digest sha256(std::string_view data)
{
    Sha256Digest digest {};
    unsigned int length = 0;
    // One-shot digest of memory we own: it fails only on allocation failure inside OpenSSL.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size())
        digest.fill(0);
    return digest;
}

std::string sha256_hex(std::string_view data)
{
    static constexpr char digits[] = "0123456789abcdef";
    auto digest = sha256(data);
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

}
