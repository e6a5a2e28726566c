#pragma once

#include "docx/core/ReadHelpers.h"
#include "docx/elements/settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace quarvel::docx::test {

// An element read and written back: the text read, the text that must be written and the
// diagnostics the read must note (none unless given).
struct SettingsCase {
    char const* xml;
    char const* written;
    std::vector<std::string> messages {};
};

// Reads every case, checks what is written and noted, and that a second read of the written
// text writes it unchanged.
inline void expect_written_as(std::vector<SettingsCase> const& cases)
{
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        EXPECT_EQ(read(result.written()).written(), c.written) << c.xml;
    }
}

// The settings record of a read `w:settings` root; fails the test for another root.
inline Settings const& settings_of(ReadResult const& result)
{
    static Settings const none;
    if (!result.root || !result.root->as<Settings>()) {
        ADD_FAILURE() << "the root is not w:settings";
        return none;
    }
    return *result.root->as<Settings>();
}

inline std::string written(Settings const& settings)
{
    TextSink sink;
    EXPECT_FALSE(settings.write(sink).is_error());
    return sink.take_buffer();
}

// The w:val of a one-value element whose value is a `Value` (a toggle: OnOff, a length:
// TwipsMeasure); null when the element is of a kind of another shape.
template<typename Value>
Typed<Value> const* val_of(Element const& element)
{
#define QUARVEL_SHAPE_Value(Record, RecordValue)                 \
    if constexpr (std::is_same_v<RecordValue, Value>) {          \
        if (auto const* record = element.as<Record>())           \
            return &record->val;                                 \
    }
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, RecordValue) QUARVEL_SHAPE_##shape(Record, RecordValue)
#define QUARVEL_SHAPE_Own(Record, RecordValue)
#define QUARVEL_SHAPE_Kept(Record, RecordValue)
#define QUARVEL_SHAPE_Attributes(Record, RecordValue)
#define QUARVEL_SHAPE_Id(Record, RecordValue)
#define QUARVEL_SHAPE_PlainText(Record, RecordValue)
#define QUARVEL_SHAPE_BorderSide(Record, RecordValue)
#define QUARVEL_SHAPE_Borders(Record, RecordValue)
#define QUARVEL_SHAPE_TableWidth(Record, RecordValue)
#define QUARVEL_SHAPE_Margins(Record, RecordValue)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_Value
#undef QUARVEL_SHAPE_Own
#undef QUARVEL_SHAPE_Kept
#undef QUARVEL_SHAPE_Attributes
#undef QUARVEL_SHAPE_Id
#undef QUARVEL_SHAPE_PlainText
#undef QUARVEL_SHAPE_BorderSide
#undef QUARVEL_SHAPE_Borders
#undef QUARVEL_SHAPE_TableWidth
#undef QUARVEL_SHAPE_Margins
    return nullptr;
}

// The qualified names of the children, in order.
inline std::vector<std::string> child_names(Settings const& settings)
{
    std::vector<std::string> names;
    for (auto const& child : settings.children)
        names.emplace_back(element_name(child));
    return names;
}

}
