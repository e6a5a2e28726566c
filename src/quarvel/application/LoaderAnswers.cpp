/*
 * Applies what the loader thread sends back to the open documents, the library, the page textures
 * and the messages. A frame's call to take_loader_answer drains part of the response channel, and
 * std::visit picks the file_loader_answer overload for the answer's type. Rendered pages and page
 * texts name their document by path, so their handlers look it up afresh and drop the answer when
 * it is no longer found. Documents named for opening may finish loading in another order, so
 * m_opening_order keeps the order given until each has loaded or failed. In the other direction,
 * request_pdf_pages sends the loader page and unlock requests.
 */
#include "quarvel/Application.h"

#include "document/PageRequests.h"
#include "document/PdfText.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/annotator/PdfCanvas.h"
#include "quarvel/FrameHost.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "stdx/StartupMarks.h"

#include <algorithm>

namespace quarvel::app {

namespace {

// Nearest-texel reduction of an image whose longer side passes `max_side`.
platform::RgbaImage fit_within(platform::RgbaImage image, size_t max_side)
{
    size_t longer = size_t(std::max(image.width, image.height));
    // A limit of 0 means no limit.
    if (max_side == 0 || longer <= max_side)
        return image;
    double scale = double(max_side) / double(longer);
    // Both sides shrink by one factor: 8192 x 1000 with a limit of 4096 gives a scale of 0.5 and
    // 4096 x 500. A very thin image would truncate to 0 on its short side (8192 x 1 gives 0.5), so
    // each side is kept at 1 or more.
    int width = std::max(1, int(image.width * scale));
    int height = std::max(1, int(image.height * scale));
    platform::RgbaImage fitted;
    fitted.width = width;
    fitted.height = height;
    fitted.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Dividing by the scale leads back to the source row: at scale 0.5, row 3 reads row 6. The
        // bound keeps a quotient rounded upwards from reading past the last row; the columns below
        // do the same.
        size_t source_y = std::min<size_t>(size_t(double(y) / scale), size_t(image.height - 1));
        for (int x = 0; x < width; ++x) {
            size_t source_x = std::min<size_t>(size_t(double(x) / scale), size_t(image.width - 1));
            std::copy_n(&image.pixels[(source_y * size_t(image.width) + source_x) * 4], 4, &fitted.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]);
        }
    }
    return fitted;
}

}

platform::RgbaImage page_image(document::PdfRaster const& raster, DarkPages dark)
{
    platform::RgbaImage image;
    size_t const texels = size_t(raster.width) * size_t(raster.height);
    // A raster with fewer bytes than its width and height call for gives an image without pixels,
    // since the copy below would read past its end.
    if (raster.pixels.size() < texels * 4)
        return image;
    image.width = int(raster.width);
    image.height = int(raster.height);
    image.pixels.assign(raster.pixels.begin(), raster.pixels.begin() + std::ptrdiff_t(texels * 4));
    if (dark == DarkPages::Yes) {
        // White paper becomes 26, black ink 255.
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            // Capping at 229 before inverting sets the floor: 229 to 255 all become 26, while 200
            // becomes 55. The fourth byte, alpha, is left as it is.
            for (size_t channel = 0; channel < 3; ++channel)
                image.pixels[i + channel] = uint8_t(255 - std::min<uint8_t>(image.pixels[i + channel], 229));
        }
    }
    return image;
}

void Application::take_loader_answer(FrameHost& host)
{
    // The descriptions of library files, and the failures among them, are light: those that
    // wait are taken together, a few hundred a frame, with at most one other answer after them,
    // so a library of thousands is described in a few frames.
    constexpr size_t max_light_answers = 512;
    for (size_t taken = 0; taken < max_light_answers; ++taken) {
        // Doesn't block: an empty channel ends the loop and the frame goes on.
        auto answer = loader.responses.try_receive();
        if (!answer)
            break;
        // Only the type counts, so the failure of a file being opened is light too. With two
        // Described, a PageRendered and another Described waiting, the first three are taken and
        // the last stays for the next call.
        bool const light = std::holds_alternative<document::response::Described>(*answer) || std::holds_alternative<document::response::LoadFailed>(*answer);
        std::visit([&](auto& value) { file_loader_answer(host, value); }, *answer);
        if (!light)
            break;
    }
    ask_descriptions();
}

void Application::description_answered()
{
    // Keeps the count from going below zero when an answer comes that it doesn't include.
    if (m_descriptions_asked > 0)
        --m_descriptions_asked;
    m_last_description_answer = std::chrono::steady_clock::now();
}

void Application::file_loader_answer(FrameHost&, document::response::ResetDone&)
{
    loader.reset_pending = false;
}

void Application::file_loader_answer(FrameHost& host, document::response::Loaded& loaded)
{
    if (loader.reset_pending || !loaded.document)
        return;
    // Done before anything below may claim or move the document, so the path stops being awaited
    // whichever way the document goes.
    if (loaded.flag && loaded.document->path)
        answered(*loaded.document->path);
    // Recovery and then a reload have first claim on the document. Either one taking it ends the
    // handling here, so it isn't also opened or added as a new one.
    if (take_recovered(*loaded.document)) {
        host.request_repaint(0);
        return;
    }
    if (outside_changes.take_reload(*this, *loaded.document)) {
        host.request_repaint(0);
        return;
    }
    stdx::startup_mark("document taken by a frame");
    if (loaded.flag)
        place_in_opening_order(open_focused(std::move(*loaded.document)));
    else
        document_manager.add_loaded(std::move(*loaded.document));
    host.request_repaint(0);
}

void Application::place_in_opening_order(document::DocumentHandle const& handle)
{
    std::optional<std::string> path = handle.read()->path;
    // The index of the first entry with this path, so a path given twice ranks by its first place.
    // A document without a path, or one not named for opening, has no rank.
    auto rank_of = [&](std::optional<std::string> const& of) -> std::optional<size_t> {
        for (size_t i = 0; of && i < m_opening_order.size(); ++i) {
            if (stdx::paths_equal(m_opening_order[i].path, *of))
                return i;
        }
        return std::nullopt;
    };
    auto const rank = rank_of(path);
    if (!rank)
        return;
    // A document of the open library gets its tab only when its focus is taken, after the
    // documents named before it may have theirs: it takes its place among them now.
    if (!document_manager.any_pane_holds(handle)) {
        // The pane chosen is the first that holds a named document, else the first with a focused
        // tab, else the last, which is created when there are none. The tab's place within it is
        // settled by the loop below.
        auto& panes = document_manager.panes;
        auto holds_named = [&](auto const& pane) {
            return std::any_of(pane.tabs.begin(), pane.tabs.end(), [&](auto const& tab) { return rank_of(tab.read()->path).has_value(); });
        };
        auto target = std::find_if(panes.begin(), panes.end(), holds_named);
        if (target == panes.end())
            target = std::find_if(panes.begin(), panes.end(), [&](auto const& pane) { return document_manager.focused_index(pane).has_value(); });
        if (target == panes.end()) {
            if (panes.empty())
                panes.emplace_back();
            target = panes.end() - 1;
        }
        target->tabs.push_back(handle);
    }
    for (auto& pane : document_manager.panes) {
        auto own = std::find(pane.tabs.begin(), pane.tabs.end(), handle);
        if (own == pane.tabs.end())
            continue;
        pane.tabs.erase(own);
        // Before the first tab of a document given after it.
        bool earlier_shown = false;
        // With A, B, C given and tabs A, C, B: B is taken out, A (rank 0) is passed and noted as
        // earlier, C (rank 2) stops the search, and B goes in before C. Tabs without a rank are
        // passed over; with no later document, B goes to the end. The search starts after the
        // erase, which invalidates iterators into the tabs.
        auto later = pane.tabs.begin();
        for (; later != pane.tabs.end(); ++later) {
            auto other = rank_of(later->read()->path);
            earlier_shown |= other && *other < *rank;
            if (other && *other > *rank)
                break;
        }
        pane.tabs.insert(later, handle);
        if (!earlier_shown)
            continue;
        // The first given keeps the focus, and its pane keeps showing it.
        auto const shown = document_manager.focused_index(pane);
        // The index was read after the insertion, so it fits the tabs as they now stand. The new
        // document is shown only if the pane has no focused tab; otherwise it is hidden and the
        // focused one is shown and redrawn.
        commands.drop_focus(handle);
        document_manager.set_shown(handle, !shown);
        if (shown) {
            document_manager.set_shown(pane.tabs[*shown], true);
            pane.tabs[*shown].write()->needs_redraw = true;
        }
    }
    store_panes();
    // Comes last, because it may clear m_opening_order, which the ranks above are read from. The
    // path is present here, since only a document with a path gets a rank.
    opening_answered(*path);
}

void Application::answered(std::string const& path)
{
    // Removes one entry only, so a path awaited twice needs two answers.
    auto awaited = std::find_if(m_awaited.begin(), m_awaited.end(), [&](std::string const& entry) { return stdx::paths_equal(entry, path); });
    if (awaited != m_awaited.end())
        m_awaited.erase(awaited);
}

void Application::opening_answered(std::string const& path)
{
    for (auto& entry : m_opening_order) {
        if (stdx::paths_equal(entry.path, path))
            entry.answered = true;
    }
    // The list is kept until its last entry is answered, as the ranks of documents still loading
    // depend on the earlier entries. Failures count as answers too; otherwise one unreadable file
    // would keep the list for good.
    if (std::all_of(m_opening_order.begin(), m_opening_order.end(), [](OrderedOpen const& entry) { return entry.answered; }))
        m_opening_order.clear();
}

void Application::file_loader_answer(FrameHost& host, document::response::Described& described)
{
    if (loader.reset_pending)
        return;
    description_answered();
    document_manager.library.root.describe(described.path, described.kind);
    // The panel, drawn before the answers are taken, shows it in the next frame: a frame
    // interval on, with the descriptions come by then (thousands a second in a large library).
    host.request_repaint(1.0 / 60);
}

void Application::file_loader_answer(FrameHost&, document::response::Unlocked& unlocked)
{
    if (unlocked.document.is_null())
        return;
    document_manager.set_shown(unlocked.document, true);
    unlocked.document.write()->needs_redraw = true;
}

void Application::forget_page_pictures(std::vector<PageTextures::Evicted> const& evicted)
{
    // A page whose texture went is asked for again when it comes near the view.
    for (auto const& page : evicted) {
        auto owner = document_manager.find_by_path(page.path);
        if (!owner)
            continue;
        auto document = owner->write();
        auto& slots = document->pdf_data.textured_pages;
        // The document found under the path may have fewer pages than the one the texture was made
        // for.
        if (page.page < slots.size()) {
            slots[page.page].has_picture = false;
            slots[page.page].state = document::PageState::Idle;
        }
    }
}

void Application::file_loader_answer(FrameHost& host, document::response::PageRendered& rendered)
{
    auto handle = document_manager.find_by_path(rendered.path);
    if (!handle)
        return;
    // Filled inside the block but used after it: an evicted page may belong to this same document,
    // and forget_page_pictures takes write access of its own, so this one has to end first.
    std::vector<PageTextures::Evicted> evicted;
    {
        auto document = handle->write();
        auto& slots = document->pdf_data.textured_pages;
        if (rendered.page >= slots.size())
            return;
        // Inverted for dark display first, then reduced to the largest side the host's textures
        // allow.
        auto image = fit_within(page_image(rendered.raster, display_mode() == rendering::DarkMode::On ? DarkPages::Yes : DarkPages::No), host.max_texture_side());
        evicted = textures.page_textures.put(host, rendered.path, rendered.page, image);
        slots[rendered.page].has_picture = true;
        slots[rendered.page].state = document::PageState::Idle;
    }
    forget_page_pictures(evicted);
    host.request_repaint(0);
}

void Application::file_loader_answer(FrameHost& host, document::response::OcrText& text)
{
    auto handle = document_manager.find_by_path(text.path);
    if (!handle)
        return;
    auto document = handle->write();
    auto& awaited = document->pdf_data.pending_ocr;
    // Text is accepted only for a page still awaited, and the page is struck off before the text
    // is added, so a second answer for it is dropped.
    auto found = std::find(awaited.begin(), awaited.end(), text.page);
    if (found == awaited.end())
        return;
    awaited.erase(found);
    if (annotator::add_page_text(*document, text.page, std::move(text.text), rendering::monotonic_now()))
        host.request_repaint(0);
}

void Application::file_loader_answer(FrameHost& host, document::response::PdfPageText& text)
{
    auto handle = document_manager.find_by_path(text.path);
    if (handle && document::add_pdf_page_text(*handle->write(), text, rendering::monotonic_now()))
        host.request_repaint(0);
}

void Application::file_loader_answer(FrameHost& host, document::response::LoadNote& note)
{
    // A note shares the errors list with failures, but unlike LoadFailed it is not a light answer
    // and ends the frame's take.
    messages.errors.push_back(stdx::quoted(note.path) + ": " + note.note);
    host.request_repaint(0);
}

void Application::file_loader_answer(FrameHost& host, document::response::LoadFailed& failed)
{
    // A failure is offered to recovery first, which ends the handling with no message added here,
    // then to a pending reload, which has its own wording. What is left is reported as a document
    // that couldn't be read.
    if (recovery_failed(failed)) {
        host.request_repaint(0);
        return;
    }
    if (outside_changes.reload_failed(failed.path)) {
        messages.errors.push_back(std::string(tr("errors.read_again_failed")) + ": " + stdx::quoted(failed.path) + " (" + failed.reason + ")");
        host.request_repaint(0);
        return;
    }
    messages.errors.push_back(file_error("errors.couldnt_parse_document", failed.path) + " (" + failed.reason + ")");
    if (failed.flag)
        answered(failed.path);
    opening_answered(failed.path);
    // The count of asked descriptions goes down only when the library accepts this failure as one
    // of its own.
    if (document_manager.library.root.fail_description(failed.path))
        description_answered();
    host.request_repaint(0);
}

void Application::request_pdf_pages()
{
    auto documents = document_manager.documents();
    std::vector<document::ViewedDocument> viewed;
    viewed.reserve(documents.size());
    for (auto const& handle : documents)
        viewed.push_back({ handle, { document_manager.is_shown(handle), document_manager.is_focused(handle) } });
    document::request_pages(viewed, loader.requests);
    // A document closed since its password was submitted is passed over.
    for (auto const& asked : commands.take<command::UnlockDocument>()) {
        // The handle is looked for among the documents open now, before anything is read from it.
        if (std::find(documents.begin(), documents.end(), asked.document) == documents.end())
            continue;
        // The lambda ends the read access before the request is sent. A document that is no longer
        // locked, say after an earlier password worked, sends nothing.
        bool const locked_pdf = [&] {
            auto document = asked.document.read();
            return document->is_pdf && document->locked;
        }();
        if (locked_pdf)
            (void)send_loader_request(loader.requests, document::request::Unlock { asked.document });
    }
}

}
