/*
 * Signs a stand-alone archive with the release script and a fresh Ed25519 key, then has the
 * program's own verifier check the signature file and the printed Base64 public key, so that
 * script and C++ code stay in one format.
 */
#include "quarvel/StorageTestSupport.h"
#include "platform/UpdateSignature.h"
#include "stdx/Base64.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::app {

TEST(SignUpdateScript, ItsSignatureAndPublicKeyAreWhatTheProgramChecks)
{
    quarvel::test::TemporaryDirectory directory("quarvel-sign");
    auto key = (directory.path() / "key.pem").string();
    auto archive = (directory.path() / "quarvel-linux-x86_64.zip").string();
    // The explicit length keeps the bytes after the embedded zero, where a plain C string would
    // end; 22 is the 21 written bytes and the literal's closing zero.
    quarvel::test::write_text(archive, std::string("PK\3\4 release bytes\0\1\2", 22));
    ASSERT_EQ(quarvel::test::run_command("openssl genpkey -algorithm ed25519 -out '" + key + "'").status, 0);
    std::string script = std::string(QUARVEL_SOURCE_DIR) + "/scripts/sign-update.sh";
    ASSERT_EQ(quarvel::test::run_command("'" + script + "' '" + key + "' '" + archive + "'").status, 0);
    auto printed = quarvel::test::run_command("'" + script + "' --public-key '" + key + "'");
    ASSERT_EQ(printed.status, 0);
    std::string text = printed.output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    auto public_key = stdx::base64_decode(text);
    ASSERT_FALSE(public_key.is_error()) << text;
    auto signature = quarvel::test::read_file(archive + ".sig");
    // 64 bytes is a raw Ed25519 signature, without Base64 or PEM around it.
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_FALSE(platform::UpdateSignature::verify(*public_key, quarvel::test::read_file(archive), signature).is_error());
    EXPECT_TRUE(platform::UpdateSignature::verify(*public_key, "other bytes", signature).is_error());
}

}
