#pragma once

#include "docx/elements/notes/NoteRecord.h"

namespace quarvel::docx {

// A note of the footnotes part (w:footnote).
struct Footnote final : NoteRecord<Footnote> { };

}
