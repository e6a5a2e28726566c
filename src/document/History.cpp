#include "document/History.h"

#include "cursor/ops/Text.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace quarvel::document {

std::optional<cursor::EditTarget> apply_request(docx::Docx& model, cursor::EditRequest const& request, cursor::Identity const& identity, cursor::DecisionTape& tape)
{
    cursor::EditTarget const& target = request.target;
    if (target.is_range())
        return cursor::EditOp::apply_to_range(request.clone(), model, target.first, target.second, identity, tape);
    auto caret = cursor::EditOp::apply_at_caret(request.op.clone(), model, target.first, identity, tape);
    if (!caret)
        return std::nullopt;
    return cursor::EditTarget::caret(std::move(*caret));
}

HistoryEntry HistoryEntry::clone() const
{
    std::vector<cursor::DecisionTape::Decision> copied;
    copied.reserve(decisions.size());
    for (auto const& decision : decisions) {
        if (auto const* patch = std::get_if<cursor::DecisionTape::TogglePatch>(&decision))
            copied.emplace_back(cursor::DecisionTape::TogglePatch { patch->patch.clone() });
        else
            copied.emplace_back(std::get<cursor::DecisionTape::CommentDate>(decision));
    }
    return HistoryEntry { selection, request.clone(), identity, std::move(copied), typed_at, joins_previous };
}

struct BaseModel::Package {
    std::shared_ptr<std::string const> bytes;
    std::mutex lock;
    std::shared_ptr<docx::Docx const> read;

    std::shared_ptr<docx::Docx const> held()
    {
        std::lock_guard guard(lock);
        return read;
    }
};

namespace {

docx::Docx read_package(std::shared_ptr<std::string const> const& bytes)
{
    auto read = docx::Docx::open(bytes);
    // These bytes opened before: opening them again fails only when memory runs out, which
    // guarded work reports as it does any other.
    if (read.is_error())
        throw std::bad_alloc();
    return read.release_value();
}

}

BaseModel BaseModel::from_package(std::shared_ptr<std::string const> bytes)
{
    BaseModel base;
    base.m_package = std::make_shared<Package>();
    base.m_package->bytes = std::move(bytes);
    return base;
}

std::shared_ptr<std::string const> BaseModel::package() const
{
    return m_package ? m_package->bytes : nullptr;
}

bool BaseModel::holds_read_model() const
{
    return m_package && m_package->held();
}

std::shared_ptr<docx::Docx const> BaseModel::shared() const
{
    if (m_kept)
        return m_kept;
    if (!m_package)
        return std::make_shared<docx::Docx const>();
    if (auto read = m_package->held())
        return read;
    return std::make_shared<docx::Docx const>(read_package(m_package->bytes));
}

std::shared_ptr<docx::Docx const> BaseModel::held() const
{
    if (m_kept || !m_package)
        return shared();
    if (auto read = m_package->held())
        return read;
    // Read outside the lock, so that a redline reading the bytes meanwhile does not wait.
    auto read = std::make_shared<docx::Docx const>(read_package(m_package->bytes));
    std::lock_guard guard(m_package->lock);
    if (!m_package->read)
        m_package->read = std::move(read);
    return m_package->read;
}

docx::Docx BaseModel::copy() const
{
    if (m_kept)
        return m_kept->clone();
    if (!m_package)
        return docx::Docx();
    if (auto read = m_package->held())
        return read->clone();
    return read_package(m_package->bytes);
}

namespace {

void replay_onto(docx::Docx& model, std::span<HistoryEntry const> entries)
{
    // The entries up to here are of a paste in pieces whose first made room for all its blocks,
    // as it did when it was applied.
    size_t paste_end = 0;
    for (size_t at = 0; at < entries.size(); ++at) {
        HistoryEntry const& entry = entries[at];
        if (at >= paste_end && pasted_bytes(entry)) {
            uint64_t blocks = pasted_blocks(entry.request.op);
            for (paste_end = at + 1; paste_end < entries.size() && entries[paste_end].joins_previous && pasted_bytes(entries[paste_end]); ++paste_end)
                blocks += pasted_blocks(entries[paste_end].request.op);
            if (paste_end - at > 1 && blocks > 0)
                cursor::make_room_for_blocks(model, entry.request.target.start(), blocks);
        }
        auto tape = cursor::DecisionTape::replaying(entry.decisions);
        (void)apply_request(model, entry.request, entry.identity, tape);
    }
}

}

std::optional<size_t> pasted_bytes(HistoryEntry const& entry)
{
    auto const& op = entry.request.op;
    if (auto const* text = op.get<cursor::edit::InsertText>())
        return text->text.size();
    if (auto const* html = op.get<cursor::edit::PasteHtml>())
        return html->html ? html->html->size() : html->text.size();
    return std::nullopt;
}

docx::Docx replay(docx::Docx const& base, std::span<HistoryEntry const> entries)
{
    docx::Docx model = base.clone();
    replay_onto(model, entries);
    return model;
}

docx::Docx replay(BaseModel const& base, std::span<HistoryEntry const> entries)
{
    docx::Docx model = base.copy();
    replay_onto(model, entries);
    return model;
}

History::History(docx::Docx base)
    : History(BaseModel(std::make_shared<docx::Docx const>(std::move(base))))
{
}

History::History(BaseModel base)
    : m_base(std::move(base))
    , m_changed_at(rendering::monotonic_now())
{
}

void History::record(HistoryEntry entry)
{
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_position), m_entries.end());
    // The saved state was among the undone entries: it cannot be reached again.
    if (m_saved_position && *m_saved_position > m_position)
        m_saved_position.reset();
    m_entries.push_back(std::move(entry));
    m_position = m_entries.size();
    ++m_change_count;
    touch();
}

void History::drop_undone()
{
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_position), m_entries.end());
    if (m_saved_position && *m_saved_position > m_position)
        m_saved_position.reset();
}

bool History::continues_typing(cursor::EditTarget const& at, rendering::MonotonicTime now) const
{
    if (m_position == 0 || m_position != m_entries.size() || m_saved_position == m_position || at.is_range())
        return false;
    auto const& typed_at = m_entries.back().typed_at;
    if (!typed_at || now < *typed_at || now - *typed_at > typing_pause)
        return false;
    return m_latest_selection && !m_latest_selection->is_range() && m_latest_selection->first == at.first;
}

size_t History::step_start() const
{
    if (m_position == 0)
        return 0;
    size_t start = m_position - 1;
    while (start > 0 && m_entries[start].joins_previous)
        --start;
    return start;
}

bool History::step_back()
{
    if (m_position == 0)
        return false;
    m_position = step_start();
    ++m_change_count;
    touch();
    return true;
}

bool History::step_forward()
{
    touch();
    if (m_position >= m_entries.size())
        return false;
    m_position = step_end();
    ++m_change_count;
    return true;
}

size_t History::step_end() const
{
    if (m_position >= m_entries.size())
        return m_position;
    size_t end = m_position + 1;
    while (end < m_entries.size() && m_entries[end].joins_previous)
        ++end;
    return end;
}

bool History::forward_one()
{
    touch();
    if (m_position >= m_entries.size())
        return false;
    ++m_position;
    ++m_change_count;
    return true;
}

docx::Docx History::replayed(size_t count) const
{
    // A position past the entries replays them all rather than stopping the program.
    count = std::min(count, m_entries.size());
    return replay(*m_base.held(), std::span(m_entries).first(count));
}

std::optional<HistoryState> History::state_at() const
{
    if (m_position < m_entries.size())
        return HistoryState { replayed(m_position), m_entries[m_position].selection };
    if (!m_latest_selection)
        return std::nullopt;
    return HistoryState { replayed(m_position), *m_latest_selection };
}

}
