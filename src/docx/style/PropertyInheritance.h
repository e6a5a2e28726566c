#pragma once

#include <optional>

namespace quarvel::docx {

struct PPr;
struct RPr;
struct TblPr;

// The inheritance of style properties: each fills what is unset in `target` from `source` and
// leaves what is set, a property an explicit "false" included. Only the inherited properties
// are filled; the others take effect where they are written.

// w:rStyle, w:sz, w:szCs, w:color, w:u, w:b, w:bCs, w:caps, w:i, w:iCs, w:rFonts (slot by
// slot when both have one) and w:strike.
void inherit_run_properties(RPr& target, RPr const& source);
// The same into a slot that is made empty first when it holds nothing; no source, no change.
void inherit_run_properties(std::optional<RPr>& slot, RPr const* source);
// The paragraph mark's run properties, w:pStyle, w:numPr (field by field), w:tabs (stops
// merged by position), w:jc, w:ind and w:spacing (field by field), w:contextualSpacing,
// w:pageBreakBefore, w:sectPr, and the borders and shading (w:pBdr, w:shd, each whole).
void inherit_paragraph_properties(PPr& target, PPr const& source);
// w:tblStyle, w:tblBorders (side by side), w:tblCellMar (whole) and w:tblW (width and type
// together).
void inherit_table_properties(TblPr& target, TblPr const& source);

}
