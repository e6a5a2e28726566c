#include "stdx/Wipe.h"

#include <gtest/gtest.h>

using namespace quarvel::stdx;

TEST(Wipe, ZeroesEveryByteOfTheBufferInPlace)
{
    // Short texts live inside the string object, long ones on the heap: both are wiped.
    for (std::string secret : { std::string("pw"), std::string(300, 'x') + "openpassword" }) {
        // Characters past the end left behind by an edit are secrets too.
        secret += "tail";
        secret.resize(secret.size() - 4);
        size_t const capacity = secret.capacity();
        char const* bytes = secret.data();
        wipe(secret);
        EXPECT_TRUE(secret.empty());
        EXPECT_EQ(secret.data(), bytes);
        for (size_t i = 0; i < capacity; ++i)
            ASSERT_EQ(bytes[i], '\0') << "byte " << i << " of " << capacity;
    }
}
