#pragma once

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel::test {

// An Ed25519 key pair made for one test, signing as the release script does.
class TestSigner {
public:
    TestSigner()
        : TestSigner(generate())
    {
    }

    // The key of a 32-byte seed.
    static TestSigner from_seed(std::string_view seed)
    {
        return TestSigner(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<unsigned char const*>(seed.data()), seed.size()));
    }

    std::string public_key() const
    {
        std::string raw(32, '\0');
        size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }

    std::string sign(std::string_view bytes) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::string signature(64, '\0');
        size_t length = signature.size();
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size()) != 1)
            throw std::runtime_error("cannot sign");
        return signature;
    }

private:
    explicit TestSigner(EVP_PKEY* key)
        : m_key(key, EVP_PKEY_free)
    {
        if (!key)
            throw std::runtime_error("no key");
    }

    static EVP_PKEY* generate()
    {
        EVP_PKEY* key = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1)
            return nullptr;
        return key;
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

}
