#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace quarvel::document {

// The work on one document that a hostile file can drive past what memory holds, or into a
// state no check foresaw.
enum class GuardedWork : uint8_t {
    Open,
    Layout,
    Edit,
    Redline,
    PdfPage,
    // Keeping a copy of a document's unsaved edits for recovery.
    Recovery,
};

// Runs `work` on the document named `document`. An exception it throws (std::bad_alloc above
// all) ends that work with a report naming the work and the document (a quoted string), in
// the current locale, and never the program; the caller drops what the work left half done.
//
// For tests of the whole program, QUARVEL_INJECT_FAULT ("layout=bomb.docx,open=x.pdf": the
// work, then a text the document's name holds) makes the work on those documents fail so.
stdx::ErrorOr<void> guarded(GuardedWork, std::string_view document, std::function<void()> const& work);

// Throws std::bad_alloc when QUARVEL_INJECT_FAULT names this work and document: at the start
// of `guarded` work, and for an edit where the edit has made its first changes.
void inject_fault(GuardedWork, std::string_view document);

}
