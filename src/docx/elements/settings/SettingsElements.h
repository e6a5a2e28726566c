#pragma once

#include "docx/elements/settings/DocIdSetting.h"
#include "docx/elements/settings/MarkerSetting.h"
#include "docx/elements/settings/OpaqueSetting.h"
#include "docx/elements/settings/ProtectionSetting.h"
#include "docx/elements/settings/ValSetting.h"

namespace quarvel::docx {

// The record of every settings element kind, each on the shape the table gives it.
#define QUARVEL_SETTINGS_ELEMENT(Record, Shape)                                      \
    struct Record final : Shape {                                                    \
        static Record read_attributes(StartTag const& tag, ElementReader& reader)    \
        {                                                                            \
            Record record;                                                           \
            record.read_start(tag, reader, Kind::Record);                            \
            return record;                                                           \
        }                                                                            \
        void read(StartTag const& tag, ElementReader& reader)                        \
        {                                                                            \
            read_rest(tag, reader, Kind::Record);                                    \
        }                                                                            \
        stdx::ErrorOr<void> write(TextSink& sink) const                              \
        {                                                                            \
            return write_as(sink, Kind::Record);                                     \
        }                                                                            \
    };
#include "docx/elements/settings/SettingsElements.def"
#undef QUARVEL_SETTINGS_ELEMENT

}
