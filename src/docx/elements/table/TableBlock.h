#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/StartTag.h"
#include "docx/elements/table/ChildList.h"

#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// What a table, a row and a cell share: a runtime block id (never written), every child
// (properties, rows or cells, and whatever stands among them) and every attribute as written.
struct TableBlock {
    BlockId block_id { 0 };
    std::vector<Element> children;
    Attributes attributes;

protected:
    // The attribute step: the block id is drawn first, then the attributes are taken.
    void start(StartTag const&, ElementReader&);
    // Makes this a copy of `source` under a fresh id, drawn before the blocks inside draw theirs.
    void copy_with_new_id(TableBlock const& source);

    // The child of `Record`'s kind in effect, added empty in its place when missing.
    template<typename Record>
    Record& ensure(SchemaOrder const& order)
    {
        if (auto* record = last_of<Record>(children))
            return *record;
        return *put_child(children, Element::make<Record>(), order).template as<Record>();
    }
};

}
