#include "document/DocumentKind.h"

#include <gtest/gtest.h>

namespace quarvel::document {

// One extension rule for opening, saving, backing up and listing files.
TEST(DocumentKind, ByExtensionInAnyCase)
{
    struct Case {
        char const* path;
        std::optional<DocumentKind> kind;
        bool listed;
    };
    Case const cases[] = {
        { "/a/b.docx", DocumentKind::Docx, true },
        { "/a/B.DocX", DocumentKind::Docx, true },
        { "old.DOC", DocumentKind::Doc, true },
        { "Brief.Pdf", DocumentKind::Pdf, true },
        // Any other extension is tried as a PDF, but the library does not list it.
        { "/a/b.tar.gz", DocumentKind::Pdf, false },
        { "/a/b.", DocumentKind::Pdf, false },
        { "notes.docx.bak", DocumentKind::Pdf, false },
        { "/a/~$b.docx", DocumentKind::Docx, false },
        { "/a/b.docx/", DocumentKind::Docx, true },
        { "/a/.docx", std::nullopt, false },
        { "/a/notes", std::nullopt, false },
        { "/a.docx/notes", std::nullopt, false },
        { "/a/..", std::nullopt, false },
        { "/", std::nullopt, false },
        { "", std::nullopt, false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(document_kind(c.path), c.kind) << c.path;
        EXPECT_EQ(is_supported_file(c.path), c.listed) << c.path;
    }
}

}
