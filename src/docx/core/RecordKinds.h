#pragma once

#include "docx/core/Kind.h"

namespace quarvel::docx {

template<typename Record>
struct RecordKind;

#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) \
    struct Record;                                           \
    template<>                                               \
    struct RecordKind<Record> {                              \
        static constexpr Kind value = Kind::Record;          \
    };
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND

}
