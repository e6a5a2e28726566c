#pragma once

#include "document/PdfBackend.h"
#include "document/ReaderPool.h"
#include "document/ServerProtocol.h"
#include "platform/CredentialStore.h"
#include "stdx/Channel.h"
#include "stdx/Doorbell.h"

#include <chrono>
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
    // A PDF opens with the text of the pages this time allows (one at least); the others' text
    // is laid out afterwards, a slice of this length per turn.
    std::chrono::milliseconds pdf_open_text_time { 50 };
    std::chrono::milliseconds pdf_text_slice { 20 };
};

// The loader thread "Server": turns the interface's requests into loaded documents, rendered
// PDF pages and page text, and never touches the interface. Each turn it files every pending
// request, sends the answers that wait, takes in finished file reads and works one item: an
// open (newest first), a page fetch (newest first), a preload (oldest first), an unlock, a
// slice of the text of an opened PDF's later pages (oldest first), a page prefetch, an OCR job
// (each newest first). A description (oldest first) comes after all of these: the file is
// loaded as for an open, described and dropped, a few read ahead at most.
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
        // Of a .zip library's entry, without contents: inflated when its turn comes.
        std::optional<ArchiveEntry> entry;
        // Without contents: reads them when its turn comes.
        request::ContentReader read;
    };
    // Files being read at once for descriptions: they wait in memory until they are loaded.
    static constexpr size_t max_description_reads = 4;
    struct PageJob {
        std::string path;
        uint64_t page { 0 };
    };
    // The text of an opened PDF's pages from `next` on, laid out after its open and sent in
    // batches, each batch at most twice the pages of the one before (so that the interface
    // takes in a long document's text a few times only) or sent once half a second old.
    struct TextJob {
        std::string path;
        uint64_t serial { 0 };
        uint64_t next { 0 };
        uint64_t pages { 0 };
        response::PdfPageText batch;
        uint64_t batch_pages { 8 };
        // The interface counts a batch's pages when it takes them in: batches double up to
        // this many pages, so that no frame takes many.
        static constexpr uint64_t max_batch_pages = 2048;
        std::chrono::steady_clock::time_point batch_started {};
    };

    DocumentServer(stdx::ChannelReceiver<ServerRequest>, stdx::ChannelSender<ServerResponse>, ServerOptions);

    // One turn; false when there was no item to work.
    bool turn();
    // Turns until stopped; after a turn with nothing to do it sleeps until a request or a
    // finished read comes.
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
    // The first pages without text take theirs from the OCR cache, the others are queued for
    // recognition; gives those still without text.
    std::vector<uint64_t> recognise_later(std::string const& path, std::vector<rendering::PageLayout>& pages, uint64_t first, std::vector<uint64_t> without_text);
    void start_text(std::string const& path, uint64_t serial, PdfData const&);
    void lay_out_text();
    void fetch_page(PageJob const&);
    void unlock(DocumentHandle const&);
    void ocr(PageJob const&);
    std::optional<std::string> remembered_password(std::string const& path);

    stdx::ChannelReceiver<ServerRequest> m_requests;
    stdx::ChannelSender<ServerResponse> m_answers;
    ServerOptions m_options;
    // Rung by the request channel and the readers; shared with them, which may outlive the
    // server.
    std::shared_ptr<stdx::Doorbell> m_doorbell { std::make_shared<stdx::Doorbell>() };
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
    std::vector<TextJob> m_text_queue;
    // Numbers the opens of PDFs, so that text sent after an open finds that open's document.
    uint64_t m_text_serial { 0 };
    // Counts resets: a file whose read began before the latest one never comes back.
    uint64_t m_generation { 0 };
    std::unique_ptr<ReaderPool> m_readers;
};

}
