/*
 * Runs a piece of work on a document and turns what it throws into an error report, so failures
 * come back as values. Injected faults, listed in an environment variable, throw std::bad_alloc to
 * exercise that path; they match by the name of the work and by text found in the document string.
 */
#include "stdx/Guard.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::stdx {

namespace {

// Both arrays are indexed by GuardedWork's numeric value, so their order must follow the
// enumerators.
constexpr std::string_view work_names[] = { "open", "layout", "edit", "redline", "pdf-page" };
constexpr std::string_view work_texts[] = { "opening", "laying out", "editing", "the redline of", "reading a page of" };

std::string_view name_of(GuardedWork work)
{
    return work_names[static_cast<size_t>(work)];
}

// The (work, name part) pairs of QUARVEL_INJECT_FAULT, read once.
std::vector<std::pair<std::string, std::string>> const& injected_faults()
{
    static auto const faults = [] {
        std::vector<std::pair<std::string, std::string>> faults;
        char const* variable = std::getenv("QUARVEL_INJECT_FAULT");
        std::string_view text = variable ? variable : "";
        while (!text.empty()) {
            auto const comma = text.find(',');
            auto const item = text.substr(0, comma);
            // "open=report,layout=big" gives two pairs. An item with no '=' or nothing after it is
            // dropped; an empty part would match every document.
            if (auto const equals = item.find('='); equals != std::string_view::npos && equals + 1 < item.size())
                faults.emplace_back(item.substr(0, equals), item.substr(equals + 1));
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return faults;
    }();
    return faults;
}

}

void inject_fault(GuardedWork work, std::string_view document)
{
    for (auto const& [name, part] : injected_faults()) {
        if (name == name_of(work) && document.find(part) != std::string_view::npos)
            throw std::bad_alloc();
    }
}

stdx::ErrorOr<void> guarded(GuardedWork work, std::string_view document, std::function<void()> const& run)
{
    std::string const what = std::string(work_texts[static_cast<size_t>(work)]) + " " + std::string(document) + " stopped";
    try {
        // An edit fails where it has made its first changes, so that they are undone.
        if (work != GuardedWork::Edit)
            inject_fault(work, document);
        run();
        return {};
    } catch (std::bad_alloc const&) {
        // std::bad_alloc is itself a std::exception, so its handler must stay first.
        return stdx::Report(what + ": there is not enough memory for it");
    } catch (std::exception const& error) {
        return stdx::Report(what, stdx::Report(error.what()));
    } catch (...) {
        return stdx::Report(what + ": an unexpected failure");
    }
}

}
