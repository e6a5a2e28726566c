#include "document/OpenDocument.h"

#include "document/RestoredEdit.h"
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/RPrDefault.h"
#include "html/Clipboard.h"
#include "html/HtmlWriter.h"
#include "rendering/EditApplier.h"
#include "stdx/Paths.h"
#include "stdx/Wipe.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

namespace quarvel::document {

std::string display_file_name(std::string_view path)
{
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    size_t slash = trimmed.rfind('/');
    std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    if (last.empty() || last == "." || last == ".." || last == "/")
        return std::string(path);
    return std::string(last);
}

void LockedContent::forget_password()
{
    if (password)
        stdx::wipe(*password);
    password.reset();
    unlocking = false;
}

OpenDocument OpenDocument::blank()
{
    OpenDocument record;
    record.created_at = rendering::monotonic_now();
    record.docx = docx::new_blank_package();
    docx::set_default_fonts(record.docx, docx::parse_fixed<docx::RFonts>("<w:rFonts w:ascii=\"Times New Roman\"/>"));
    docx::RPr* defaults = record.docx.styles.ensure_doc_defaults().r_pr_default()->r_pr();
    defaults->set(docx::parse_fixed<docx::Sz>("<w:sz w:val=\"22\"/>"));
    record.selection = cursor::Selection { record.cursor, record.cursor, false, false, false };
    record.pdf_data = PdfData::empty();
    record.canvas.set_pages({}, rendering::monotonic_now());
    return record;
}

OpenDocument OpenDocument::from_docx(std::string path, docx::Docx model)
{
    OpenDocument record = blank();
    record.docx = std::move(model);
    record.file_name = display_file_name(path);
    record.path = std::move(path);
    return record;
}

OpenDocument OpenDocument::from_pdf(OpenedPdf pdf)
{
    OpenDocument record = blank();
    record.file_name = display_file_name(pdf.path);
    record.path = pdf.path;
    record.is_pdf = true;
    record.read_only = true;
    if (pdf.data)
        record.pdf_data = std::move(*pdf.data);
    if (!pdf.pages.empty()) {
        record.canvas.set_pages(std::move(pdf.pages), rendering::monotonic_now());
        record.canvas.rebuild_items();
    }
    if (pdf.needs_password) {
        LockedContent locked;
        locked.content = pdf.content ? std::move(pdf.content) : std::make_shared<std::string const>();
        record.locked = std::move(locked);
    }
    return record;
}

OpenDocument OpenDocument::locked_package(std::string path, std::shared_ptr<std::string const> content)
{
    OpenDocument record = blank();
    record.file_name = display_file_name(path);
    record.path = std::move(path);
    record.locked = LockedContent { std::move(content), std::nullopt, false };
    record.read_only = true;
    return record;
}

rendering::DocumentLayout& OpenDocument::prepared_layout()
{
    if (!embedded_fonts)
        embedded_fonts = rendering::EmbeddedFonts::read(docx);
    if (!layout)
        layout.emplace();
    layout->embedded_fonts = embedded_fonts;
    // The window puts the pages of a long document to sleep, never a locked one's.
    layout->sleeping_from_blocks = locked ? 0 : rendering::DocumentLayout::sleeping_body_blocks;
    return *layout;
}

std::optional<std::string> embedded_fonts_note(rendering::EmbeddedFontFiles const& fonts)
{
    if (fonts.faces_over_budget == 0)
        return std::nullopt;
    constexpr std::string_view key = "notices.embedded_fonts.over_limit";
    auto locale = translations::current_locale();
    return std::string(translations::translate_with_walk(*locale, key).value_or(key));
}

bool OpenDocument::laid_out() const
{
    return layout && layout->package.stage() == rendering::LayoutStage::Paginated && !layout->edit_summary;
}

void OpenDocument::reset_layout()
{
    if (is_pdf)
        return;
    layout_failure.reset();
    if (layout) {
        layout->package.clear_stages();
        layout->edit_summary.reset();
        layout->page_fields.reset();
    }
    needs_redraw = true;
}

void OpenDocument::select(cursor::EditTarget const& target)
{
    if (target.is_range()) {
        selection.primary = target.first;
        selection.secondary = target.second;
        selection.active = target.first != target.second;
        cursor = target.second;
    } else {
        selection.primary = target.first;
        selection.secondary = target.first;
        selection.active = false;
        cursor = target.first;
    }
    selection.dragging = false;
    selection.expanding = false;
}

void OpenDocument::restore(HistoryState state)
{
    spare_base.reset();
    docx = std::move(state.model);
    // No edit leads from the terms found to this model: they are found again in the whole.
    term_edits.reset();
    select(state.target);
    reset_layout();
    // Nothing may paint or hit-test the lines of the replaced model.
    canvas.forget();
}

void OpenDocument::restore_edited(HistoryState state)
{
    std::optional<rendering::EditSummary> summary;
    if (layout && !is_pdf && layout->package.stage() != rendering::LayoutStage::Empty)
        summary = edit_between(docx, state.model);
    if (!summary) {
        restore(std::move(state));
        return;
    }
    spare_base.reset();
    docx = std::move(state.model);
    term_edits.reset();
    select(state.target);
    if (rendering::EditApplier::take(*layout, docx, std::move(*summary)) == rendering::EditTaken::Reset) {
        reset_layout();
        canvas.forget();
    }
    needs_redraw = true;
}

namespace {

html::RunFormat glyph_format(cursor::LayoutGlyph const& glyph)
{
    html::RunFormat format;
    // Opaque black is the default text colour.
    if (glyph.color != 0xFF000000u) {
        format.color = stdx::Color {
            static_cast<uint8_t>(glyph.color & 0xFF),
            static_cast<uint8_t>((glyph.color >> 8) & 0xFF),
            static_cast<uint8_t>((glyph.color >> 16) & 0xFF),
            static_cast<uint8_t>(glyph.color >> 24),
        };
    }
    format.bold = glyph.style & cursor::LayoutGlyph::style_bold;
    format.italic = glyph.style & cursor::LayoutGlyph::style_italic;
    format.underline = glyph.underline;
    format.double_underline = glyph.double_underline;
    format.strike = glyph.strikethrough || glyph.double_strikethrough;
    return format;
}

}

std::optional<OpenDocument::Copied> OpenDocument::copied_selection() const
{
    if (!selection.active || !canvas.is_built())
        return std::nullopt;
    Copied copied;
    copied.text = canvas.selected_text(selection);

    html::HtmlWriter writer(copied.text.size());
    // A line feed that ends the selection opens no further paragraph.
    bool pending_line_feed = false;
    auto range = canvas.range(selection.primary, selection.secondary);
    while (auto glyph = range.next()) {
        if (!glyph->has_code_point() || glyph->continues_character)
            continue;
        if (pending_line_feed) {
            writer.push_char(U'\n', {});
            pending_line_feed = false;
        }
        if (glyph->code_point == U'\n') {
            pending_line_feed = true;
            continue;
        }
        writer.push_char(static_cast<char32_t>(glyph->code_point), glyph_format(*glyph));
    }
    copied.html = std::move(writer).finish();
    return copied;
}

DocumentHandle DocumentHandle::make(OpenDocument document)
{
    DocumentHandle handle;
    handle.m_shared = std::make_shared<Shared>(std::move(document));
    return handle;
}

WeakDocumentHandle DocumentHandle::weak() const
{
    WeakDocumentHandle weak;
    weak.m_shared = m_shared;
    return weak;
}

DocumentHandle WeakDocumentHandle::lock() const
{
    DocumentHandle handle;
    handle.m_shared = m_shared.lock();
    return handle;
}

bool WeakDocumentHandle::refers_to(DocumentHandle const& handle) const
{
    return handle.m_shared && !m_shared.owner_before(handle.m_shared) && !handle.m_shared.owner_before(m_shared);
}

DocumentHandle::ReadGuard DocumentHandle::read() const
{
    return ReadGuard(m_shared->document, std::shared_lock(m_shared->lock));
}

std::optional<DocumentHandle::ReadGuard> DocumentHandle::try_read() const
{
    std::shared_lock lock(m_shared->lock, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return ReadGuard(m_shared->document, std::move(lock));
}

DocumentHandle::WriteGuard DocumentHandle::write() const
{
    return WriteGuard(m_shared->document, std::unique_lock(m_shared->lock));
}

std::optional<DocumentHandle> find_by_path(std::span<DocumentHandle const> documents, std::optional<std::string_view> path)
{
    if (!path)
        return std::nullopt;
    for (auto const& handle : documents) {
        auto const& own = handle.read()->path;
        if (own && stdx::paths_equal(*own, *path))
            return handle;
    }
    return std::nullopt;
}

stdx::ErrorOr<CopyOutcome> copy_selection(DocumentHandle const& handle, platform::Pasteboard& pasteboard)
{
    std::optional<OpenDocument::Copied> copied;
    {
        auto document = handle.read();
        if (!document->selection.active)
            return CopyOutcome::NothingSelected;
        copied = document->copied_selection();
    }
    if (!copied)
        return CopyOutcome::NotLaidOut;
    TRY(html::clipboard_write(pasteboard, copied->html, copied->text));
    return CopyOutcome::Copied;
}

}
