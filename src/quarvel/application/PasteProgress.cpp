/*
 * Turns the refusal of a paste that has ended, if the editor reports one, into a single translated
 * message for the status bar.
 */
#include "quarvel/application/PasteProgress.h"

#include "document/Editor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"


namespace quarvel::app {

void settle_paste(Application& application)
{
    auto refusal = application.editor.take_ended_paste();
    // Without a refusal there is nothing to tell the user.
    if (!refusal)
        return;
    // There is no default label: a refusal added to the enum without a case here would pass with
    // no message, unless the compiler warns about it.
    switch (*refusal) {
    case document::PasteRefusal::Cancelled:
        application.notify(std::string(tr("notices.paste.cancelled")));
        return;
    case document::PasteRefusal::Empty:
        application.messages.errors.emplace_back(tr("notices.paste.empty"));
        return;
    case document::PasteRefusal::TooLarge:
        application.messages.errors.emplace_back(tr("notices.paste.too_large"));
        return;
    case document::PasteRefusal::NoAnswer:
        application.messages.errors.emplace_back(tr("notices.paste.no_answer"));
        return;
    case document::PasteRefusal::Unreadable:
        application.messages.errors.emplace_back(tr("notices.paste.unreadable"));
        return;
    }
}

}
