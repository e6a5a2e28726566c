#pragma once

#include "docx/core/SimpleTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// A date format from a description of components in brackets and literal text between
// them: "[day] [month repr:long] [year], [hour]:[minute]". Components: day, month (repr:
// numerical, long or short), year, hour, minute and second, numbers padded with zeros to two
// digits (the year to four); "[[" stands for a literal "[".
class DateFormat {
public:
    // Nothing when the description names an unknown component or modifier, or a bracket is
    // left open.
    static std::optional<DateFormat> parse(std::string_view description);

    // Nothing for a date the format cannot write (a month outside 1 to 12, a year outside 0
    // to 9999, a time out of range).
    std::optional<std::string> format(docx::DateTime const&) const;

private:
    enum class Component : uint8_t {
        Literal,
        Day,
        MonthNumber,
        MonthLong,
        MonthShort,
        Year,
        Hour,
        Minute,
        Second,
    };
    struct Item {
        Component component { Component::Literal };
        std::string literal;
    };

    std::vector<Item> m_items;
};

// How comment dates are shown in the header line of a comment.
inline constexpr std::string_view comment_date_description = "[day] [month repr:long] [year], [hour]:[minute]";

}
