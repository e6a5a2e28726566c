#include "docx/parts/Archive.h"

#include "stdx/Concat.h"
#include "stdx/Quoted.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarvel::docx {

namespace {

constexpr std::size_t read_chunk_size = 64 * 1024;
constexpr std::size_t max_handles = 8;
// What the libzip handles of one archive may hold together. Each holds the whole central
// directory, so an archive of a million entries gets one, shared by its readers in turn.
constexpr std::uint64_t handles_budget = 64ull << 20;
// What a libzip handle holds for each entry besides its name (its directory record, the name's
// string and hash slot, with the allocator's overhead).
constexpr std::uint64_t handle_bytes_per_entry = 320;

Archive::Method method_from_code(std::uint16_t code)
{
    switch (code) {
    case ZIP_CM_STORE:
        return Archive::Method::Stored;
    case ZIP_CM_DEFLATE:
        return Archive::Method::Deflate;
    default:
        return Archive::Method::Other;
    }
}

struct OpenResult {
    zip_t* handle { nullptr };
    std::string error;
};

OpenResult open_handle(std::string const& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    OpenResult result;
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
        result.handle = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!result.handle)
            zip_source_free(source);
    }
    if (!result.handle)
        result.error = zip_error_strerror(&error);
    zip_error_fini(&error);
    return result;
}

}

struct Archive::State {
    std::shared_ptr<std::string const> bytes;
    Limits limits;
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> index_by_name;
    std::vector<std::string> duplicated_names;

    // Most bytes ever inflated from each entry, and their sum.
    std::unique_ptr<std::atomic<std::uint64_t>[]> charged;
    mutable std::atomic<std::uint64_t> charged_total { 0 };

    mutable std::mutex pool_mutex;
    mutable std::condition_variable handle_returned;
    mutable std::vector<zip_t*> idle_handles;
    // Handles open, idle or lent, and how many may be.
    mutable std::size_t open_handles { 0 };
    std::size_t max_open_handles { 1 };

    ~State()
    {
        for (auto* handle : idle_handles)
            zip_discard(handle);
    }

    // Records that `produced` bytes of entry `index` have been inflated; false once the package budget is spent.
    bool charge(std::size_t index, std::uint64_t produced) const
    {
        auto& slot = charged[index];
        auto previous = slot.load(std::memory_order_relaxed);
        while (produced > previous) {
            if (slot.compare_exchange_weak(previous, produced, std::memory_order_relaxed)) {
                auto added = produced - previous;
                auto total = charged_total.fetch_add(added, std::memory_order_relaxed) + added;
                return total <= limits.max_total_size;
            }
        }
        // Bytes already charged for this entry cost nothing more.
        return true;
    }
};

bool Archive::Limits::exceeds_ratio(std::uint64_t size, std::uint64_t compressed) const
{
    if (max_ratio == 0 || size <= ratio_threshold)
        return false;
    // size > max_ratio * compressed, without overflow.
    auto quotient = size / max_ratio;
    return quotient > compressed || (quotient == compressed && size % max_ratio != 0);
}

Archive::Handle::Handle(std::shared_ptr<State const> state, ::zip* handle)
    : m_state(std::move(state))
    , m_handle(handle)
{
}

Archive::Handle::Handle(Handle&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_handle(std::exchange(other.m_handle, nullptr))
{
}

Archive::Handle& Archive::Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        give_back();
        m_state = std::move(other.m_state);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Archive::Handle::~Handle()
{
    give_back();
}

namespace {

// The archives whose handles this thread holds, once per handle: a thread reading a second entry
// while it reads one is never made to wait for itself.
thread_local std::vector<void const*> held_by_this_thread;

bool holds_a_handle(void const* state)
{
    return std::find(held_by_this_thread.begin(), held_by_this_thread.end(), state) != held_by_this_thread.end();
}

void note_returned(void const* state)
{
    auto it = std::find(held_by_this_thread.begin(), held_by_this_thread.end(), state);
    if (it != held_by_this_thread.end())
        held_by_this_thread.erase(it);
}

}

void Archive::Handle::give_back()
{
    if (!m_handle)
        return;
    auto* handle = std::exchange(m_handle, nullptr);
    zip_error_clear(handle);
    note_returned(m_state.get());
    {
        std::lock_guard lock(m_state->pool_mutex);
        if (m_state->idle_handles.size() < m_state->max_open_handles) {
            m_state->idle_handles.push_back(handle);
            handle = nullptr;
        } else {
            --m_state->open_handles;
        }
    }
    m_state->handle_returned.notify_one();
    if (handle)
        zip_discard(handle);
    m_state.reset();
}

Archive::Archive(std::shared_ptr<State const> state)
    : m_state(std::move(state))
{
}

bool Archive::is_ole_compound_file(std::string_view bytes)
{
    static constexpr unsigned char signature[] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    return bytes.size() >= sizeof(signature) && std::memcmp(bytes.data(), signature, sizeof(signature)) == 0;
}

bool Archive::is_safe_name(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    // A drive letter ("C:") makes a name absolute too.
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::size_t Archive::handle_cost(std::span<Entry const> entries)
{
    std::uint64_t cost = 0;
    for (auto const& entry : entries)
        cost += handle_bytes_per_entry + entry.name.size();
    return static_cast<std::size_t>(cost);
}

std::size_t Archive::handles_allowed(std::span<Entry const> entries)
{
    auto const cost = std::max<std::uint64_t>(handle_cost(entries), 1);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(handles_budget / cost, 1, max_handles));
}

std::size_t Archive::open_handles() const
{
    std::lock_guard lock(m_state->pool_mutex);
    return m_state->open_handles;
}

stdx::ErrorOr<Archive> Archive::open(std::shared_ptr<std::string const> bytes)
{
    return open(std::move(bytes), Limits {});
}

stdx::ErrorOr<Archive> Archive::open(std::shared_ptr<std::string const> bytes, Limits limits)
{
    if (!bytes)
        return stdx::Report("not a valid ZIP archive: no bytes were given");
    // libzip takes no bytes at all for an archive without entries.
    if (bytes->empty())
        return stdx::Report("not a valid ZIP archive", stdx::Report("the file is empty"));
    if (is_ole_compound_file(*bytes))
        return stdx::Report("the document is encrypted (password-protected) or is not a Word 2007+ package: it is an OLE compound file");

    auto opened = open_handle(*bytes);
    if (!opened.handle)
        return stdx::Report("not a valid ZIP archive", stdx::Report(std::move(opened.error)));

    auto state = std::make_shared<State>();
    state->bytes = std::move(bytes);
    state->limits = limits;
    // The first handle joins the pool once the index is built.
    state->idle_handles.push_back(opened.handle);
    state->open_handles = 1;
    zip_t* handle = opened.handle;

    auto count = zip_get_num_entries(handle, 0);
    if (count < 0)
        return stdx::Report("not a valid ZIP archive", stdx::Report(zip_strerror(handle)));
    state->entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(handle, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !stat.name)
            return stdx::Report("not a valid ZIP archive", stdx::Report("entry " + std::to_string(i) + ": " + zip_strerror(handle)));
        Entry entry;
        entry.name = stat.name;
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        entry.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
        entry.method_code = (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : 0;
        entry.method = method_from_code(entry.method_code);
        entry.encryption = ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) ? Encryption::Encrypted : Encryption::None;
        entry.libzip_index = static_cast<std::uint64_t>(i);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(handle, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
            entry.symbolic_link = ((attributes >> 16) & S_IFMT) == S_IFLNK;
        state->entries.push_back(std::move(entry));
    }
    state->index_by_name.reserve(state->entries.size());
    // Each duplicated name is noted once, however many more times it comes.
    std::unordered_set<std::string_view> noted;
    for (std::size_t i = 0; i < state->entries.size(); ++i) {
        auto [first, fresh] = state->index_by_name.emplace(state->entries[i].name, i);
        if (!fresh && noted.insert(first->first).second)
            state->duplicated_names.emplace_back(first->first);
    }
    state->charged = std::make_unique<std::atomic<std::uint64_t>[]>(state->entries.size());
    state->max_open_handles = handles_allowed(state->entries);

    return Archive(std::move(state));
}

std::span<Archive::Entry const> Archive::entries() const
{
    return m_state->entries;
}

std::vector<std::string_view> Archive::names() const
{
    std::vector<std::string_view> names;
    names.reserve(m_state->entries.size());
    for (auto const& entry : m_state->entries)
        names.push_back(entry.name);
    return names;
}

bool Archive::contains(std::string_view name) const
{
    return m_state->index_by_name.contains(name);
}

Archive::Entry const* Archive::find(std::string_view name) const
{
    auto it = m_state->index_by_name.find(name);
    if (it == m_state->index_by_name.end())
        return nullptr;
    return &m_state->entries[it->second];
}

std::span<std::string const> Archive::duplicated_names() const
{
    return m_state->duplicated_names;
}

std::shared_ptr<std::string const> const& Archive::bytes() const
{
    return m_state->bytes;
}

Archive::Limits const& Archive::limits() const
{
    return m_state->limits;
}

stdx::ErrorOr<Archive::Handle> Archive::borrow_handle() const
{
    auto* state = m_state.get();
    {
        std::unique_lock lock(state->pool_mutex);
        // Past the allowance a reader waits for a handle to come back, unless it holds one
        // itself already.
        bool const nested = holds_a_handle(state);
        state->handle_returned.wait(lock, [&] {
            return !state->idle_handles.empty() || state->open_handles < state->max_open_handles || nested;
        });
        if (!state->idle_handles.empty()) {
            auto* handle = state->idle_handles.back();
            state->idle_handles.pop_back();
            held_by_this_thread.push_back(state);
            return Handle(m_state, handle);
        }
        ++state->open_handles;
    }
    auto opened = open_handle(*state->bytes);
    if (!opened.handle) {
        {
            std::lock_guard lock(state->pool_mutex);
            --state->open_handles;
        }
        state->handle_returned.notify_one();
        return stdx::Report("could not reopen the ZIP archive", stdx::Report(std::move(opened.error)));
    }
    held_by_this_thread.push_back(state);
    return Handle(m_state, opened.handle);
}

stdx::ErrorOr<void> Archive::check_inflatable(Entry const& entry) const
{
    if (!is_safe_name(entry.name))
        return stdx::Report(stdx::concat({ "refused entry name ", stdx::quoted(entry.name), ": it is empty or absolute, or holds \"..\", a backslash or a NUL" }));
    if (entry.encryption == Encryption::Encrypted)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " is encrypted");
    if (entry.method == Method::Other)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " uses compression method " + std::to_string(entry.method_code) + "; only stored and deflate are supported");
    auto const& limits = m_state->limits;
    if (entry.size > limits.max_entry_size)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " is too large: it claims " + std::to_string(entry.size) + " bytes, over the limit of " + std::to_string(limits.max_entry_size));
    auto compressed = std::min<std::uint64_t>(entry.compressed_size, m_state->bytes->size());
    if (limits.exceeds_ratio(entry.size, compressed))
        return stdx::Report("entry " + stdx::quoted(entry.name) + " claims to inflate more than " + std::to_string(limits.max_ratio) + " times its compressed size");
    return {};
}

stdx::ErrorOr<Archive::Entry const*> Archive::readable_entry(std::string_view name) const
{
    if (!is_safe_name(name))
        return stdx::Report(stdx::concat({ "refused entry name ", stdx::quoted(name), ": it is empty or absolute, or holds \"..\", a backslash or a NUL" }));
    auto const* entry = find(name);
    if (!entry)
        return stdx::Report("no entry named " + stdx::quoted(name));
    TRY(check_inflatable(*entry));
    return entry;
}

stdx::ErrorOr<void> Archive::inflate(Entry const& entry, std::function<stdx::ErrorOr<void>(std::string_view)> const& sink) const
{
    auto const& limits = m_state->limits;
    auto const index = static_cast<std::size_t>(&entry - m_state->entries.data());
    auto const compressed = std::min<std::uint64_t>(entry.compressed_size, m_state->bytes->size());

    auto handle = TRY(borrow_handle());
    zip_file_t* file = zip_fopen_index(handle.get(), entry.libzip_index, 0);
    if (!file)
        return stdx::Report("could not open entry " + stdx::quoted(entry.name), stdx::Report(zip_strerror(handle.get())));

    std::vector<char> buffer(read_chunk_size);
    std::uint64_t produced = 0;
    stdx::ErrorOr<void> result;
    while (true) {
        auto count = zip_fread(file, buffer.data(), buffer.size());
        if (count < 0) {
            result = stdx::Report("could not read entry " + stdx::quoted(entry.name), stdx::Report(zip_file_strerror(file)));
            break;
        }
        if (count == 0)
            break;
        produced += static_cast<std::uint64_t>(count);
        if (produced > limits.max_entry_size) {
            result = stdx::Report("entry " + stdx::quoted(entry.name) + " inflates to more than " + std::to_string(limits.max_entry_size) + " bytes");
            break;
        }
        if (limits.exceeds_ratio(produced, compressed)) {
            result = stdx::Report("entry " + stdx::quoted(entry.name) + " inflates to more than " + std::to_string(limits.max_ratio) + " times its compressed size");
            break;
        }
        if (!m_state->charge(index, produced)) {
            result = stdx::Report("the package inflates to more than " + std::to_string(limits.max_total_size) + " bytes in all");
            break;
        }
        if (auto sunk = sink(std::string_view(buffer.data(), static_cast<std::size_t>(count))); sunk.is_error()) {
            result = sunk.release_error();
            break;
        }
    }
    zip_fclose(file);
    return result;
}

stdx::ErrorOr<void> Archive::read_into(std::string_view name, std::function<stdx::ErrorOr<void>(std::string_view)> const& sink) const
{
    auto const* entry = TRY(readable_entry(name));
    return inflate(*entry, sink);
}

stdx::ErrorOr<std::string> Archive::read(std::string_view name) const
{
    auto const* entry = TRY(readable_entry(name));
    std::string out;
    out.reserve(static_cast<std::size_t>(entry->size));
    TRY(inflate(*entry, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        out.append(chunk);
        return {};
    }));
    return out;
}

}
