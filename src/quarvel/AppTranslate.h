#pragma once

#include "platform/Dialogs.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The key's text in the current locale (then English, then the locale's shorter codes), or
// the key itself when none has it. Read at the moment of the call.
std::string_view tr(std::string_view key);

// The message of a file that cannot be opened: the error key's text, ": " and the file's path
// as a quoted string (in double quotes, its quotes, backslashes and control characters
// escaped with a backslash).
std::string file_error(std::string_view key, std::string_view path);

// The dialogs' own titles and buttons in the current locale.
platform::DialogWords dialog_words();

// The buttons of a question about unsaved changes: Save, Don't Save, Cancel.
std::vector<std::string> unsaved_question_buttons();

// A save that failed: what, the file's name or path as a quoted string, and why.
std::string could_not_save(std::string_view file_name, std::string_view error);

}
