#include "platform/TestSigner.h"
#include "platform/UpdateSignature.h"

#include <gtest/gtest.h>

namespace quarvel::platform {

TEST(UpdateSignature, OnlyTheSignersSignatureOverTheSameBytesPasses)
{
    quarvel::test::TestSigner signer;
    quarvel::test::TestSigner stranger;
    std::string archive = "PK\3\4 an archive's bytes";
    std::string signature = signer.sign(archive);
    EXPECT_FALSE(UpdateSignature::verify(signer.public_key(), archive, signature).is_error());

    std::string changed = archive;
    changed[7] ^= 1;
    EXPECT_TRUE(UpdateSignature::verify(signer.public_key(), changed, signature).is_error());
    EXPECT_TRUE(UpdateSignature::verify(stranger.public_key(), archive, signature).is_error());
    EXPECT_TRUE(UpdateSignature::verify(signer.public_key(), archive, stranger.sign(archive)).is_error());
    std::string bent = signature;
    bent[63] ^= 0x80;
    EXPECT_TRUE(UpdateSignature::verify(signer.public_key(), archive, bent).is_error());
    EXPECT_TRUE(UpdateSignature::verify(signer.public_key(), archive, signature.substr(0, 63)).is_error());
    EXPECT_TRUE(UpdateSignature::verify(signer.public_key(), archive, "").is_error());
    EXPECT_TRUE(UpdateSignature::verify("", archive, signature).is_error());
    EXPECT_TRUE(UpdateSignature::verify(std::string(32, '\0'), archive, signature).is_error());
}

}
