/*
 * Loads documents, renders PDF pages and recognises text on a thread of its own, taking requests
 * from one channel and answering on another. Each turn files the requests that have come in, sends
 * the results gathered so far, takes in finished reads and then does one job, so new requests are
 * looked at between any two jobs. A job without its bytes goes to the reader pool and comes back
 * as a second job that carries them. What waits in m_results can still be dropped by reset, while
 * answers given straight to send cannot. Reads begun before a reset are told apart by
 * m_generation.
 */
#include "document/DocumentServer.h"

#include "document/DocumentKind.h"
#include "document/Guard.h"
#include "document/LoadDocx.h"
#include "document/OcrCache.h"
#include "stdx/StartupMarks.h"
#include "stdx/Utf8.h"
#include "stdx/Wipe.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <pthread.h>

namespace quarvel::document {

namespace {

// The queue must not be empty. What was asked for last is served first: of pages 3, 4 and 5,
// requested in that order, page 5 is taken.
template<typename T>
T take_newest(std::vector<T>& queue)
{
    T item = std::move(queue.back());
    queue.pop_back();
    return item;
}

// The queue must not be empty. Keeps the order of arrival, at the cost of shifting all remaining
// items.
template<typename T>
T take_oldest(std::vector<T>& queue)
{
    T item = std::move(queue.front());
    queue.erase(queue.begin());
    return item;
}

// Joins lambdas into one visitor with an overload for each. std::visit does not compile when a
// request type has no matching lambda, so a new type cannot be overlooked in file.
template<typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}

// The reader pool and the request channel ring the same doorbell, so run wakes for a finished read
// as well as for a new request. m_options and m_doorbell are used to build the pool and so must be
// initialised before m_readers.
DocumentServer::DocumentServer(stdx::ChannelReceiver<ServerRequest> requests, stdx::ChannelSender<ServerResponse> answers, ServerOptions options)
    : m_requests(std::move(requests))
    , m_answers(std::move(answers))
    , m_options(std::move(options))
    , m_readers(std::make_unique<ReaderPool>(m_options.reader_threads, m_options.max_file_size, [doorbell = m_doorbell] { doorbell->ring(); }))
{
    m_requests.set_waker([doorbell = m_doorbell] { doorbell->ring(); });
}

std::jthread DocumentServer::start(stdx::ChannelReceiver<ServerRequest> requests, stdx::ChannelSender<ServerResponse> answers, ServerOptions options)
{
    auto server = std::make_unique<DocumentServer>(std::move(requests), std::move(answers), std::move(options));
    // The thread's closure owns the server, which thus lives until run has returned. Destroying
    // the returned jthread requests a stop and joins, so it waits for the job in hand.
    std::jthread thread([server = std::move(server)](std::stop_token stop) { server->run(stop); });
    // Linux refuses thread names longer than 15 characters.
    pthread_setname_np(thread.native_handle(), "Server");
    return thread;
}

void DocumentServer::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        // The thread sleeps only after a turn that found no job to start. A stop is noticed
        // between turns, and jobs still queued are then left undone.
        if (!turn())
            m_doorbell->wait(stop);
    }
}

bool DocumentServer::turn()
{
    // Requests go before results, so a Reset that has already arrived drops the results that were
    // not sent yet.
    while (auto request = m_requests.try_receive())
        file(std::move(*request));
    for (auto& result : std::exchange(m_results, {}))
        send(std::move(result));
    take_finished_reads();
    return work_one();
}

void DocumentServer::file(ServerRequest request)
{
    // Reset and ForgetPdf act at once; the others only join a queue. Requests are filed in order
    // of arrival, so an Open that follows a Reset lands in the emptied queues and survives.
    std::visit(Overloaded {
                   [&](request::Reset&) { reset(); },
                   [&](request::Open& open) { m_open_queue.push_back(LoadJob { std::move(open.path), std::move(open.contents), open.flag, std::nullopt, false, std::nullopt, std::move(open.read) }); },
                   [&](request::Preload& preload) { m_preload_queue.push_back(LoadJob { std::move(preload.path), std::move(preload.contents), preload.flag, preload.stamp, false, std::move(preload.entry) }); },
                   [&](request::Describe& described) { m_describe_queue.push_back(LoadJob { std::move(described.path), std::move(described.contents), false, std::nullopt, true, std::move(described.entry) }); },
                   [&](request::FetchPage& fetch) { m_fetch_queue.push_back(PageJob { std::move(fetch.path), fetch.page }); },
                   [&](request::PrefetchPage& prefetch) { m_prefetch_queue.push_back(PageJob { std::move(prefetch.path), prefetch.page }); },
                   [&](request::Unlock& unlock) { m_unlock_queue.push_back(std::move(unlock.document)); },
                   [&](request::ForgetPdf& forget) {
                       std::erase_if(m_text_queue, [&](TextJob const& job) { return job.path == forget.path; });
                       if (m_options.pdf)
                           m_options.pdf->forget(forget.path);
                   },
               },
        request);
}

void DocumentServer::reset()
{
    m_results.clear();
    m_open_queue.clear();
    m_preload_queue.clear();
    m_describe_queue.clear();
    m_described_reads.clear();
    // Belongs together with the new generation below: reads still under way are skipped by
    // take_finished_reads before it lowers this count, so they cannot take it below zero.
    m_description_reads = 0;
    m_unlock_queue.clear();
    m_fetch_queue.clear();
    m_prefetch_queue.clear();
    m_ocr_queue.clear();
    m_text_queue.clear();
    ++m_generation;
    // A closed folder's PDFs are parsed again when they come back.
    if (m_options.pdf)
        m_options.pdf->forget_all();
    // Reads already begun are dropped when they finish.
    for (auto& read : m_readers->take_finished())
        (void)read;
    // Sent directly and after all clearing, so any answer that follows ResetDone comes from work
    // filed after the reset.
    send(response::ResetDone {});
}

void DocumentServer::send(ServerResponse response)
{
    // The application's end is gone: the answer is dropped.
    (void)m_answers.send(std::move(response));
}

void DocumentServer::take_finished_reads()
{
    for (auto& read : m_readers->take_finished()) {
        // This check has to come before the count is lowered, since reset has already set the
        // count to zero for older reads.
        if (read.generation != m_generation)
            continue;
        if (read.describe)
            --m_description_reads;
        if (auto* reason = std::get_if<std::string>(&read.result)) {
            fail(std::move(read.path), std::move(*reason), read.flag);
            continue;
        }
        // With the bytes in the job, load skips its reading steps this time. A read that is no
        // description returns through the preload queue, even one begun by an Open; its flag goes
        // with it.
        LoadJob job { std::move(read.path), std::get<FileContent>(std::move(read.result)), read.flag, read.stamp, read.describe };
        if (read.describe)
            m_described_reads.push_back(std::move(job));
        else
            m_preload_queue.push_back(std::move(job));
    }
}

// Takes one job from the first queue that has any, so the order of the branches is the priority:
// opens first, descriptions last. Work in an earlier queue holds back all later ones, and false
// means that nothing can be started now.
bool DocumentServer::work_one()
{
    if (!m_open_queue.empty())
        guarded_load(take_newest(m_open_queue));
    else if (!m_fetch_queue.empty())
        guarded_page(take_newest(m_fetch_queue), &DocumentServer::fetch_page);
    else if (!m_preload_queue.empty())
        guarded_load(take_oldest(m_preload_queue));
    else if (!m_unlock_queue.empty())
        guarded_unlock(take_newest(m_unlock_queue));
    else if (!m_text_queue.empty())
        lay_out_text();
    else if (!m_prefetch_queue.empty())
        guarded_page(take_newest(m_prefetch_queue), &DocumentServer::fetch_page);
    else if (!m_ocr_queue.empty())
        guarded_page(take_newest(m_ocr_queue), &DocumentServer::ocr);
    else if (!m_described_reads.empty()) {
        LoadJob job = std::move(m_described_reads.front());
        m_described_reads.pop_front();
        guarded_load(std::move(job));
    } else if (!m_describe_queue.empty() && m_description_reads < max_description_reads) {
        // Reads for descriptions are limited. At the limit the rest stay queued and do not count
        // as work, so the thread may sleep until a finished read rings the doorbell and frees a
        // place.
        LoadJob job = std::move(m_describe_queue.front());
        m_describe_queue.pop_front();
        guarded_load(std::move(job));
    } else
        return false;
    return true;
}

// One document's work ends with an error when it throws (memory running out on a hostile file,
// say); the thread goes on with the others.
void DocumentServer::guarded_load(LoadJob job)
{
    // Copied up front, because the job is moved into load and both values are still needed if that
    // throws.
    std::string const path = job.path;
    bool const flag = job.flag;
    // load reports the failures it expects through fail and returns normally, so an error here
    // stands for an exception.
    auto loaded = document::guarded(document::GuardedWork::Open, path, [&] { load(std::move(job)); });
    if (loaded.is_error()) {
        // What the PDF reader parsed of it goes too.
        if (m_options.pdf)
            m_options.pdf->forget(path);
        fail(path, loaded.error().chain(), flag);
    }
}

// Runs fetch_page or ocr for one page. An exception is answered with LoadFailed for the whole
// path, with the flag unset.
void DocumentServer::guarded_page(PageJob const& job, void (DocumentServer::*work)(PageJob const&))
{
    auto done = document::guarded(document::GuardedWork::PdfPage, job.path, [&] { (this->*work)(job); });
    if (done.is_error())
        fail(job.path, done.error().chain(), false);
}

void DocumentServer::guarded_unlock(DocumentHandle const& handle)
{
    // The read lock ends with this statement; unlock takes a write lock on the same record next.
    std::string path = handle.is_null() ? std::string() : handle.read()->path.value_or(std::string());
    auto done = document::guarded(document::GuardedWork::Open, path, [&] { unlock(handle); });
    if (done.is_error())
        fail(std::move(path), done.error().chain(), false);
}

void DocumentServer::fail(std::string path, std::string reason, bool flag)
{
    // Queued and not sent at once, so a failure keeps its place among the other results and a
    // reset can still drop it.
    m_results.push_back(response::LoadFailed { std::move(path), std::move(reason), flag });
}

// Takes the bytes from the first source at hand: the job itself, its archive entry, its read
// function, and last the reader pool. The pool ends this pass, and a second one starts when
// take_finished_reads has queued the bytes.
void DocumentServer::load(LoadJob job)
{
    auto kind = document_kind(job.path);
    // Decided before anything is read. An unknown extension does not end here: document_kind calls
    // it a PDF, and load_pdf deals with it.
    if (!kind) {
        fail(std::move(job.path), "the file name has no extension, so its kind is unknown", job.flag);
        return;
    }
    // An archive's entry is inflated here, within the archive's limits, and its bytes go with
    // the job.
    if (!job.contents && job.entry) {
        auto inflated = job.entry->read();
        job.entry.reset();
        if (inflated.is_error()) {
            fail(std::move(job.path), "the archive entry cannot be read: " + inflated.error().chain(), job.flag);
            return;
        }
        job.contents = std::make_shared<std::string const>(inflated.release_value());
    }
    if (!job.contents && job.read) {
        auto read = job.read();
        job.read = nullptr;
        if (read.is_error()) {
            fail(std::move(job.path), read.error().chain(), job.flag);
            return;
        }
        job.contents = std::make_shared<std::string const>(read.release_value());
    }
    if (!job.contents) {
        // Only reads handed to the pool are counted; take_finished_reads lowers the count again,
        // whether the read succeeded or not.
        m_description_reads += job.describe ? 1 : 0;
        m_readers->read(std::move(job.path), job.flag, m_generation, job.describe);
        return;
    }
    if (*kind == DocumentKind::Pdf) {
        load_pdf(std::move(job));
        return;
    }
    // The loader gets a copy to consume, as job.path is still needed for a failure, a description
    // or a note.
    std::string path = job.path;
    if (!job.describe)
        stdx::startup_mark("document read");
    auto loaded = *kind == DocumentKind::Docx ? load_docx(std::move(path), std::move(job.contents)) : load_doc(std::move(path), std::move(job.contents));
    if (loaded.is_error()) {
        fail(std::move(job.path), loaded.error().chain(), job.flag);
        return;
    }
    OpenDocument record = loaded.release_value();
    // A description needs only the parsed record, so it leaves before the fonts are read and the
    // base for the history is made.
    if (job.describe) {
        describe(std::move(job.path), record);
        return;
    }
    stdx::startup_mark("document parsed");
    // Its embedded fonts are read and checked here, once, not when it is first laid out.
    record.embedded_fonts = rendering::EmbeddedFonts::read(record.docx);
    // Worked out while the record is still here; it is moved into the result below. The note is
    // queued after Loaded, so it arrives when its document is known.
    auto fonts_note = embedded_fonts_note(*record.embedded_fonts);
    record.file_stamp = job.stamp;
    // Its history's base is set here, off the interface thread: a package read from the file's
    // bytes is read again from them when asked for, which costs nothing now; anything else is
    // copied, for a document to be shown only.
    if (!record.read_only) {
        if (*kind == DocumentKind::Docx && record.docx.archive)
            record.spare_base = BaseModel::from_package(record.docx.archive->bytes());
        else if (job.flag)
            record.spare_base = std::make_shared<docx::Docx const>(record.docx.clone());
    }
    m_results.push_back(response::Loaded { std::make_unique<OpenDocument>(std::move(record)), job.flag });
    if (fonts_note)
        m_results.push_back(response::LoadNote { job.path, std::move(*fonts_note) });
    stdx::startup_mark("document answered");
}

void DocumentServer::describe(std::string path, OpenDocument const& record)
{
    // What was parsed of a PDF goes with its record.
    if (record.is_pdf && m_options.pdf)
        m_options.pdf->forget(path);
    m_results.push_back(response::Described { std::move(path), library_document_kind(record) });
}

std::optional<std::string> DocumentServer::remembered_password(std::string const& path)
{
    // No store, a failed lookup, no entry and an entry that is not valid UTF-8 all give the same
    // answer, and load_pdf then opens the file without a password.
    if (!m_options.credentials)
        return std::nullopt;
    auto stored = m_options.credentials->load(path);
    if (stored.is_error() || !*stored || !stdx::is_valid_utf8(**stored))
        return std::nullopt;
    return std::move(**stored);
}

namespace {

OpenedPdf opened_pdf(std::string path, PdfOpening opening)
{
    OpenedPdf pdf;
    pdf.path = std::move(path);
    pdf.needs_password = opening.needs_password;
    pdf.content = std::move(opening.content);
    // A locked file brings only its path, the mark and its content, which unlock uses for the next
    // attempt. Otherwise the list of pages without text must go into the data before the data is
    // moved on.
    if (!opening.needs_password) {
        opening.data.pending_ocr = std::move(opening.pages_without_text);
        pdf.data = std::move(opening.data);
        pdf.pages.reserve(opening.pages.size());
        for (auto& page : opening.pages)
            pdf.pages.push_back(std::make_shared<rendering::RenderedPage const>(std::move(page), rendering::RenderedPage::Packed {}));
    }
    return pdf;
}

}

void DocumentServer::load_pdf(LoadJob job)
{
    if (!m_options.pdf) {
        fail(std::move(job.path), "PDF files cannot be read by this build", job.flag);
        return;
    }
    PdfBackend& pdf = *m_options.pdf;
    auto const text_time = m_options.pdf_open_text_time;
    stdx::ErrorOr<PdfOpening> opened = stdx::Report("not opened");
    // Only an opening that still asks for a password discards the remembered one. If the file
    // fails to open for another reason, the entry stays in the store.
    if (auto password = remembered_password(job.path)) {
        opened = pdf.open(job.path, job.contents, password, text_time);
        stdx::wipe(*password);
        // The remembered password no longer opens it: forgotten, and the file arrives locked.
        if (!opened.is_error() && opened->needs_password) {
            (void)m_options.credentials->remove(job.path);
            // Uses the content the first attempt gave back, if any, and else the bytes of the job.
            opened = pdf.open(job.path, opened->content ? opened->content : job.contents, std::nullopt, text_time);
        }
    } else {
        opened = pdf.open(job.path, job.contents, std::nullopt, text_time);
    }
    if (opened.is_error()) {
        fail(std::move(job.path), opened.error().chain(), job.flag);
        return;
    }
    PdfOpening opening = opened.release_value();
    // Taken out before the opening is moved into the record; they are sent after Loaded. A
    // description drops them.
    std::vector<std::string> notes = std::move(opening.notes);
    // Returns before any text or recognition job is queued, so listing a PDF starts no work in the
    // background.
    if (job.describe) {
        OpenDocument const record = OpenDocument::from_pdf(opened_pdf(job.path, std::move(opening)));
        describe(std::move(job.path), record);
        return;
    }
    if (!opening.needs_password) {
        opening.pages_without_text = recognise_later(job.path, opening.pages, 0, std::move(opening.pages_without_text));
        // Never set back, not even by reset, so text batches of an earlier open of the same path
        // carry another serial than this document.
        opening.data.text_serial = ++m_text_serial;
        // Only queues the work. Loaded is put into m_results below, before any batch can be made,
        // so the document arrives ahead of its later text.
        start_text(job.path, opening.data.text_serial, opening.data);
    }
    m_results.push_back(response::Loaded { std::make_unique<OpenDocument>(OpenDocument::from_pdf(opened_pdf(job.path, std::move(opening)))), job.flag });
    for (auto& note : notes)
        m_results.push_back(response::LoadNote { job.path, std::move(note) });
}

std::vector<uint64_t> DocumentServer::recognise_later(std::string const& path, std::vector<rendering::PageLayout>& pages, uint64_t first, std::vector<uint64_t> without_text)
{
    std::vector<uint64_t> still_without;
    // Runs backwards because the recognition queue is served newest first: pages 2, 5 and 7 are
    // queued as 7, 5, 2, and 2 is done first. Inserting at the front keeps the returned list
    // ascending.
    for (auto page = without_text.rbegin(); page != without_text.rend(); ++page) {
        // Page numbers count from the start of the document, while pages begins at first: with
        // first 10 and 4 pages, page 12 is index 2. Testing against first before subtracting keeps
        // the unsigned difference from wrapping round; a page outside the slice is queued without
        // a look at the cache.
        auto cached = *page >= first && *page - first < pages.size() ? read_ocr_cache(path, *page) : std::nullopt;
        if (cached) {
            pages[*page - first].body = std::move(*cached);
            continue;
        }
        still_without.insert(still_without.begin(), *page);
        m_ocr_queue.push_back(PageJob { path, *page });
    }
    return still_without;
}

void DocumentServer::start_text(std::string const& path, uint64_t serial, PdfData const& data)
{
    // A newer open of the path replaces what an older one left to do.
    std::erase_if(m_text_queue, [&](TextJob const& job) { return job.path == path; });
    // The open has already laid out the first pages. With 8 of 40 done, the job goes on at index 8
    // and ends at 40; with all done there is no job.
    if (data.pages_with_text >= data.textured_pages.size())
        return;
    TextJob job;
    job.path = path;
    job.serial = serial;
    job.next = data.pages_with_text;
    job.pages = data.textured_pages.size();
    job.batch = response::PdfPageText { path, serial, job.next, {}, {} };
    job.batch_started = std::chrono::steady_clock::now();
    m_text_queue.push_back(std::move(job));
}

void DocumentServer::lay_out_text()
{
    // A reference into the queue, so nothing may be added to or taken from m_text_queue until the
    // job is no longer used.
    TextJob& job = m_text_queue.front();
    // Does one slice and returns, so that opens and page requests get their turn between slices;
    // the job stays at the front until it is finished.
    auto texts = m_options.pdf ? m_options.pdf->lay_out_pages(job.path, job.next, m_options.pdf_text_slice) : std::nullopt;
    // The document was forgotten, or holds fewer pages than its open found.
    if (!texts || texts->pages.empty()) {
        m_text_queue.erase(m_text_queue.begin());
        return;
    }
    // Fills in cached text and queues the other pages for recognition. It has to run while the
    // pages are still in texts, as they are moved into the batch below.
    auto without_text = recognise_later(job.path, texts->pages, texts->first, std::move(texts->pages_without_text));
    for (auto& note : texts->notes)
        m_results.push_back(response::LoadNote { job.path, std::move(note) });
    // Advanced before the batch is sent, because the batch that replaces it takes job.next as its
    // first page. With first 8 and 6 pages laid out, the next batch starts at 14.
    job.next += texts->pages.size();
    auto& batch = job.batch;
    std::move(texts->pages.begin(), texts->pages.end(), std::back_inserter(batch.pages));
    batch.pages_without_text.insert(batch.pages_without_text.end(), without_text.begin(), without_text.end());
    bool const done = job.next >= job.pages;
    auto const now = std::chrono::steady_clock::now();
    // Slices are gathered into a batch, sent when the document is done, enough pages have come
    // together or half a second has passed. The page limit doubles with each batch up to its
    // maximum, say from 4 to 8, so early text comes in small portions and later text in fewer
    // messages.
    if (done || batch.pages.size() >= job.batch_pages || now - job.batch_started >= std::chrono::milliseconds(500)) {
        m_results.push_back(std::exchange(batch, response::PdfPageText { job.path, job.serial, job.next, {}, {} }));
        job.batch_pages = std::min(job.batch_pages * 2, TextJob::max_batch_pages);
        job.batch_started = now;
    }
    if (done)
        m_text_queue.erase(m_text_queue.begin());
}

void DocumentServer::fetch_page(PageJob const& job)
{
    if (!m_options.pdf)
        return;
    // A page number from a request may lie past the end, and the document may be gone since it was
    // queued; such a job ends without an answer. Prefetched pages take this path too.
    auto count = m_options.pdf->page_count(job.path);
    if (!count || job.page >= *count)
        return;
    auto raster = m_options.pdf->render_page(job.path, job.page);
    if (raster.is_error())
        return;
    send(response::PageRendered { job.path, job.page, raster.release_value() });
}

void DocumentServer::unlock(DocumentHandle const& handle)
{
    if (!m_options.pdf || handle.is_null())
        return;
    // The typed text leaves the record for this attempt and is wiped when it ends, whatever
    // the outcome: a wrong password leaves the record locked with an empty field.
    std::optional<std::string> typed;
    // The destructor wipes the text on each early return and on an exception alike. It is declared
    // after typed and so destroyed before it, while the text still exists.
    struct Wiped {
        std::optional<std::string>& text;
        ~Wiped()
        {
            if (text)
                stdx::wipe(*text);
        }
    } wiped { typed };
    std::string unlocked_path;
    std::vector<std::string> notes;
    {
        // The write lock covers the attempt and the exchange of the record, and ends before
        // Unlocked is sent, so the receiver does not find the record still held.
        auto document = handle.write();
        // A second request for a record already unlocked ends here, before it touches anything.
        if (!document->path || !document->locked)
            return;
        std::string path = *document->path;
        typed = std::move(document->locked->password);
        document->locked->forget_password();
        auto opened = m_options.pdf->open(path, document->locked->content, typed, m_options.pdf_open_text_time);
        if (opened.is_error() || opened->needs_password)
            return;
        // The unlocked document counts as a new open: it gets its own serial, and start_text
        // replaces any text job left for the path.
        opened->data.text_serial = ++m_text_serial;
        start_text(path, opened->data.text_serial, opened->data);
        notes = std::move(opened->notes);
        OpenDocument unlocked = OpenDocument::from_pdf(opened_pdf(path, opened.release_value()));
        // The record stays, so its tab stays where it was, as it was shown.
        unlocked.file_stamp = std::move(document->file_stamp);
        // Both values take the zoom in use, so the next zoom change is measured from it: from 1.5,
        // a step in returns 1.6 / 1.5.
        unlocked.zoom = document->zoom;
        unlocked.drawn_zoom = document->zoom;
        *document = std::move(unlocked);
        unlocked_path = std::move(path);
    }
    send(response::Unlocked { handle });
    for (auto& note : notes)
        send(response::LoadNote { unlocked_path, std::move(note) });
    // Remembered only once it opened the file, and only in the credential store.
    if (typed && !typed->empty() && m_options.credentials)
        (void)m_options.credentials->store(unlocked_path, *typed);
}

void DocumentServer::ocr(PageJob const& job)
{
    // Looked up again although recognise_later found nothing: a path opened twice has its pages
    // queued twice, and the first job may have stored the text by now.
    if (auto cached = read_ocr_cache(job.path, job.page)) {
        send(response::OcrText { job.path, job.page, std::move(*cached) });
        return;
    }
    if (!m_options.pdf)
        return;
    auto count = m_options.pdf->page_count(job.path);
    if (!count || job.page >= *count)
        return;
    // The text is sent whether or not the cache could be written; a failed write only means that
    // the page is recognised again another time.
    auto text = m_options.pdf->page_text_layout(job.path, job.page);
    (void)write_ocr_cache(job.path, job.page, text);
    send(response::OcrText { job.path, job.page, std::move(text) });
}

}
