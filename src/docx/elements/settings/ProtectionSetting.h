#pragma once

#include "docx/core/TypedRecord.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// w:documentProtection and w:writeProtection: carried byte for byte. The attributes are kept
// as the one piece of text the start tag holds, so that hashes, salts and their quoting are
// written back untouched; nothing of them is decoded. Only the edit restriction and whether
// it is enforced can be asked for.
struct ProtectionSetting {
    // The start tag's attribute text from the blank after the name, trailing blanks removed.
    // A list the reader could not walk is replaced by the attributes read before the problem.
    Text raw_attributes;
    ElementList children;

    // w:edit ("readOnly", "comments", "trackedChanges", "forms", "none"), as written.
    std::optional<std::string_view> edit() const { return plain_attribute("w:edit"); }
    // w:enforcement, as written.
    std::optional<std::string_view> enforcement() const { return plain_attribute("w:enforcement"); }

protected:
    void read_start(StartTag const&, ElementReader&);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;

private:
    std::optional<std::string_view> plain_attribute(std::string_view name) const;
};

template<typename Record>
struct ProtectionRecord : ProtectionSetting {
    static Record read_attributes(StartTag const& tag, ElementReader& reader)
    {
        Record record;
        record.read_start(tag, reader);
        return record;
    }
    void read(StartTag const& tag, ElementReader& reader) { read_rest(tag, reader, RecordKind<Record>::value); }
    stdx::ErrorOr<void> write(TextSink& sink) const { return write_as(sink, RecordKind<Record>::value); }
};

struct WriteProtection final : ProtectionRecord<WriteProtection> { };
struct DocumentProtection final : ProtectionRecord<DocumentProtection> { };

}
