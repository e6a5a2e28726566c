#pragma once

#include "docx/elements/notes/IdLeaf.h"

namespace quarvel::docx {

// The references to a note in the text (w:footnoteReference, w:endnoteReference).
struct FootnoteReference final : IdLeaf<FootnoteReference> { };
struct EndnoteReference final : IdLeaf<EndnoteReference> { };

// The note's own number mark at the start of its text (w:footnoteRef, w:endnoteRef), and the
// separator lines of the separator notes (w:separator, w:continuationSeparator).
struct FootnoteRef final : LeafKind<FootnoteRef> { };
struct EndnoteRef final : LeafKind<EndnoteRef> { };
struct Separator final : LeafKind<Separator> { };
struct ContinuationSeparator final : LeafKind<ContinuationSeparator> { };

}
