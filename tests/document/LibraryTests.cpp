#include "document/Library.h"

#include "DocumentFixture.h"
#include "docx/parts/ZipBytes.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "support/HostileArchives.h"
#include "translations/Translate.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace quarvel::document {

using quarvel::document::test::record_at;

namespace {

// The tree as text: folders by name with their entries, "+" loaded, "?" pending.
std::string tree_text(DirectoryNode const& node)
{
    std::string text = node.name.value_or("-") + "{";
    for (auto const& file : node.files)
        text += stdx::concat({ file.is_loaded() ? " +" : " ?", file.is_loaded() ? std::string_view(file.document.read()->file_name) : *stdx::file_name_of(file.pending_path()) });
    for (auto const& child : node.children)
        text += stdx::concat({ " ", tree_text(child) });
    return text + "}";
}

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

// Files listed by the watcher take their place in path order: an archive's entries out of
// order, and files made after the folder was first listed, among those listed before them.
TEST(Library, ListedFilesTakeTheirPlaceInPathOrder)
{
    DirectoryNode root("/lib");
    std::vector<LibraryFile> added;
    root.insert_paths({ PendingFile { "/lib/m.docx" }, PendingFile { "/lib/c.docx" }, PendingFile { "/lib/x.docx" }, PendingFile { "/lib/sub/b.docx" }, PendingFile { "/lib/sub/a.docx" } }, added);
    EXPECT_EQ(tree_text(root), "lib{ ?c.docx ?m.docx ?x.docx sub{ ?a.docx ?b.docx}}");
    ASSERT_EQ(added.size(), 5u);
    EXPECT_EQ(added[1].pending_path(), "/lib/c.docx");
    // Loaded in place; a later file goes between, and one before all of them first.
    root.add_document(record_at("/lib/m.docx"));
    added.clear();
    root.insert_paths({ PendingFile { "/lib/n.docx" }, PendingFile { "/lib/a.docx" } }, added);
    EXPECT_EQ(tree_text(root), "lib{ ?a.docx ?c.docx +m.docx ?n.docx ?x.docx sub{ ?a.docx ?b.docx}}");
    // The moved entries are still found by their paths.
    ASSERT_NE(root.pending_file("/lib/x.docx"), nullptr);
    EXPECT_EQ(root.pending_file("/lib/x.docx")->pending_path(), "/lib/x.docx");
    EXPECT_EQ(root.pending_file("/lib/n.docx")->pending_path(), "/lib/n.docx");
}

// An archive's entries keep no path of their own: each is listed, found, loaded, described
// and removed by the path its archive's place and name make, like a folder's files.
TEST(Library, AnArchivesEntriesAreFoundByThePathsTheirNamesMake)
{
    using docx::test::ZipBytes;
    auto bytes = std::make_shared<std::string const>(ZipBytes::build({ ZipBytes::stored("m/b.docx", "b"), ZipBytes::stored("m/a.docx", "a"), ZipBytes::stored("m/c.docx", "c"), ZipBytes::stored("top.docx", "t") }));
    auto archive = docx::Archive::open(bytes);
    ASSERT_FALSE(archive.is_error());
    auto const source = std::make_shared<ArchiveEntry::Source const>(ArchiveEntry::Source { archive.value(), "/lib/x.zip" });
    std::vector<PendingFile> found;
    for (uint32_t i = 0; i < 4; ++i) {
        ArchiveEntry entry { source, i };
        found.push_back(PendingFile { entry.path(), std::nullopt, false, std::nullopt, entry });
    }
    // A path that is not the entry's own is kept as given.
    found.push_back(PendingFile { "/lib/x.zip/m/other.docx", std::nullopt, false, std::nullopt, ArchiveEntry { source, 0 } });
    DirectoryNode root("/lib/x.zip");
    std::vector<LibraryFile> added;
    root.insert_paths(found, added);
    EXPECT_EQ(tree_text(root), "x.zip{ ?top.docx m{ ?a.docx ?b.docx ?c.docx ?other.docx}}");
    ASSERT_EQ(added.size(), 5u);
    EXPECT_TRUE(added[0].listed_path.empty());
    EXPECT_FALSE(added[4].listed_path.empty());
    EXPECT_EQ(added[0].pending_path(), "/lib/x.zip/m/b.docx");
    EXPECT_EQ(added[4].pending_path(), "/lib/x.zip/m/other.docx");
    ASSERT_NE(root.pending_file("/lib/x.zip/m/a.docx"), nullptr);
    EXPECT_EQ(root.pending_file("/lib/x.zip/m/a.docx")->entry->read().value(), "a");
    EXPECT_EQ(root.pending_file("/lib/x.zip/m/other.docx")->entry->name(), "m/b.docx");
    EXPECT_EQ(root.pending_file("/lib/x.zip/m/d.docx"), nullptr);
    // Listed again, nothing is added twice; a path written another way is the same.
    added.clear();
    root.insert_paths(found, added);
    EXPECT_TRUE(added.empty());
    root.insert_path("/lib/x.zip//m/c.docx");
    EXPECT_EQ(tree_text(root), "x.zip{ ?top.docx m{ ?a.docx ?b.docx ?c.docx ?other.docx}}");
    // Described, opened in place, and removed by path.
    root.describe("/lib/x.zip/m/a.docx", LibraryDocumentKind {});
    EXPECT_TRUE(root.pending_file("/lib/x.zip/m/a.docx")->kind);
    root.add_document(record_at("/lib/x.zip/m/b.docx"));
    root.remove_document("/lib/x.zip/m/c.docx");
    root.remove_pending("/lib/x.zip/top.docx");
    EXPECT_EQ(tree_text(root), "x.zip{ m{ ?a.docx +b.docx ?other.docx}}");
    auto const given = root.take_undescribed(10);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].path, "/lib/x.zip/m/other.docx");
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

// How the panel marks a loaded document: editable, recognizing its pages' text, read-only, and
// locked.
TEST(Library, TheKindOfALoadedDocumentTellsItsStateAndLock)
{
    auto docx = record_at("/lib/a.docx");
    EXPECT_EQ(library_document_kind(docx), (LibraryDocumentKind { LibraryDocumentState::Editable, false }));
    auto locked = record_at("/lib/d.docx");
    locked.locked = LockedContent {};
    EXPECT_EQ(library_document_kind(locked), (LibraryDocumentKind { LibraryDocumentState::Editable, true }));
    auto pdf = record_at("/lib/c.pdf");
    pdf.is_pdf = true;
    pdf.pdf_data.pending_ocr = { 1 };
    EXPECT_EQ(library_document_kind(pdf), (LibraryDocumentKind { LibraryDocumentState::Recognizing, false }));
    pdf.pdf_data.pending_ocr.clear();
    EXPECT_EQ(library_document_kind(pdf), (LibraryDocumentKind { LibraryDocumentState::ReadOnly, false }));
    pdf.locked = LockedContent {};
    EXPECT_EQ(library_document_kind(pdf), (LibraryDocumentKind { LibraryDocumentState::ReadOnly, true }));
}

namespace {

// The node a chain of single subfolders ends in, and how many levels down it lies.
std::pair<DirectoryNode const*, size_t> end_of_chain(DirectoryNode const& root)
{
    DirectoryNode const* node = &root;
    size_t levels = 0;
    while (!node->children.empty()) {
        node = &node->children.front();
        ++levels;
    }
    return { node, levels };
}

// Runs `work` on a thread of its own with a stack of `bytes`: work that recursed once per level
// of a deep tree would overflow it.
void run_on_small_stack(size_t bytes, std::function<void()> work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

}

// A document up to 256 folder levels below the root is filed in its folder, one node a level;
// one deeper makes no folder at all and is listed at the root, refused, with its name and depth.
TEST(Library, DocumentsPastTheDepthBoundAreListedAtTheRootRefused)
{
    struct Case {
        size_t levels;
        bool refused;
    };
    for (auto c : { Case { 0, false }, Case { 1, false }, Case { 255, false }, Case { 256, false }, Case { 257, true }, Case { 32000, true } }) {
        SCOPED_TRACE(c.levels);
        for (bool one_at_a_time : { false, true }) {
            DirectoryNode root("Bundle");
            std::string const path = "Bundle/" + quarvel::test::deep_entry_name(c.levels, "deep.docx");
            std::vector<LibraryFile> added;
            if (one_at_a_time)
                root.insert_path(path);
            else
                root.insert_paths({ PendingFile { path } }, added);
            auto [holder, levels] = end_of_chain(root);
            EXPECT_EQ(levels, c.refused ? 0u : c.levels);
            ASSERT_EQ(holder->files.size(), 1u);
            auto const& file = holder->files.front();
            EXPECT_EQ(file.pending_path(), path);
            ASSERT_EQ(file.refusal != nullptr, c.refused);
            if (c.refused) {
                EXPECT_EQ(*file.refusal, "The document lies more folder levels deep than the library reads, so it is not opened: \"deep.docx\" (" + std::to_string(c.levels) + " > 256)");
            }
            if (!one_at_a_time) {
                EXPECT_EQ(added.size(), 1u);
            }
            // Found where it was filed; listed once; a refused entry waits for no description.
            EXPECT_EQ(root.pending_file(path), &file);
            root.insert_path(path);
            EXPECT_EQ(end_of_chain(root).first->files.size(), 1u);
            EXPECT_EQ(root.all_described(), c.refused);
            root.remove_pending(path);
            EXPECT_TRUE(root.is_empty());
        }
    }
}

// Each folder node holds its own path, its parent's joined with one component, made once; a
// second document of a folder finds the nodes there.
TEST(Library, EachFolderNodeHoldsOnePathMadeOnce)
{
    struct Case {
        std::vector<std::string> documents;
        // Pre-order: path, then name.
        std::vector<std::pair<std::string, std::string>> nodes;
    };
    std::string const none = std::string(translations::translate_with_walk("en", "none").value_or("none"));
    std::vector<Case> const cases {
        { { "/lib/a/b/c/x.docx", "/lib/a/y.docx", "/lib/a/b/z.docx" }, { { "/lib", "lib" }, { "/lib/a", "a" }, { "/lib/a/b", "b" }, { "/lib/a/b/c", "c" } } },
        // Paths equal by components meet in the same nodes.
        { { "/lib//a/./b/x.docx", "/lib/a/b/y.docx", "/lib/a/b/" }, { { "/lib", "lib" }, { "/lib/a", "a" }, { "/lib/a/b", "b" } } },
        { { "/lib/a/../q.docx", "/lib/b/r.docx" }, { { "/lib", "lib" }, { "/lib/a", "a" }, { "/lib/a/..", none }, { "/lib/b", "b" } } },
        // Outside the root: filed at it, no node made.
        { { "/elsewhere/deep/x.docx" }, { { "/lib", "lib" } } },
    };
    for (auto const& c : cases) {
        DirectoryNode root("/lib");
        for (auto const& document : c.documents)
            root.insert_path(document);
        std::vector<std::pair<std::string, std::string>> nodes;
        std::vector<DirectoryNode const*> stack { &root };
        while (!stack.empty()) {
            auto const* node = stack.back();
            stack.pop_back();
            nodes.emplace_back(node->path.value_or("-"), node->name.value_or("-"));
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
                stack.push_back(&*child);
        }
        EXPECT_EQ(nodes, c.nodes) << c.documents.front();
    }
}

// A chain of 100,000 folders (made by hand: the tree's own operations stop at 256 levels) is
// walked, viewed and taken apart on a thread with a 256 KB stack: nothing recurses per level.
TEST(Library, AChainOfAHundredThousandFoldersIsWalkedAndTakenApartOnASmallStack)
{
    run_on_small_stack(256 * 1024, [] {
        auto library = std::make_unique<Library>();
        library->root = DirectoryNode("/lib");
        DirectoryNode* node = &library->root;
        for (size_t level = 0; level < 100000; ++level) {
            node->children.emplace_back();
            node = &node->children.back();
        }
        node->files.push_back(LibraryFile::pending("/lib/deep.docx"));
        auto const handle = test::handle_at("/lib/other.docx");
        DirectoryNode const& root = library->root;
        EXPECT_FALSE(root.is_empty());
        EXPECT_EQ(root.all_files().size(), 1u);
        EXPECT_TRUE(root.loaded_documents().empty());
        EXPECT_FALSE(root.holds(handle));
        EXPECT_FALSE(root.all_described());
        EXPECT_FALSE(library->root.remove_handle(handle));
        DirectoryNode moved = std::move(library->root);
        library.reset();
        moved = DirectoryNode("/other");
        EXPECT_TRUE(moved.children.empty());
    });
}

// The documents the library holds loaded are kept with the tree, and go with the entries.
TEST(Library, TheLoadedDocumentsAreKeptUntilTheTreeChanges)
{
    DirectoryNode root("/lib");
    auto a = root.add_document(record_at("/lib/a.docx"));
    root.insert_path("/lib/sub/p.docx");
    auto b = root.add_document(record_at("/lib/sub/b.docx"));
    EXPECT_EQ(root.loaded_documents(), (std::vector<DocumentHandle> { a, b }));
    EXPECT_EQ(&root.loaded_documents(), &root.loaded_documents());
    root.remove_document("/lib/a.docx");
    EXPECT_EQ(root.loaded_documents(), (std::vector<DocumentHandle> { b }));
    // What the tree let go of is held by nothing else of it.
    WeakDocumentHandle weak = b.weak();
    root.remove_handle(b);
    b = DocumentHandle();
    EXPECT_TRUE(weak.lock().is_null());
}


// The loader is given the files to describe a few at a time, in the tree's order, each once:
// what it was asked for, what it described or failed, and refused entries are not asked for
// again, a file listed later is asked for after the others, and one being opened never.
TEST(Library, FilesAreGivenToDescribeAFewAtATimeEachOnce)
{
    DirectoryNode root("/lib");
    std::vector<LibraryFile> added;
    PendingFile refused { "/lib/b/refused.docx" };
    refused.refusal = "held twice";
    root.insert_paths({ PendingFile { "/lib/a/1.docx" }, PendingFile { "/lib/a/2.docx" }, PendingFile { "/lib/top.docx" }, refused, PendingFile { "/lib/b/3.docx" }, PendingFile { "/lib/b/4.docx" } }, added);
    root.add_document(record_at("/lib/a/2.docx"));
    auto const paths = [](std::vector<PendingFile> const& files) {
        std::string text;
        for (auto const& file : files)
            text += file.path + " ";
        return text;
    };
    EXPECT_EQ(paths(root.take_undescribed(2)), "/lib/top.docx /lib/a/1.docx ");
    root.describe("/lib/top.docx", LibraryDocumentKind {});
    EXPECT_FALSE(root.all_described());
    EXPECT_EQ(paths(root.take_undescribed(1)), "/lib/b/3.docx ");
    root.fail_description("/lib/b/3.docx");
    root.insert_paths({ PendingFile { "/lib/a/0.docx" } }, added);
    // A path registered to be opened is loaded, never described.
    root.insert_path("/lib/opened.docx");
    // The tree changed: the walk starts again and finds only what was never asked for.
    EXPECT_EQ(paths(root.take_undescribed(10)), "/lib/a/0.docx /lib/b/4.docx ");
    EXPECT_EQ(paths(root.take_undescribed(10)), "");
    EXPECT_FALSE(root.all_described());
    for (auto const* path : { "/lib/a/0.docx", "/lib/a/1.docx", "/lib/b/4.docx" })
        root.describe(path, LibraryDocumentKind {});
    EXPECT_FALSE(root.all_described());
    root.add_document(record_at("/lib/opened.docx"));
    EXPECT_TRUE(root.all_described());
}
}
