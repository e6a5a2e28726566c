#pragma once

#include "../../core/ReadHelpers.h"

#include <gtest/gtest.h>

#include <span>

namespace quarvel::docx::test {

// Each element is read into its typed record, without diagnostics, and written back unchanged.
inline void expect_typed_exact_round_trip(std::span<char const* const> cases)
{
    for (char const* xml : cases) {
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_FALSE(result.root->is(Kind::GenericElement)) << xml;
        EXPECT_EQ(result.written(), xml);
        EXPECT_TRUE(result.messages().empty()) << xml;
    }
}

}
