#include "document/Library.h"

#include "DocumentFixture.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "translations/Translate.h"

#include <gtest/gtest.h>

namespace quarvel::document {

using quarvel::document::test::record_at;

namespace {

// The tree as text: folders by name with their entries, "+" loaded, "?" pending.
std::string tree_text(DirectoryNode const& node)
{
    std::string text = node.name.value_or("-") + "{";
    for (auto const& file : node.files)
        text += stdx::concat({ file.is_loaded() ? " +" : " ?", file.is_loaded() ? std::string_view(file.document.read()->file_name) : *stdx::file_name_of(file.pending_path) });
    for (auto const& child : node.children)
        text += stdx::concat({ " ", tree_text(child) });
    return text + "}";
}

}

TEST(Library, BeforeAnyFolderTheSnapshotSaysSo)
{
    Library library;
    auto view = library.snapshot();
    EXPECT_EQ(view.label, std::string(translations::translate_with_walk("en", "tools.library.no_folder_opened").value()));
    EXPECT_TRUE(view.entries.empty());
    EXPECT_TRUE(view.empty);
    EXPECT_EQ(view.path, "");
}

TEST(Library, PlacementMakesOneNodePerFolderLevel)
{
    DirectoryNode root("/lib");
    root.add_document(record_at("/lib/top.docx"));
    root.add_document(record_at("/lib/a/b/c/deep.docx"));
    root.add_document(record_at("/lib/a/b/mid.docx"));
    root.insert_path("/lib/a/pending.docx");
    EXPECT_EQ(tree_text(root), "lib{ +top.docx a{ ?pending.docx b{ +mid.docx c{ +deep.docx}}}}");
    EXPECT_EQ(root.children[0].children[0].path, "/lib/a/b");
}

TEST(Library, PendingEntriesTurnLoadedInPlace)
{
    DirectoryNode root("/lib");
    root.insert_path("/lib/a.docx");
    root.insert_path("/lib/b.docx");
    root.insert_path("/lib/c.docx");
    auto b = root.add_document(record_at("/lib//b.docx"));
    EXPECT_EQ(tree_text(root), "lib{ ?a.docx +b.docx ?c.docx}");
    // A second record for a loaded path gives the first one's handle.
    auto again = root.add_document(record_at("/lib/b.docx"));
    EXPECT_EQ(again, b);
    // Registering a known path, pending or loaded, adds nothing.
    root.insert_path("/lib/a.docx");
    root.insert_path("/lib/b.docx/");
    EXPECT_EQ(tree_text(root), "lib{ ?a.docx +b.docx ?c.docx}");
}

TEST(Library, RemovalTakesTheEntryAndKeepsTheFolder)
{
    DirectoryNode root("/lib");
    root.add_document(record_at("/lib/sub/a.docx"));
    root.insert_path("/lib/sub/b.docx");
    root.insert_path("/lib/sub/c.docx");
    root.remove_document("/lib/sub/a.docx");
    // A vanished file's pending entry goes too; a failed load takes only its pending entry.
    root.remove_document("/lib/sub/b.docx");
    root.remove_pending("/lib/sub/c.docx");
    EXPECT_EQ(tree_text(root), "lib{ sub{}}");
    EXPECT_TRUE(root.is_empty());
    EXPECT_TRUE(root.children[0].is_empty());
    root.insert_path("/lib/sub/deeper/d.docx");
    EXPECT_FALSE(root.is_empty());
}

TEST(Library, ANodeForDotDotIsNamedNone)
{
    DirectoryNode node("/lib/..");
    EXPECT_EQ(node.name, std::string(translations::translate_with_walk("en", "none").value_or("none")));
    DirectoryNode named("/lib/x/");
    EXPECT_EQ(named.name, "x");
}

TEST(Library, APathOutsideTheRootStaysAtTheRoot)
{
    DirectoryNode root("/lib");
    root.add_document(record_at("/other/deep/x.docx"));
    EXPECT_EQ(tree_text(root), "lib{ +x.docx}");
}

TEST(Library, SnapshotListsFoldersFirstWithTheirFlags)
{
    Library library;
    library.root = DirectoryNode("/lib");
    auto a = library.root.add_document(record_at("/lib/a.docx"));
    library.root.insert_path("/lib/sub/p.docx");
    auto pdf = record_at("/lib/c.pdf");
    pdf.is_pdf = true;
    pdf.pdf_data.pending_ocr = { 1 };
    library.root.add_document(std::move(pdf));
    auto locked = record_at("/lib/d.docx");
    locked.locked = LockedContent {};
    library.root.add_document(std::move(locked));
    a.write()->focused = true;
    library.renaming = std::make_pair(a, std::string("renamed"));

    auto view = library.snapshot();
    EXPECT_EQ(view.label, "lib");
    EXPECT_EQ(view.path, "/lib");
    EXPECT_FALSE(view.empty);
    ASSERT_EQ(view.entries.size(), 4u);
    auto const* folder = std::get_if<LibraryFolderView>(&view.entries[0]);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->label, "sub");
    ASSERT_EQ(folder->entries.size(), 1u);
    EXPECT_EQ(std::get<LibraryPendingView>(folder->entries[0]).path, "/lib/sub/p.docx");

    auto const& first = std::get<LibraryDocumentView>(view.entries[1]);
    EXPECT_EQ(first.file_name, "a.docx");
    EXPECT_EQ(first.rename_text, "renamed");
    EXPECT_TRUE(first.focused);
    EXPECT_FALSE(first.edited);
    EXPECT_EQ(first.kind, (LibraryDocumentKind { LibraryDocumentState::Editable, false }));
    auto const& recognizing = std::get<LibraryDocumentView>(view.entries[2]);
    EXPECT_FALSE(recognizing.rename_text);
    EXPECT_EQ(recognizing.kind.state, LibraryDocumentState::Recognizing);
    EXPECT_EQ(std::get<LibraryDocumentView>(view.entries[3]).kind, (LibraryDocumentKind { LibraryDocumentState::Editable, true }));
}

}
