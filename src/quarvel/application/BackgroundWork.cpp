/*
 * Starts the update check and runs the application's share of the background work once a frame.
 * start_update hands the updater callbacks for saving settings, asking about a restart and asking
 * whether the window may close. The last answer can take several frames, so it is kept in
 * update_close_answer until pump_background, through answer_update_close, finds the closing
 * question settled.
 */
#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/application/CaretFormatting.h"
#include "quarvel/uis/modals/MatterDownload.h"

namespace quarvel::app {

void Application::start_update(StartupContext const& context)
{
    if (!context.check_for_updates)
        return;
    auto options = default_update_check_options();
    options.decided = wake_window;
    background.update_state.status = start_update_check(storage.install_id, std::move(options));
    // Without a running check there is nothing to set up.
    if (!background.update_state.status)
        return;
    background.update_state.setup = default_self_update(
        [this](bool clean) {
            storage.clean_exit = clean;
            settings.write(storage);
        },
        [this](std::function<void(RestartChoice)> answer) {
            dialogs.choose(std::string(tr("dialogs.update")), std::string(tr("dialogs.update.description")), { std::string(tr("dialogs.update.restart_now")), std::string(tr("dialogs.update.later")) }, [answer = std::move(answer)](std::optional<size_t> button) {
                // A dialog closed without a button gives no value, which differs from 0 and so
                // counts as Later.
                answer(button == 0 ? RestartChoice::Now : RestartChoice::Later);
            });
        },
        [this](std::function<void(bool)> proceed) {
            // The same question as closing the window; its answer is taken in a later frame.
            if (!has_unsaved_changes()) {
                proceed(true);
                return;
            }
            // Stored before may_close() is asked, because answer_update_close does nothing without
            // a stored answer.
            update_close_answer = std::move(proceed);
            if (may_close())
                answer_update_close();
        });
}

void Application::answer_update_close()
{
    if (!update_close_answer)
        return;
    // Unsaved changes that vanish while the question is still showing also approve the close.
    // Otherwise Asking and SavingBeforeClose wait for a later frame, and Idle means no.
    bool approved = unsaved_work.closing.approved() || !has_unsaved_changes();
    if (!approved && unsaved_work.closing.state() != ClosingQuestion::State::Idle)
        return;
    // Emptied before the call, so the answer is given once even if the callback comes back here.
    auto answer = std::exchange(update_close_answer, {});
    // Cancelled: the window stays and the update waits for the exit.
    answer(approved);
}

void Application::pump_background()
{
    answer_update_close();
    if (background.matter_downloads) {
        background.matter_downloads->poll(messages.errors);
        for (auto& folder : background.matter_downloads->take_folders_to_show())
            open_folder(std::move(folder));
    }
    PumpState state {
        document_manager,
        editor,
        background.defined_terms,
        comparison,
        commands,
        background.assistant,
        background.update_state,
        PumpHooks {
            .refresh_caret_formatting = [this] { refresh_caret_formatting(editor, document_manager.unique_documents(), [this](document::DocumentHandle const& handle) { return document_manager.is_focused(handle); }); },
        },
        &messages.errors,
        blackline_mode(),
        &background.redline_work,
    };
    // The qualifier is needed: inside this method the plain name finds the member, not the free
    // function.
    app::pump_background(state);
}

}
