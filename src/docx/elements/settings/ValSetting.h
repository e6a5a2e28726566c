#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <string>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A settings leaf whose one value is its w:val: a toggle (OnOff), a length in twips
// (uint32_t), a count (int64_t) or a text (std::string). The value as written and every other
// attribute are kept, so the element is written back as read; content is passed over.
template<typename Value>
struct ValSetting {
    ValAttribute<Value> val;

    // A toggle is on when it has no usable w:val or one of the words that mean on.
    bool is_on() const
    {
        if constexpr (std::is_same_v<Value, OnOff>)
            return on_off_or_unset(val).is_on();
        else
            return false;
    }
    // The length in twips: a whole number, or a universal measure ("0.5in") converted;
    // nothing when w:val is absent or is neither.
    std::optional<uint32_t> twips() const;

protected:
    void read_start(StartTag const&, ElementReader&, Kind self);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;
};

using ToggleSetting = ValSetting<OnOff>;
using MeasureSetting = ValSetting<uint32_t>;
using NumberSetting = ValSetting<int64_t>;
using TextSetting = ValSetting<std::string>;

}
