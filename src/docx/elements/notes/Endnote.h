#pragma once

#include "docx/elements/notes/NoteRecord.h"

namespace quarvel::docx {

// A note of the endnotes part (w:endnote).
struct Endnote final : NoteRecord<Endnote> { };

}
