#pragma once

// Cases for container records whose children all go to one list.

#include "docx/core/TextSink.h"
#include "docx/elements/run/RoundTripCase.h"
#include "docx/elements/section/PropertyCases.h"
#include "support/FailingSinkTarget.h"

#include <initializer_list>
#include <vector>

namespace quarvel::docx::test {

// An element read from `xml` whose children must be of `kinds`, in order, without diagnostics.
struct ChildKindsCase {
    char const* xml;
    std::vector<Kind> kinds;
};

inline void expect_child_kinds(std::vector<ChildKindsCase> const& cases)
{
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        auto children = result.root->children();
        ASSERT_TRUE(children) << c.xml;
        EXPECT_EQ(kinds_of(*children), c.kinds) << c.xml;
        EXPECT_TRUE(result.messages().empty()) << c.xml;
    }
}

// Writing the element read from `xml` to a sink that fails once more than each of `budgets`
// bytes would reach it fails, and what reached it is a beginning of the whole text.
inline void expect_failing_sink_ends_writing(char const* xml, std::initializer_list<size_t> budgets_from_end)
{
    auto result = read(xml);
    ASSERT_TRUE(result.root) << xml;
    std::string const whole = result.written();
    std::vector<size_t> budgets { 0, 5 };
    for (size_t from_end : budgets_from_end)
        budgets.push_back(whole.size() - from_end);
    for (size_t allowed : budgets) {
        auto target = quarvel::test::FailingSinkTarget::after_bytes(allowed);
        TextSink sink(target, 1);
        auto status = result.root->write(sink);
        ASSERT_TRUE(status.is_error()) << allowed;
        EXPECT_EQ(status.error().message(), "disk full");
        EXPECT_EQ(whole.compare(0, target.written.size(), target.written), 0) << allowed;
        EXPECT_LE(target.written.size(), allowed);
    }
}

}
