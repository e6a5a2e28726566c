#pragma once

#include "document/PdfBackend.h"
#include "document/ReaderPool.h"
#include "document/ServerProtocol.h"
#include "platform/CredentialStore.h"
#include "stdx/Channel.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::document {

struct ServerOptions {
    // Remembered PDF passwords; none are remembered without a store.
    std::shared_ptr<platform::CredentialStore> credentials;
    // PDF reading; PDFs fail to load without it.
    std::shared_ptr<PdfBackend> pdf;
    // Threads that read files; with none, files are read at once on the loader's own turn.
    size_t reader_threads { 2 };
    // Files larger than this are not read.
    uint64_t max_file_size { 1ull << 30 };
};

// The loader thread "Server": turns the interface's requests into loaded documents, rendered
// PDF pages and page text, and never touches the interface. Each turn it files every pending
// request, sends the answers that wait, takes in finished file reads and works one item: an
// open (newest first), a page fetch (newest first), a preload (oldest first), an unlock, a
// page prefetch, an OCR job (each newest first). A description (oldest first) comes after all of
// these: the file is loaded as for an open, described and dropped, a few read ahead at most.
class DocumentServer {
public:
    struct LoadJob {
        std::string path;
        FileContent contents;
        bool flag { false };
        // Of the file the contents were read from; absent for contents handed in.
        std::optional<FileStamp> stamp;
        // Only its description is answered; the record goes at once.
        bool describe { false };
    };
    // Files being read at once for descriptions: they wait in memory until they are loaded.
    static constexpr size_t max_description_reads = 4;
    struct PageJob {
        std::string path;
        uint64_t page { 0 };
    };

    DocumentServer(stdx::ChannelReceiver<ServerRequest>, stdx::ChannelSender<ServerResponse>, ServerOptions);

    // One turn; false when there was no item to work.
    bool turn();
    // Turns until stopped, sleeping 10 ms after a turn with nothing to do.
    void run(std::stop_token);
    // The thread, named "Server"; it stops when the returned thread is destroyed.
    static std::jthread start(stdx::ChannelReceiver<ServerRequest>, stdx::ChannelSender<ServerResponse>, ServerOptions);

private:
    void file(ServerRequest);
    void reset();
    void send(ServerResponse);
    void take_finished_reads();
    bool work_one();

    void guarded_load(LoadJob);
    void guarded_page(PageJob const&, void (DocumentServer::*)(PageJob const&));
    void guarded_unlock(DocumentHandle const&);
    void load(LoadJob);
    void describe(std::string path, OpenDocument const&);
    void fail(std::string path, std::string reason, bool flag);
    void load_pdf(LoadJob);
    void fetch_page(PageJob const&);
    void unlock(DocumentHandle const&);
    void ocr(PageJob const&);
    std::optional<std::string> remembered_password(std::string const& path);

    stdx::ChannelReceiver<ServerRequest> m_requests;
    stdx::ChannelSender<ServerResponse> m_answers;
    ServerOptions m_options;
    std::vector<ServerResponse> m_results;
    std::vector<LoadJob> m_open_queue;
    std::vector<LoadJob> m_preload_queue;
    // Library files to describe, oldest first, and those read for it that wait to be loaded.
    std::deque<LoadJob> m_describe_queue;
    std::deque<LoadJob> m_described_reads;
    size_t m_description_reads { 0 };
    std::vector<DocumentHandle> m_unlock_queue;
    std::vector<PageJob> m_fetch_queue;
    std::vector<PageJob> m_prefetch_queue;
    std::vector<PageJob> m_ocr_queue;
    // Counts resets: a file whose read began before the latest one never comes back.
    uint64_t m_generation { 0 };
    std::unique_ptr<ReaderPool> m_readers;
};

}
