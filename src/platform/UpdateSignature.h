#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <string_view>

namespace quarvel::platform {

// The signature of an update: a detached Ed25519 signature (64 bytes) of the whole archive,
// checked against the raw 32-byte public key the program was built with.
class UpdateSignature {
public:
    static constexpr size_t public_key_size = 32;
    static constexpr size_t signature_size = 64;

    // Success only when the signature is valid for the bytes under the key.
    static stdx::ErrorOr<void> verify(std::string_view public_key, std::string_view bytes, std::string_view signature);
};

}
