#pragma once

// Declares the record of a one-value leaf: `val` holds w:val (understood and as written) and
// every other attribute (see ValueElement.h).
#define QUARVEL_DECLARE_VALUE_ELEMENT(Record, xml_name, Value)          \
    struct Record final {                                               \
        ValAttribute<Value> val;                                        \
                                                                        \
        static Record read_attributes(StartTag const&, ElementReader&); \
        void read(StartTag const&, ElementReader&);                     \
        stdx::ErrorOr<void> write(TextSink&) const;                     \
    };

// The reading step of a leaf: the leaf loop, a nested element passed over whole.
#define QUARVEL_DEFINE_LEAF_READ(Record, xml_name)                \
    void Record::read(StartTag const& tag, ElementReader& reader) \
    {                                                             \
        reader.read_leaf(tag, xml_name);                          \
    }

// Defines its attribute step, its leaf loop and its writer (in a source file that includes
// ElementReader.h).
#define QUARVEL_DEFINE_VALUE_ELEMENT(Record, xml_name, Value)                  \
    Record Record::read_attributes(StartTag const& tag, ElementReader& reader) \
    {                                                                          \
        return Record { read_value<Value>(tag, reader) };                      \
    }                                                                          \
    QUARVEL_DEFINE_LEAF_READ(Record, xml_name)                                 \
    stdx::ErrorOr<void> Record::write(TextSink& sink) const                    \
    {                                                                          \
        return write_value_element(sink, xml_name, val);                       \
    }
