#include "LoaderFixture.h"

#include "document/LoadDocx.h"
#include "support/HostileArchives.h"
#include "support/TestSupport.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

namespace quarvel::document {

namespace {

std::shared_ptr<std::string const> corpus_bytes(std::filesystem::path const& relative)
{
    return std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::corpus_dir() / relative));
}

}

TEST(LoadDocx, WhatIsNoPackageFailsWithItsReason)
{
    auto empty = load_docx("/empty.docx", std::make_shared<std::string const>());
    ASSERT_TRUE(empty.is_error());
    EXPECT_EQ(empty.error().message(), "doesn't start with ZIP magic bytes");

    // A Word 97-2003 file under a .docx name: a compound file, but not an encrypted package.
    auto legacy = corpus_bytes("doc/made/bug65649.doc");
    ASSERT_FALSE(legacy->empty());
    EXPECT_FALSE(is_encrypted_package(*legacy));
    auto opened = load_docx("/legacy.docx", legacy);
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error().message(), "doesn't start with ZIP magic bytes");
}

// A package that holds a part twice reads differently in other word processors, which take
// the second entry: it is refused, with the part named, whichever part it is. The same package
// without the second copy opens.
TEST(LoadDocx, APackageHoldingAPartTwiceIsRefusedNamingThePart)
{
    for (std::string_view part : { "word/document.xml", "word/styles.xml", "word/header1.xml", "word/media/image1.png", "[Content_Types].xml" }) {
        auto opened = load_docx("/twice.docx", std::make_shared<std::string const>(quarvel::test::package_with_part_twice(part)));
        ASSERT_TRUE(opened.is_error()) << part;
        EXPECT_EQ(opened.error().chain(), "the package holds more than one entry named \"" + std::string(part) + "\": other programs would read another of them, so it is not opened");
    }
    auto once = load_docx("/once.docx", std::make_shared<std::string const>(quarvel::test::package_with_part_twice("")));
    ASSERT_FALSE(once.is_error()) << once.error().chain();
    EXPECT_TRUE(once->plain_text().starts_with("The first copy of the agreement.|"));
}

TEST(LoadDocx, AnEncryptedPackageOpensLockedAndKeepsItsBytes)
{
    auto bytes = corpus_bytes("docx/poi/bug53475-password-is-pass.docx");
    ASSERT_FALSE(bytes->empty());
    std::string const original = *bytes;
    auto opened = load_docx("/cases/bug53475-password-is-pass.docx", bytes);
    ASSERT_FALSE(opened.is_error()) << opened.error().chain();
    EXPECT_TRUE(opened->read_only);
    EXPECT_FALSE(opened->is_pdf);
    ASSERT_TRUE(opened->locked);
    EXPECT_EQ(*opened->locked->content, original);
    EXPECT_FALSE(opened->locked->password);
    EXPECT_EQ(opened->file_name, "bug53475-password-is-pass.docx");
    EXPECT_EQ(opened->docx.document.body.children.size(), 1u);
}

namespace {

// The processor time of the calling thread, which other programs on the machine do not stretch.
std::chrono::nanoseconds thread_time()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}

// Every corpus package opens, or answers why it does not, none of them hanging (files are read
// on the loader's own turns here).
TEST(LoadDocx, EveryCorpusDocumentOpensOrAnswersWhyNot)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    quarvel::document::test::LoaderFixture loader;
    size_t failed = 0;
    for (auto const& file : files) {
        auto started = thread_time();
        loader.send(request::Open { file.string(), nullptr, true });
        auto answers = loader.run();
        auto took = thread_time() - started;
        EXPECT_LT(took, std::chrono::seconds(60)) << file;
        ASSERT_EQ(answers.size(), 1u) << file;
        EXPECT_EQ(quarvel::document::test::path_of(answers[0]), file.string());
        if (auto const* failure = std::get_if<response::LoadFailed>(&answers[0])) {
            ++failed;
            EXPECT_FALSE(failure->reason.empty()) << file;
            continue;
        }
        auto const& loaded = std::get<response::Loaded>(answers[0]);
        // Only encrypted packages open locked.
        EXPECT_EQ(loaded.document->locked.has_value(), file.filename().string().starts_with("bug53475-password-is-")) << file;
    }
    // The broken files of the corpus are a minority.
    EXPECT_LT(failed, files.size() / 4);
}

}
