#include "platform/DesktopEntry.h"

#include "stdx/AppDirectories.h"

namespace quarvel::platform {

namespace {

constexpr std::string_view reserved_characters = " \t\"'\\><~|&;$*?#()`";
constexpr std::string_view escaped_in_quotes = "\"`$\\";

}

std::string DesktopEntry::file_name()
{
    std::string name(stdx::app_identifier);
    name += ".desktop";
    return name;
}

std::string DesktopEntry::exec_argument(std::string_view argument)
{
    bool needs_quotes = argument.empty() || argument.find_first_of(reserved_characters) != std::string_view::npos;
    std::string quoted;
    if (needs_quotes)
        quoted += '"';
    for (char c : argument) {
        if (needs_quotes && escaped_in_quotes.find(c) != std::string_view::npos)
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    if (needs_quotes)
        quoted += '"';

    // String values of the file escape the backslash once more.
    std::string value;
    value.reserve(quoted.size());
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

stdx::ErrorOr<std::string> DesktopEntry::text(std::string_view executable)
{
    if (executable.find_first_of("\n\r") != std::string_view::npos)
        return stdx::Report("the executable's path has a line break");
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Quarvel\n"
                        "Comment=Word processor for legal documents\n"
                        "Exec=";
    entry += exec_argument(executable);
    entry += " %U\n"
             "Terminal=false\n"
             "Categories=Office;WordProcessor;\n"
             "MimeType=x-scheme-handler/quarvel;application/vnd.openxmlformats-officedocument.wordprocessingml.document;application/msword;application/pdf;\n"
             "StartupWMClass=Quarvel\n";
    return entry;
}

}
