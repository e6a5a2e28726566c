#pragma once

#include "docx/core/ReadHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::docx::test {

// One element read and written back: what goes in, what must come out, and the diagnostics
// the read must note (none unless given).
struct RoundTripCase {
    char const* xml;
    char const* written;
    std::vector<std::string> messages {};
};

inline void expect_round_trips(std::vector<RoundTripCase> const& cases)
{
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        // Reading what was written gives the same text again.
        auto again = read(result.written());
        EXPECT_EQ(again.written(), c.written) << c.xml;
    }
}

// The record of the root element of `xml`, read as its kind; null when it is of another.
template<typename Record>
Record const* root_as(ReadResult const& result)
{
    return result.root ? result.root->as<Record>() : nullptr;
}

}
