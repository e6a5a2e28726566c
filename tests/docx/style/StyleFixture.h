#pragma once

#include "docx/core/PartReader.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/styles/Styles.h"
#include "docx/parts/Document.h"
#include "docx/parts/Docx.h"
#include "docx/style/StylePass.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quarvel::docx::test {

// A document made of a styles part and a numbering part given as XML, whose body content is
// styled by one pass and written back for exact comparison.
class StyleFixture {
public:
    explicit StyleFixture(std::string_view styles, std::string_view numbering = {})
    {
        if (!styles.empty())
            docx.styles = read_root<Styles>(styles);
        if (!numbering.empty())
            docx.numbering = read_root<Numbering>(numbering);
    }

    // The body content of `xml` (the children of a w:body) after one style pass.
    std::string styled(std::string_view xml) const
    {
        std::string wrapped = "<w:body>";
        wrapped.append(xml).append("</w:body>");
        auto body = read_root<Body>(wrapped);
        StylePass(docx).apply(body.children);
        std::string written;
        for (auto const& child : body.children)
            written += write_element_to_string(child);
        return written;
    }

    template<typename Record>
    static Record read_root(std::string_view xml)
    {
        ReadContext context;
        auto root = read_part_element(xml, context);
        EXPECT_TRUE(context.diagnostics.empty()) << xml;
        if (!root || !root->as<Record>()) {
            ADD_FAILURE() << "not the expected root: " << xml;
            return Record {};
        }
        return std::move(*root->as<Record>());
    }

    Docx docx;
};

}
