#include "LoaderFixture.h"

#include "document/ReaderPool.h"
#include "docx/parts/NewDocument.h"
#include "stdx/AtomicFile.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace quarvel::document {

using quarvel::document::test::TemporaryFolder;

TEST(ReaderPool, ThreadsReadFilesWholeAndReportWhatTheyCannotRead)
{
    TemporaryFolder folder;
    std::string const content(3 << 20, 'x');
    std::ofstream(folder.file("big.docx"), std::ios::binary) << content;
    // Each finished read rings, after it is listed.
    std::mutex mutex;
    std::condition_variable rang;
    size_t rings = 0;
    ReaderPool pool(2, 8 << 20, [&] {
        std::lock_guard lock(mutex);
        ++rings;
        rang.notify_all();
    });
    pool.read(folder.file("big.docx"), true, 4);
    pool.read(folder.file("none.docx"), false, 4);

    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(rang.wait_for(lock, std::chrono::seconds(20), [&] { return rings == 2; }));
    }
    auto finished = pool.take_finished();
    ASSERT_EQ(finished.size(), 2u);
    for (auto const& read : finished) {
        EXPECT_EQ(read.generation, 4u);
        if (read.path == folder.file("big.docx")) {
            EXPECT_TRUE(read.flag);
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<std::string const>>(read.result));
            EXPECT_EQ(*std::get<std::shared_ptr<std::string const>>(read.result), content);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(read.result));
            EXPECT_NE(std::get<std::string>(read.result).find("cannot be read"), std::string::npos);
        }
    }
}

// A save killed before it ended leaves its temporary file in the metadata folder; the next
// run's first read of a document there clears it (and the folder it emptied), and a save still
// running keeps its own.
TEST(ReaderPool, TheFirstReadInAFolderClearsWhatKilledSavesLeft)
{
    TemporaryFolder folder;
    auto const document = folder.file("a.docx");
    std::ofstream(document, std::ios::binary) << "first";
    stdx::AtomicFile::Options killed;
    killed.stop_at = [](stdx::AtomicFile::Step step) { return step == stdx::AtomicFile::Step::Written; };
    ASSERT_TRUE(stdx::AtomicFile::write(document, std::string_view("second"), killed).is_error());
    auto const metadata = std::filesystem::path(folder.path()) / ".quarvel";
    auto entries = [&] {
        size_t count = 0;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(metadata, error); !error && it != std::filesystem::directory_iterator(); ++it)
            ++count;
        return count;
    };
    ASSERT_EQ(entries(), 1u) << "the killed save left nothing to clear";

    ReaderPool pool(0, 1 << 20, nullptr);
    pool.read(document, true, 1);
    auto finished = pool.take_finished();
    ASSERT_EQ(finished.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<std::string const>>(finished[0].result));
    EXPECT_EQ(*std::get<std::shared_ptr<std::string const>>(finished[0].result), "first");
    EXPECT_FALSE(std::filesystem::exists(metadata));

    // Something else of the user's in the metadata folder keeps it.
    ASSERT_TRUE(stdx::AtomicFile::write(document, std::string_view("second"), killed).is_error());
    std::ofstream((metadata / "notes.txt").string()) << "mine";
    ReaderPool next(0, 1 << 20, nullptr);
    next.read(document, true, 1);
    EXPECT_EQ(next.take_finished().size(), 1u);
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(std::filesystem::exists(metadata / "notes.txt"));
}

TEST(ReaderPool, AFileAtTheCapIsReadAndOneByteMoreIsNot)
{
    TemporaryFolder folder;
    std::ofstream(folder.file("ten.docx"), std::ios::binary) << "0123456789";
    auto read = read_regular_file(folder.file("ten.docx"), 10);
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(*read, "0123456789");
    auto refused = read_regular_file(folder.file("ten.docx"), 9);
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message().find("too large"), std::string::npos);
    // A device is refused without being opened for reading.
    auto device = read_regular_file("/dev/zero", 1 << 20);
    ASSERT_TRUE(device.is_error());
    EXPECT_EQ(device.error().message(), "it is a device");
}

TEST(DocumentServer, TheLoaderThreadAnswersThroughItsChannels)
{
    auto requests = stdx::Channel<ServerRequest>::make();
    auto answers = stdx::Channel<ServerResponse>::make();
    auto thread = DocumentServer::start(std::move(requests.second), std::move(answers.first), ServerOptions {});
    auto bytes = std::make_shared<std::string const>(docx::new_blank_package().save_to_bytes().value());
    EXPECT_FALSE(requests.first.send(request::Open { "/threaded.docx", bytes, true }));
    std::optional<ServerResponse> answer;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        answer = answers.second.try_receive();
        std::this_thread::yield();
    }
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<response::Loaded>(*answer));
    EXPECT_EQ(std::get<response::Loaded>(*answer).document->file_name, "threaded.docx");
    // The idle loader sleeps on its channel: the next request wakes it, and its answer wakes
    // this thread.
    struct Signal {
        std::mutex mutex;
        std::condition_variable answered;
        bool woken { false };
    };
    auto signal = std::make_shared<Signal>();
    answers.second.set_waker([signal] {
        std::lock_guard lock(signal->mutex);
        signal->woken = true;
        signal->answered.notify_all();
    });
    EXPECT_FALSE(requests.first.send(request::Open { "/second.docx", bytes, true }));
    {
        std::unique_lock lock(signal->mutex);
        ASSERT_TRUE(signal->answered.wait_for(lock, std::chrono::seconds(20), [&] { return signal->woken; }));
    }
    answer = answers.second.try_receive();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<response::Loaded>(*answer));
    EXPECT_EQ(std::get<response::Loaded>(*answer).document->file_name, "second.docx");
    char name[16] = {};
    pthread_getname_np(thread.native_handle(), name, sizeof name);
    EXPECT_STREQ(name, "Server");
}

}
