#pragma once

#include "docx/core/ReadHelpers.h"
#include "docx/core/TextSink.h"

#include "support/FailingSinkTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::docx::test {

// One element read and written back: exactly what is written and the diagnostics noted.
struct WriteCase {
    char const* input;
    char const* output;
    std::vector<std::string> diagnostics {};
};

inline void expect_written(WriteCase const& test)
{
    auto result = read(test.input);
    ASSERT_TRUE(result.root) << test.input;
    EXPECT_EQ(result.written(), test.output) << test.input;
    EXPECT_EQ(result.messages(), test.diagnostics) << test.input;
}

// The root of `xml` read as `Record`; fails the test when it is another kind.
template<typename Record>
Record const& read_as(ReadResult const& result)
{
    static Record const none {};
    if (!result.root || !result.root->as<Record>()) {
        ADD_FAILURE() << "the root is not of the expected kind";
        return none;
    }
    return *result.root->as<Record>();
}

// Writing `xml`'s root into a target that fails at each write in turn returns that failure,
// and what reached the target is a prefix of the whole text.
inline void expect_stops_at_failure(char const* xml)
{
    auto result = read(xml);
    ASSERT_TRUE(result.root) << xml;
    std::string whole = result.written();
    for (size_t fail_at = 0; fail_at < 4; ++fail_at) {
        auto target = quarvel::test::FailingSinkTarget::at_write(fail_at);
        TextSink sink(target, 1);
        auto status = result.root->write(sink);
        ASSERT_TRUE(status.is_error()) << xml << " failing at write " << fail_at;
        EXPECT_EQ(status.error().message(), "disk full");
        EXPECT_LT(target.written.size(), whole.size());
        EXPECT_EQ(whole.rfind(target.written, 0), 0u) << "what was written is a prefix";
    }
}

}
