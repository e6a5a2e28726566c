#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/FrameHost.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"

namespace quarvel::app {

// Each request writes at most once: over the file when it may be, else through Save As; a
// document that must not be written over (read-only, locked, converted, from a .zip library,
// never saved) is never written in place.
void Application::save_asked_documents(FrameHost&)
{
    bool saved_any = false;
    auto asked = commands.take<command::SaveDocument>();
    for (auto const& handle : document_manager.unique_documents()) {
        std::optional<stdx::ErrorOr<document::SaveOutcome>> outcome;
        std::string file_name;
        std::optional<std::string> path;
        {
            if (std::none_of(asked.begin(), asked.end(), [&](auto const& save) { return save.document.lock() == handle; }))
                continue;
            auto document = handle.write();
            file_name = document->file_name;
            path = document->path;
            // A PDF holds no document model to write.
            if (document->is_pdf)
                continue;
            if (document->locked) {
                outcome = stdx::ErrorOr<document::SaveOutcome>(stdx::Report("the document is locked: unlock it before saving"));
            } else {
                outcome = document->save();
            }
        }
        if (outcome->is_error()) {
            report_save_error(path.value_or(file_name), outcome->error().chain());
            continue;
        }
        switch (outcome->value()) {
        case document::SaveOutcome::Saved:
            saved_any = true;
            if (path)
                settings.add_recent_file(storage, *path);
            break;
        case document::SaveOutcome::NeedsSaveAs:
            ask_save_as(handle);
            break;
        case document::SaveOutcome::ChangedOnDisk:
            ask_overwrite(handle);
            break;
        }
    }
    if (saved_any)
        store_panes();
    if (unsaved_work.closing.state() == ClosingQuestion::State::SavingBeforeClose)
        unsaved_work.closing.after_saving(has_unsaved_changes(), dialogs.is_open());
    settle_after_saving();
}

void Application::ask_overwrite(document::DocumentHandle const& handle)
{
    outside_changes.asked_about(handle);
    std::string name;
    std::optional<std::string> link;
    {
        auto document = handle.read();
        name = document->file_name;
        if (document->path)
            link = document::retargeted_link(*document->path, document->file_stamp);
    }
    std::string question = stdx::concat({ stdx::quoted(name), "\n", tr("dialogs.save.changed_on_disk") });
    std::vector<std::string> buttons { std::string(tr("dialogs.save.overwrite")), std::string(tr("menus.file.save_as")), std::string(tr("cancel")) };
    // A link put in the file's place is replaced by Overwrite; writing into what it leads to
    // is a choice of its own, with that file named.
    if (link) {
        question = stdx::concat({ question, "\n", tr("dialogs.save.now_a_link"), "\n", stdx::quoted(*link) });
        buttons.push_back(std::string(tr("dialogs.save.through_link")));
    }
    dialogs.choose(std::string(tr("menus.file.save")), question, std::move(buttons), [this, handle](std::optional<size_t> button) {
        if (button == 0 || button == 3) {
            stdx::ErrorOr<document::SaveOutcome> outcome = document::SaveOutcome::Saved;
            std::string file_name;
            std::optional<std::string> path;
            {
                auto document = handle.write();
                outcome = document->save({ .overwrite = document::SaveOptions::Overwrite::Always, .through_retargeted_link = button == 3 });
                file_name = document->file_name;
                path = document->path;
            }
            if (outcome.is_error()) {
                report_save_error(path.value_or(file_name), outcome.error().chain());
                return;
            }
            // Another program replaced the file again as it was written.
            if (outcome.value() == document::SaveOutcome::ChangedOnDisk) {
                ask_overwrite(handle);
                return;
            }
            if (outcome.value() == document::SaveOutcome::NeedsSaveAs) {
                ask_save_as(handle);
                return;
            }
            if (path) {
                settings.add_recent_file(storage, *path);
                store_panes();
            }
            unsaved_work.closing.after_saving(has_unsaved_changes(), dialogs.is_open());
        } else if (button == 1) {
            ask_save_as(handle);
        } else {
            unsaved_work.closing.after_saving(true, false);
        }
    });
}

void Application::report_save_error(std::string const& file, std::string const& error)
{
    std::string const message = could_not_save(file, error);
    messages.errors.push_back(message);
    dialogs.show_message(std::string(tr("menus.file.save")), message);
    unsaved_work.closing.after_saving(true, false);
}

bool Application::may_close()
{
    if (unsaved_work.closing.approved())
        return true;
    if (!has_unsaved_changes())
        return true;
    if (unsaved_work.closing.state() != ClosingQuestion::State::Idle)
        return false;
    unsaved_work.closing.ask();
    dialogs.choose(std::string(tr("dialogs.unsaved.close_quarvel")), std::string(tr("dialogs.unsaved.description.closing")), unsaved_question_buttons(), [this](std::optional<size_t> button) {
        if (button == 0) {
            unsaved_work.closing.answer(ClosingQuestion::Answer::Save);
            for (auto const& handle : document_manager.unique_documents()) {
                if (handle.read()->has_unsaved_changes())
                    commands.push(command::SaveDocument { handle });
            }
        } else if (button == 1) {
            unsaved_work.closing.answer(ClosingQuestion::Answer::DontSave);
        } else {
            unsaved_work.closing.answer(ClosingQuestion::Answer::Cancel);
        }
    });
    return false;
}

}
