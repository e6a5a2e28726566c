#pragma once

#include "document/DefinedTerms.h"
#include "document/OpenDocument.h"

#include <chrono>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::annotator {

// Brings the defined-term index up to date over the open documents: each is scanned for its
// terms, the terms of closed documents are forgotten, and the matcher is rebuilt when the list
// changed. A rebuilt matcher drops every document's annotations, so the uses of a new term
// are found (and none links to a definition that went) in documents that did not change.
// True when it dropped them.
bool update_defined_terms(document::DefinedTerms&, std::span<document::DocumentHandle const> open, document::DefinedTerms::Arriving const& arriving = {});

// The uses of the known terms in the laid-out text of `record` (the document `self`): glyph
// ranges over all glyph entries of the canvas's items, each linked to the term's definition in
// this document when it has one, else to its first definition elsewhere. A use starts at no
// letter's end and ends before a non-letter, or before an "s" and then a non-letter (a plural).
// Nothing without a matcher. Reads `record` only.
std::vector<document::Annotation> build_annotations(document::DefinedTerms const&, document::DocumentHandle const& self, document::OpenDocument const& record);
// The same uses, page by page: the pages read by an earlier build (`known`, which may be none)
// whose items are the same are not read again, the others are (a few at a time, on several
// threads when there are many); what was found on each page goes into `pages`.
std::vector<document::Annotation> build_annotations(document::DefinedTerms const&, document::DocumentHandle const& self, document::OpenDocument const& record, document::TermPages const* known, document::TermPages& pages);

// How long the canvas stands still before the uses are found again after a change: while the
// user types, the uses found before stay (stale; the underlines check them against the text).
constexpr std::chrono::milliseconds typing_pause { 400 };

// When the uses of a shown document are next found: nothing while they are up to date, or
// while the canvas has no pages or its items are not built yet (the layout comes first); at
// once (the clock's start) when nothing is cached; else when the canvas has stood still for
// `typing_pause` since the change.
std::optional<rendering::MonotonicTime> annotations_due(document::OpenDocument const&);

// What a refresh of the cached uses did: `changed` when the uses found are not drawn as the
// cached ones were (a stale use is drawn where its text moved, see TermUnderlines), so that a
// frame must show them; `due` when stale uses wait for the canvas to stand still, until then.
struct AnnotationsRefresh {
    bool changed { false };
    std::optional<rendering::MonotonicTime> due;
};

// The cached annotations of a shown document, built again once `annotations_due` is past.
AnnotationsRefresh refresh_annotations(document::DefinedTerms const&, document::DocumentHandle const&, rendering::MonotonicTime now);

}
