/*
 * Opens a ZIP archive held in memory and inflates its entries under size and ratio limits. `open`
 * builds one shared state: the entry table, a name index sorted for binary search, the repeated
 * names and the budget counters; after that only the counters change. A read finds the entry by
 * name, checks what the directory claims, then streams the data through `inflate`, which measures
 * what really comes out. Claims are checked first so that a hopeless entry is turned away before
 * any of it is inflated, and the output is checked again because claims can be false.
 */
#include "docx/parts/Archive.h"

#include "docx/parts/CentralDirectory.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace quarvel::docx {

namespace {

constexpr std::size_t read_chunk_size = 64 * 1024;

}

struct Archive::State {
    std::shared_ptr<std::string const> bytes;
    Limits limits;
    std::vector<Entry> entries;
    // Names converted to UTF-8, which entries view.
    std::deque<std::string> converted_names;
    // Entry indices sorted by name, then by index: the first of equal names is the first entry.
    std::vector<std::uint32_t> by_name;
    std::vector<std::string> duplicated_names;

    // Most bytes ever inflated from each entry, and their sum; none without a package budget.
    std::unique_ptr<std::atomic<std::uint64_t>[]> charged;
    // Mutable because reads go through a const state; the array above needs no such mark, as a
    // const unique_ptr still gives writable elements.
    mutable std::atomic<std::uint64_t> charged_total { 0 };

    // Records that `produced` bytes of entry `index` have been inflated; false once the package budget is spent.
    bool charge(std::size_t index, std::uint64_t produced) const
    {
        // Without a package budget nothing is counted.
        if (!charged)
            return true;
        // The slot holds the furthest any read of this entry has got. With 64 KiB charged, a read
        // reaching 128 KiB adds 64 KiB; a later read from the start adds nothing until it passes
        // 128 KiB.
        auto& slot = charged[index];
        auto previous = slot.load(std::memory_order_relaxed);
        while (produced > previous) {
            // On failure `previous` is reloaded with the slot's current value, so the loop either
            // retries with the difference from that or ends because another thread got further. No
            // byte is added to the total twice. Relaxed order is enough, since the counters guard
            // no other data.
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
    // With a ratio of 1000 and 2000 compressed bytes, a size of 2000000 gives quotient 2000 and no
    // remainder, which passes; 2000001 leaves remainder 1 and exceeds.
    return quotient > compressed || (quotient == compressed && size % max_ratio != 0);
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
    // Looks at each segment between slashes, so "a/../b" is refused while "a..b" passes. The last
    // segment ends at the name's length, which puts `start` one past it and stops the loop.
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

stdx::ErrorOr<Archive> Archive::open(std::shared_ptr<std::string const> bytes)
{
    return open(std::move(bytes), Limits {});
}

stdx::ErrorOr<Archive> Archive::open(std::shared_ptr<std::string const> bytes, Limits limits)
{
    if (!bytes)
        return stdx::Report("not a valid ZIP archive: no bytes were given");
    if (bytes->empty())
        return stdx::Report("not a valid ZIP archive", stdx::Report("the file is empty"));
    if (is_ole_compound_file(*bytes))
        return stdx::Report("the document is encrypted (password-protected) or is not a Word 2007+ package: it is an OLE compound file");

    auto state = std::make_shared<State>();
    // The converted names go into the state itself, because the entries hold views into them and
    // must not outlive them.
    auto entries = read_central_directory(*bytes, state->converted_names);
    if (entries.is_error())
        return stdx::Report("not a valid ZIP archive", entries.release_error());
    state->bytes = std::move(bytes);
    state->limits = limits;
    state->entries = entries.release_value();
    state->entries.shrink_to_fit();
    auto const& all = state->entries;
    state->by_name.resize(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        state->by_name[i] = static_cast<std::uint32_t>(i);
    // Ties go to the lower index, which makes `find` return the first of equal names and puts
    // repeats side by side in directory order.
    std::sort(state->by_name.begin(), state->by_name.end(), [&](std::uint32_t a, std::uint32_t b) {
        auto order = all[a].name.compare(all[b].name);
        return order < 0 || (order == 0 && a < b);
    });
    // Each duplicated name is noted once, in the order its second entry comes.
    std::vector<std::uint32_t> seconds;
    for (std::size_t i = 1; i < state->by_name.size(); ++i) {
        auto const previous = state->by_name[i - 1];
        auto const current = state->by_name[i];
        bool const same = all[previous].name == all[current].name;
        // Only the second of a run counts: names a, b, a, b, a sort to indices 0, 2, 4, 1, 3, and
        // this picks 2 for a and 3 for b, skipping 4.
        bool const first_repeat = same && (i < 2 || all[state->by_name[i - 2]].name != all[current].name);
        if (first_repeat)
            seconds.push_back(current);
    }
    // Found in name order, they are put back in directory order: b, b, a, a gives 3 then 1 here,
    // so b is listed before a once sorted.
    std::sort(seconds.begin(), seconds.end());
    for (auto index : seconds)
        state->duplicated_names.emplace_back(all[index].name);
    // A limit of UINT64_MAX means no package budget, and the counters are then left out
    // altogether. `make_unique` starts them at zero.
    if (limits.max_total_size != UINT64_MAX)
        state->charged = std::make_unique<std::atomic<std::uint64_t>[]>(state->entries.size());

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
    return find(name) != nullptr;
}

Archive::Entry const* Archive::find(std::string_view name) const
{
    auto const& all = m_state->entries;
    // Lands on the first index whose name is not below the wanted one, or at the end; the check
    // after it tells a match from a neighbour. The comparison must order names as the sort in
    // `open` does.
    auto it = std::lower_bound(m_state->by_name.begin(), m_state->by_name.end(), name, [&](std::uint32_t index, std::string_view wanted) { return all[index].name < wanted; });
    if (it == m_state->by_name.end() || all[*it].name != name)
        return nullptr;
    return &all[*it];
}

std::size_t Archive::index_of(Entry const& entry) const
{
    // Works by address, so `entry` must be a reference into this archive's table, as `find` and
    // `entries` give; a copied Entry has no place here.
    return static_cast<std::size_t>(&entry - m_state->entries.data());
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

stdx::ErrorOr<void> Archive::check_inflatable(Entry const& entry) const
{
    if (!is_safe_name(entry.name))
        return stdx::Report(stdx::concat({ "refused entry name ", stdx::quoted(entry.name), ": it is empty or absolute, or holds \"..\", a backslash or a NUL" }));
    if (entry.encryption == Encryption::Encrypted)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " is encrypted");
    if (entry.method == Method::Other)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " uses compression method " + std::to_string(entry.method_code) + "; only stored and deflate are supported");
    // Its bytes are its data as stored: a size other than theirs is known before any is read.
    if (entry.method == Method::Stored && entry.compressed_size != entry.size)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " is stored in " + std::to_string(entry.compressed_size) + " bytes but claims " + std::to_string(entry.size));
    auto const& limits = m_state->limits;
    if (entry.size > limits.max_entry_size)
        return stdx::Report("entry " + stdx::quoted(entry.name) + " is too large: it claims " + std::to_string(entry.size) + " bytes, over the limit of " + std::to_string(limits.max_entry_size));
    // No entry can hold more compressed bytes than the whole file, so a larger claim is cut to
    // that; otherwise it would raise the size the ratio allows.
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

// Expects an entry that passed `check_inflatable`: any method but Stored is treated as deflate
// here. The sink gets chunks before the final size and CRC checks, so a caller must drop what it
// received when an error comes back.
stdx::ErrorOr<void> Archive::inflate(Entry const& entry, std::function<stdx::ErrorOr<void>(std::string_view)> const& sink) const
{
    auto const& limits = m_state->limits;
    auto const index = index_of(entry);
    auto const compressed = std::min<std::uint64_t>(entry.compressed_size, m_state->bytes->size());

    auto const data = entry_data(*m_state->bytes, entry);
    if (data.is_error())
        return stdx::Report("could not open entry " + stdx::quoted(entry.name), data.error());
    std::string_view input = data.value();

    std::uint64_t produced = 0;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    // Counts the bytes against the limits, then hands them on.
    auto const deliver = [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        // The limits are checked on the running total before the sink is called, so the chunk that
        // passes one is never handed on.
        produced += chunk.size();
        if (produced > limits.max_entry_size)
            return stdx::Report("entry " + stdx::quoted(entry.name) + " inflates to more than " + std::to_string(limits.max_entry_size) + " bytes");
        if (limits.exceeds_ratio(produced, compressed))
            return stdx::Report("entry " + stdx::quoted(entry.name) + " inflates to more than " + std::to_string(limits.max_ratio) + " times its compressed size");
        if (!m_state->charge(index, produced))
            return stdx::Report("the package inflates to more than " + std::to_string(limits.max_total_size) + " bytes in all");
        crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<Bytef const*>(chunk.data()), chunk.size()));
        return sink(chunk);
    };
    auto const read_error = [&](std::string cause) { return stdx::Report("could not read entry " + stdx::quoted(entry.name), stdx::Report(std::move(cause))); };

    if (entry.method == Method::Stored) {
        for (std::size_t at = 0; at < input.size(); at += read_chunk_size)
            TRY(deliver(input.substr(at, read_chunk_size)));
    } else {
        // Negative window bits select raw deflate: ZIP data has no zlib header or trailer, which
        // is why the CRC is computed here by hand.
        z_stream stream {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return read_error("the inflater could not start");
        // Releases the inflater on each way out, including the early returns of TRY.
        struct Ender {
            z_stream& stream;
            ~Ender() { inflateEnd(&stream); }
        } ender { stream };
        std::vector<char> buffer(read_chunk_size);
        bool ended = false;
        while (!ended) {
            // zlib counts in 32 bits: the input goes in pieces.
            if (stream.avail_in == 0 && !input.empty()) {
                auto const piece = input.substr(0, std::size_t(1) << 30);
                stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
                stream.avail_in = static_cast<uInt>(piece.size());
                input.remove_prefix(piece.size());
            }
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            // Noted before the call, which lowers `avail_in`. zlib may still hold output when the
            // input is used up, so only a buffer error on a call without input proves that the
            // data ends early; one with input just needs another round.
            bool const had_input = stream.avail_in > 0;
            int const status = ::inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended = true;
            else if (status == Z_BUF_ERROR && !had_input)
                return read_error("its deflated data ends early");
            else if (status != Z_OK && status != Z_BUF_ERROR)
                return read_error(std::string("its deflated data is damaged (") + (stream.msg ? stream.msg : "zlib error " + std::to_string(status)) + ")");
            auto const count = buffer.size() - stream.avail_out;
            if (count > 0)
                TRY(deliver(std::string_view(buffer.data(), count)));
            else if (!ended && stream.avail_in == 0 && input.empty())
                return read_error("its deflated data ends early");
        }
    }
    // The limits only cap the output; this catches data that is shorter or longer than claimed yet
    // within them.
    if (produced != entry.size)
        return read_error("it holds " + std::to_string(produced) + " bytes, not the " + std::to_string(entry.size) + " its directory claims");
    if (crc != entry.crc)
        return read_error("CRC error");
    return {};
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
    // The claimed size has passed the limit check in `readable_entry`, so a false claim can ask
    // for no more than `max_entry_size`.
    out.reserve(static_cast<std::size_t>(entry->size));
    TRY(inflate(*entry, [&](std::string_view chunk) -> stdx::ErrorOr<void> {
        out.append(chunk);
        return {};
    }));
    return out;
}

}
