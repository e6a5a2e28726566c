#include "quarvel/AppTranslate.h"

#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

namespace quarvel::app {

std::string_view tr(std::string_view key)
{
    auto locale = translations::current_locale();
    return translations::translate_with_walk(*locale, key).value_or(key);
}

std::string file_error(std::string_view key, std::string_view path)
{
    return translations::file_text(key, path);
}

std::vector<std::string> unsaved_question_buttons()
{
    return { std::string(tr("menus.file.save")), std::string(tr("dialogs.unsaved.dont_save")), std::string(tr("cancel")) };
}

std::string could_not_save(std::string_view file_name, std::string_view error)
{
    return std::string(tr("dialogs.save.could_not_save")) + ": " + stdx::quoted(file_name) + " (" + std::string(error) + ")";
}

platform::DialogWords dialog_words()
{
    auto word = [](std::string_view key) { return std::string(tr(key)); };
    return platform::DialogWords {
        .open_folder = word("open_folder"),
        .open = word("menus.context.library.open"),
        .save_as = word("menus.file.save_as"),
        .save = word("menus.file.save"),
        .ok = word("OK"),
        .cancel = word("cancel"),
        .up = word("dialogs.file.up"),
    };
}

}
