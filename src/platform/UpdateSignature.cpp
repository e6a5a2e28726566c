/*
 * Checks a detached Ed25519 signature with OpenSSL and reports the first step that fails. The
 * sizes are checked first, then the key is loaded, a context is set up on it, and the whole
 * message is verified in one call.
 */
#include "platform/UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace quarvel::platform {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}

stdx::ErrorOr<void> UpdateSignature::verify(std::string_view public_key, std::string_view bytes, std::string_view signature)
{
    if (public_key.size() != public_key_size)
        return stdx::Report("The update key is not a raw Ed25519 public key");
    if (signature.size() != signature_size)
        return stdx::Report("The update signature is not 64 bytes long");
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<unsigned char const*>(public_key.data()), public_key.size()));
    if (!key)
        return stdx::Report("The update key cannot be read");
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest type has to be null here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return stdx::Report("Cannot start the signature check");
    int result = EVP_DigestVerify(context.get(), reinterpret_cast<unsigned char const*>(signature.data()), signature.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    // A mismatch gives 0 and other failures can give a negative value, so only exactly 1 counts as
    // valid.
    if (result != 1)
        return stdx::Report("The update signature does not match");
    return {};
}

}
