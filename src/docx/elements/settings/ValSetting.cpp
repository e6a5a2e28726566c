/*
 * Implements one val leaf for four value types. Reading picks the reader at compile time from
 * Value, and the element name comes from the Kind passed in. The instantiations at the end supply
 * the member bodies, which the header only declares.
 */
#include "docx/elements/settings/ValSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/section/Measure.h"

#include <type_traits>

namespace quarvel::docx {

template<typename Value>
std::optional<uint32_t> ValSetting<Value>::twips() const
{
    if constexpr (std::is_same_v<Value, uint32_t>) {
        if (val.val)
            return *val.val;
        if (!val.raw_val)
            return std::nullopt;
        // Reached when there is text but no plain number: "0.5in" becomes 0.5 × 1440 = 720 twips.
        auto measure = twips_measure_from_text(*val.raw_val);
        if (!measure)
            return std::nullopt;
        return measure->twips;
    } else {
        return std::nullopt;
    }
}

template<typename Value>
void ValSetting<Value>::read_start(StartTag const& tag, ElementReader& reader, Kind)
{
    if constexpr (std::is_same_v<Value, OnOff>)
        val = read_on_off_val(tag, reader);
    else if constexpr (std::is_same_v<Value, uint32_t>)
        val = read_measure_val(tag, reader);
    else if constexpr (std::is_same_v<Value, int64_t>)
        val = read_decimal_val(tag, reader);
    else
        val = read_string_val(tag, reader);
}

template<typename Value>
void ValSetting<Value>::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_leaf(tag, kind_xml_name(self));
}

template<typename Value>
stdx::ErrorOr<void> ValSetting<Value>::write_as(TextSink& sink, Kind self) const
{
    write_start(sink, kind_xml_name(self));
    write_val_attributes(sink, val);
    write_empty_close(sink);
    return sink.status();
}

// Another value type needs a line here, or its members fail to link, and a branch in read_start,
// where a type not named goes to the string reader.
template struct ValSetting<OnOff>;
template struct ValSetting<uint32_t>;
template struct ValSetting<int64_t>;
template struct ValSetting<std::string>;

}
