#include "document/Guard.h"

#include "translations/CurrentLocale.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace quarvel::document {

namespace {

constexpr std::string_view work_names[] = { "open", "layout", "edit", "redline", "pdf-page", "recovery" };
constexpr std::string_view work_keys[] = { "errors.stopped.open", "errors.stopped.layout", "errors.stopped.edit", "errors.stopped.redline", "errors.stopped.pdf_page", "errors.stopped.recovery" };

std::string_view name_of(GuardedWork work)
{
    return work_names[static_cast<size_t>(work)];
}

}

void inject_fault(GuardedWork work, std::string_view document)
{
    // Read at each call, which costs a look-up of the environment: tests set it as they go.
    char const* variable = std::getenv("QUARVEL_INJECT_FAULT");
    std::string_view faults = variable ? variable : "";
    while (!faults.empty()) {
        auto const comma = faults.find(',');
        auto const item = faults.substr(0, comma);
        faults = comma == std::string_view::npos ? std::string_view() : faults.substr(comma + 1);
        auto const equals = item.find('=');
        if (equals == std::string_view::npos || equals + 1 == item.size())
            continue;
        if (item.substr(0, equals) == name_of(work) && document.find(item.substr(equals + 1)) != std::string_view::npos)
            throw std::bad_alloc();
    }
}

stdx::ErrorOr<void> guarded(GuardedWork work, std::string_view document, std::function<void()> const& run)
{
    // Composed only when the work fails: a layout runs guarded in every frame.
    auto stopped = [&](std::string why) {
        return stdx::Report(translations::file_text(work_keys[static_cast<size_t>(work)], document), stdx::Report(std::move(why)));
    };
    try {
        // An edit fails where it has made its first changes, so that they are undone.
        if (work != GuardedWork::Edit)
            inject_fault(work, document);
        run();
        return {};
    } catch (std::bad_alloc const&) {
        return stopped(translations::in_current_locale("errors.stopped.out_of_memory"));
    } catch (std::exception const& error) {
        return stopped(error.what());
    } catch (...) {
        return stopped(translations::in_current_locale("errors.stopped.unexpected"));
    }
}

}
