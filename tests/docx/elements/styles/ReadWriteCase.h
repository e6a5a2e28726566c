#pragma once

#include "docx/core/ReadHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::docx::test {

// One element read and written back: the text written and the diagnostics, exactly.
struct ReadWriteCase {
    char const* input;
    char const* output;
    std::vector<std::string> diagnostics {};
};

inline void expect_read_write(ReadWriteCase const& test)
{
    auto result = read(test.input);
    ASSERT_TRUE(result.root) << test.input;
    EXPECT_EQ(result.written(), test.output) << test.input;
    EXPECT_EQ(result.messages(), test.diagnostics) << test.input;
}

// The root's record of a kind, read from `xml`.
template<typename Record>
Record const& root_record(ReadResult const& result)
{
    static Record const none {};
    if (!result.root || !result.root->as<Record>()) {
        ADD_FAILURE() << "the root is not of the expected kind";
        return none;
    }
    return *result.root->as<Record>();
}

}
