#pragma once

#include "docx/core/SimpleTypes.h"
#include "docx/core/TypedRecord.h"

#include <optional>
#include <string>

namespace quarvel::docx {

// A comment of the comments part (w:comment): every attribute and child kept as read. The
// date is held as its text and written back as read; it is parsed only for display.
struct Comment final : TypedContainer<Comment> {
    std::optional<int64_t> id() const { return attributes.find_decimal("w:id"); }
    // Stored values (escaped, as written).
    std::optional<std::string_view> author() const { return attributes.find("w:author"); }
    std::optional<std::string_view> initials() const { return attributes.find("w:initials"); }
    std::optional<std::string_view> date() const { return attributes.find("w:date"); }
    // The author and initials from plain text, escaped once here.
    void set_author(std::string_view plain);
    void set_initials(std::string_view plain);
    // The date for display; nothing when it does not read. A date without an offset is UTC.
    std::optional<DateTime> parsed_date() const;
};

// A date-time as comment dates are written ("2024-01-31T09:05:00Z", a fraction of a second
// and an offset optional); nothing when the text is not one.
std::optional<DateTime> parse_date_time(std::string_view);

}
