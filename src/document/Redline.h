#pragma once

#include "comparison/RedlineMarks.h"
#include "document/OpenDocument.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::document {

// The redline of a modified document against an original package: a new read-only document
// without a path, named "redline." and the modified document's name, holding a copy of the
// modified document with the differences marked and the tagline at the end; its caret,
// selection and zoom are the modified document's, it asks to be focused and shows its name in
// italics. It has no history of its own to undo into. Its marks are black in blackline mode.
// Neither side changes.
OpenDocument build_redline(OpenDocument const& modified, docx::Docx const& original, comparison::BlacklineMode blackline = comparison::BlacklineMode::Off);

// The redline of the two comparison sides as a job for another thread; a job giving a blank
// document when either side is absent. What it reads is taken now, under the sides' read locks
// (the original's first, one lock when both are the same document), without copying a model:
// the model a document was loaded with, or its history's base, is shared as it never changes
// (or read by the job from the package it was loaded from), and the job replays the edits in effect onto its own copy. Only a side with neither (a
// generated document without edits) is copied, by the job, under its read lock (or shared, when
// an edit since kept it as its history's base). Edits made meanwhile are not in the redline,
// and the job touches nothing they change.
std::function<OpenDocument()> redline_job(std::optional<DocumentHandle> const& original, std::optional<DocumentHandle> const& modified, comparison::BlacklineMode blackline = comparison::BlacklineMode::Off);

// A generated read-only document of one paragraph holding the text, named
// "generated-redline.docx", without a path.
OpenDocument new_redline_document(std::string text);

// The redline of two plain texts, the original first.
OpenDocument redline_texts(std::string original, std::string modified, comparison::BlacklineMode blackline = comparison::BlacklineMode::Off);

// What `make` builds of the redline of the document named `name`; nothing when the work stops
// (stdx::guarded: memory ran out on a hostile document, say), with the reason added to
// `failures`. Neither side changes either way.
std::optional<OpenDocument> guarded_redline(std::string_view name, std::function<OpenDocument()> const& make, std::vector<std::string>& failures);

}
