#pragma once

#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "document/PendingFile.h"
#include "document/Recovery.h"
#include "document/RecoveryWriter.h"
#include "document/ServerProtocol.h"
#include "document/Watcher.h"
#include "platform/InputRouter.h"
#include "platform/PanelLayout.h"
#include "platform/UrlOpener.h"
#include "quarvel/annotator/DocumentPanel.h"
#include "quarvel/annotator/LargeGlyphs.h"
#include "pictures/Pictures.h"
#include "quarvel/DocumentViews.h"
#include "quarvel/Frame.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/application/DocumentKeys.h"
#include "quarvel/application/BackgroundState.h"
#include "quarvel/application/FrameState.h"
#include "quarvel/application/UnsavedWork.h"
#include "quarvel/application/FrameShortcuts.h"
#include "quarvel/application/OutsideChanges.h"
#include "quarvel/application/ClosedDocuments.h"
#include "quarvel/application/LoaderLink.h"
#include "quarvel/application/ViewTextures.h"
#include "quarvel/application/Services.h"
#include "quarvel/application/Pump.h"
#include "rendering/LayoutContext.h"
#include "stdx/Channel.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/StatusMessages.h"
#include "quarvel/ToolPanel.h"
#include "quarvel/WindowActions.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/Storage.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "quarvel/uis/bars/MenuKeys.h"
#include "quarvel/uis/bars/StatusBar.h"
#include "quarvel/uis/WindowFurniture.h"
#include "quarvel/uis/modals/Modal.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::platform {
class CredentialStore;
class InputRouter;
class Dialogs;
class InputQueue;
class Pasteboard;
class InterfaceFonts;
class WindowCommands;
}

namespace quarvel::rendering {
class Device;
}

namespace quarvel::app {

class FrameHost;
class MatterDownloads;

// Puts a request at the end of the loader thread's channel without waiting; gives it back when
// the loader thread is gone (callers drop it).
inline std::optional<document::ServerRequest> send_loader_request(stdx::ChannelSender<document::ServerRequest> const& channel, document::ServerRequest request)
{
    return channel.send(std::move(request));
}

// What start-up takes from the process; tests give their own.
struct StartupContext {
    Services services;
    // The settings directory; nothing without a home directory.
    std::optional<std::string> settings_directory;
    std::vector<std::string> preferred_languages;
    // The pointer as the toolkit holds it, for the install id.
    std::optional<std::pair<float, float>> pointer;
    // Where the line about a rejected settings file goes; standard output when empty.
    SettingsFile::Printer print;
    // The glyph atlas texture's home; without one the layout uses the built-in fonts only.
    rendering::Device* device { nullptr };
    // Scanned for document fonts at start-up.
    std::vector<std::string> font_directories;
    // The loader thread's ends; none leaves documents unloaded (requests are dropped).
    stdx::ChannelSender<document::ServerRequest> loader_requests;
    stdx::ChannelReceiver<document::ServerResponse> loader_responses;
    // Shared with the folder watcher thread; a record of its own when absent.
    std::shared_ptr<document::WatcherState> watcher_state;
    // Given paths whose documents the loader was asked for before the window opened
    // (Application::request_early); they are awaited, not opened again.
    std::vector<std::string> requested_early;
    // Asks the maker's service for a newer version on a thread of its own (the program sets
    // it; tests leave it off). Never with `CI` set.
    bool check_for_updates { false };
    // Where copies of unsaved work are kept while the program runs, and offered at the next
    // start after a run that did not end in order; none keeps no copies.
    std::optional<std::string> recovery_folder;
    // How far a copy may lag its document's last edit.
    std::chrono::milliseconds recovery_interval { document::default_recovery_interval };
    // Called on the recovery writer's thread when it has a failure to show.
    std::function<void()> wake;
};

// The application state, one per process, built before the first frame and driven by the frame
// loop on the main thread.
class Application final : public WindowActions {
public:
    // Start-up: reads the settings, chooses the interface language, makes sure an install id
    // exists, sets the display switches, then reopens the previous run's folder and documents
    // (only after an orderly exit and without paths) or queues the given paths.
    static std::unique_ptr<Application> create(StartupContext context, std::vector<std::string> paths);
    // Before the window and the application exist: the loader is asked for the given
    // documents, so that reading and parsing them runs while the window opens. Only when every
    // path is a document file (a folder or an archive first resets the loader); the paths
    // asked for, for `StartupContext::requested_early`.
    static std::vector<std::string> request_early(stdx::ChannelSender<document::ServerRequest> const&, std::span<std::string const> paths);

    // One frame of the interface: the steps of application/FrameSteps.def in their order.
    void update(Frame&);
    // The steps' names in the order they run.
    static std::span<char const* const> frame_step_names();
#define FRAME_STEP(name, summary) void frame_step_##name(Frame&, FrameHost&);
#include "quarvel/application/FrameSteps.def"
#undef FRAME_STEP

    // The orderly end (the window closed, File > Exit): records the clean exit and writes the
    // settings; the copies of unsaved work go (what was not saved was given up).
    void exit();
    // The end asked for from outside (a signal, the session): every unsaved document's copy
    // is brought up to date and kept for the next start. Main thread.
    void end_from_outside();
    // The same from any thread, the settings left alone (the display went away under the
    // frame loop). False when a document's copy could not be brought up to date in time.
    bool keep_unsaved_work(std::chrono::steady_clock::time_point deadline);

    // The checks that run between frames, drawing nothing: the files of open documents that
    // other programs changed, picture textures unused for a while, and what follows an edit
    // once the typing stopped (refresh_document_findings). True when a file changed or what
    // is shown did, for a frame to show it.
    bool run_timed_checks(rendering::MonotonicTime now);
    // The defined terms found again, the uses in the shown documents and their counts, each
    // when due; true when something the window shows changed (a use found or gone, a count).
    bool refresh_document_findings(rendering::MonotonicTime now);
    // Seconds from `now` until they are next due; nothing while nothing is watched.
    std::optional<double> seconds_to_next_check(rendering::MonotonicTime now) const;

    // The window asks to close: true when it may; with unsaved changes the user is asked
    // first (save, don't save, cancel) and the answer comes in a later frame through
    // close_approved().
    bool may_close();
    // Not while a self-update waits for the closing question: it ends the process itself.
    bool close_approved() const { return unsaved_work.closing.approved() && !update_close_answer; }

    // Queues a path for the frame loop's opening step, which takes them in order.
    void queue_path(std::string path);

    // Opening (application/Opening.cpp). A folder becomes the library; an archive (a regular
    // file under the size cap) the library held in memory; a document file is read and sent to
    // the loader, which answers in a later frame. Failures are added to `errors`.
    // Another folder closes every open document: with unsaved changes only after the user's
    // answer (save first, don't save, cancel).
    void open_folder(std::string path) override;
    void open_zip_archive(std::string const& path, std::shared_ptr<std::string const> bytes);
    void open_file(std::string path);
    // `stamp`: of bytes read from the file at the path.
    void open_file_bytes(std::string path, std::optional<std::string> bytes, bool focus, std::optional<document::FileStamp> stamp = std::nullopt);
    // Whether a path may go to the loader as a document: a regular file of a known kind, under
    // the size cap; the error key when not.
    static std::optional<std::string_view> document_file_problem(std::string const& path);
    // The files the folder watcher found, listed in the library and described by the loader;
    // each is loaded when it is opened.
    void list_library_files(std::vector<document::PendingFile> found);
    // Asks the loader to describe more of the library's files while fewer than a few thousand
    // wait with it: the requests never hold the whole library.
    void ask_descriptions();
    // A description asked for came back.
    void description_answered();
    // Opens a file the library lists (from its contents, for an archive's entry).
    void open_library_file(std::string path) override;
    // A queued path: a directory as the library, a ".zip" as a library archive, else a
    // document.
    void open_queued(QueuedFile const&);
    // A blank document with the focus; in a folder it takes the first of "untitled.docx",
    // "untitled 2.docx", ... that names no existing file there.
    void new_document(std::optional<std::string> folder) override;
    // Runs `then` at once when no document has unsaved changes; else asks first: Save runs it
    // once everything is saved, Don't Save at once, Cancel (or a failed save) never. Without
    // dialogs nothing unsaved is dropped: it never runs.
    void after_unsaved_question(std::string title, std::function<void()> then) override;
    // The same question about the given documents only (those whose edits `then` would lose).
    void after_unsaved_question(std::string title, std::vector<document::DocumentHandle> unsaved, std::function<void()> then) override;
    // Open recent's document entry: the library closes (asked first), then the file opens.
    void open_recent_file(std::string path) override;
    // The handle of the open document with the same path (asked to take the focus), else of the
    // given one, filed and asking for the focus.
    document::DocumentHandle open_focused(document::OpenDocument);

    // The pump of the background work (update check, assistant, comparisons).
    void pump_background();

    // Stores the panes' paths in the settings file.
    void store_panes() override;
    // Gives `handle` the focus and the keyboard, as the frame does for a document that asks.
    void focus_document(document::DocumentHandle const&) override;

    // File > Close Folder: no library folder and no stored panes, written at once; files picked
    // in the open dialog and not yet opened are dropped. Callers ask first
    // (after_unsaved_question).
    void close_folder() override;

    // Starts another process of the program without arguments; failures are ignored.
    void open_new_window() override;

    // File > Open (application/FileDialogs.cpp): the picked files are read on a short-lived
    // thread and handed to the frame loop through `pending_files`, one opened per frame.
    void show_open_dialog() override;
    // File > Save As for the focused document: asks before replacing a file; a PDF is copied
    // byte for byte.
    void show_save_as_dialog() override;
    // Save could not write over the focused document's own file: says why (a file that
    // exists but may not be written over), then Save As.
    void save_as_after_refused_save() override;
    // File > Open folder: the picked folder opens as the library.
    void show_folder_dialog() override;

    // Whether any pane holds a document; the start screen shows while none does.
    bool has_open_documents() const override;
    // The display and redline modes as the settings hold them (their one owner), handed to
    // layout, painting and the redliner.
    rendering::DarkMode display_mode() const { return storage.dark_mode ? rendering::DarkMode::On : rendering::DarkMode::Off; }
    comparison::BlacklineMode blackline_mode() const { return storage.blackline_mode ? comparison::BlacklineMode::On : comparison::BlacklineMode::Off; }
    // Whether a folder or archive is open as the library.
    bool has_library_location() const override;
    bool has_unsaved_changes() const;
    // The focused document is laid out with nothing waiting: no edit, no paste reading the
    // clipboard, no redline being built and no document the user opened still on its way
    // (input scripts wait for it).
    bool focused_document_laid_out() const;
    // Builds the redline of the comparison sides on a worker (copies of their models taken
    // now); it opens focused in the frame after it is built.
    void start_redline() override;
    // The redlines built since, each opened and focused; failures to the status bar.
    void open_built_redlines();
    // The library lists files and the loader described each (for the input scripts' waits).
    bool library_described() const;
    // What the shortcuts and the Edit and View menus change.
    ShortcutTargets shortcut_targets();
    // The narrow targets handed to the rooms below for this frame: the menu bar's, the tab
    // strip's and tab menus', the tool panels', the open dialog's, and the status bar's view.
    MenuTargets menu_targets();
    TabTargets tab_targets();
    PanelTargets panel_targets();
    ModalTargets modal_targets();
    StatusView status_view();
    // Who takes the keyboard as the frame's state stands, and the keys the application takes
    // from a text field (application/FrameInput.cpp).
    platform::KeyboardState keyboard_state() const;
    platform::KeyboardOwner keyboard_owner() const { return platform::pick_keyboard_owner(keyboard_state()); }
    platform::FieldKeyClaims field_key_claims() const;
    // Called inside a side panel's window: a click there takes the keyboard from the
    // document's canvas, whatever it lands on (a field, greyed or not, a button, nothing).
    void release_canvas_on_click() override;

    Storage storage;
    SettingsFile settings;
    // The loader's and the watcher's ends, and the files waiting to be opened.
    LoaderLink loader;
    // Wakes the window from its wait, from any thread: every worker calls it when it has
    // something for the window (empty where no window waits).
    std::function<void()> wake_window;
    // Opens a web address in the browser (xdg-open); tests record it instead.
    UrlOpen open_url;
    // The tool panels' state between frames (panels/PanelTargets.h).
    ToolPanelState tools;
    // The open dialog, the menu bar's keys, the panels' layout, the debug overlay.
    WindowFurniture furniture;

    // Documents and their editing.
    rendering::LayoutContext layout_context;
    app::DocumentManager document_manager;
    // How each open document shows: its tab's pin and its pages' scroll.
    DocumentViews document_views;
    document::Editor editor;
    // The keys' work on documents in the order it came (and the Edit menu's Undo and Redo),
    // run before the frame's other edits.
    DocumentSteps document_steps;
    // What the interface asked of the frame's steps and they have not yet taken.
    FrameCommands commands;
    // The find bar and the search panel and the quick comparison as the shortcuts set them.
    SearchBar find_bar { .field = command::SearchField::FindBar };
    SearchBar search_panel { .field = command::SearchField::SearchPanel };
    ComparisonTexts comparison;
    // The comparison's two sides, as the tab and library menus and the Redliner set them.
    std::optional<document::DocumentHandle> original;
    std::optional<document::DocumentHandle> modified;
    // The document view's state between frames: the page painter's context, the pointer,
    // the focused caret as the frame began and the canvas holding the keyboard.
    annotator::DocumentViewState view;
    // The textures of pictures, PDF pages and painted pages.
    ViewTextures textures;
    // The frame loop's own state between frames: its time, density and the passes it shows.
    FrameState frame_state;

    ClosedDocuments closed_documents;
    // The status bar's failures and notice.
    StatusMessages messages;
    void notify(std::string) override;
    void action_succeeded() override;
    // The newest failure the status bar shows, else its notice; empty when it shows neither.
    std::string status_message() const;
    // Open documents whose files other programs replaced or removed.
    OutsideChanges outside_changes;

    platform::Dialogs& dialogs;
    platform::Pasteboard& pasteboard;
    // The closing question, what waits for saving, and the copies of unsaved edits.
    UnsavedWork unsaved_work;
    // The background work's state: defined terms, the assistant's run, the update, the
    // redlines and matter downloads under way.
    BackgroundState background;

private:
    // The update check's thread and the self-update's questions.
    void start_update(StartupContext const&);

    // Recovery (application/Recovery.cpp). What the runs that ended left to recover, one
    // question each at start-up.
    struct RecoveryOffer {
        std::shared_ptr<document::EndedRun> run;
        document::RecoveryEntry entry;
        // Its original was among the documents to reopen, and opens once the question is
        // answered without the copy.
        bool reopen_original { false };
    };
    // Takes over the runs that ended and starts keeping this run's copies; the offers, and
    // whether a run that ended got past its start-up.
    std::vector<RecoveryOffer> start_recovery(StartupContext const&, bool& settled_run_ended);
    void ask_about(RecoveryOffer);
    void report_at_start(std::string_view what, std::vector<std::string> const& problems);
    void recover(RecoveryOffer);
    void discard(RecoveryOffer const&);
    // A recovered document the loader read from its copy: filed as unsaved edits of its
    // original. False for any other document.
    bool take_recovered(document::OpenDocument&);
    bool recovery_failed(document::response::LoadFailed const&);
    // The loads of recovery copies under way, by the copy's path.
    std::vector<RecoveryOffer> m_recovering;
    // The ended runs whose copies were offered: their locks are held while this run lives.
    std::vector<std::shared_ptr<document::EndedRun>> m_ended_runs;
    // Start-up is over once what it opened is shown.
    bool m_settled { false };
    // The self-update's "restart now" waits for the closing question's answer.
    void answer_update_close();
    // The documents given together (on the command line, or the stored panes reopened at
    // start), in their order, each with whether
    // the loader answered for it yet; emptied once it answered for all. Their tabs follow this
    // order whatever order they load in, and the first given keeps the focus.
    struct OrderedOpen {
        std::string path;
        bool answered { false };
    };
    std::vector<OrderedOpen> m_opening_order;
    // The documents opened for the user that the loader has not answered for yet.
    std::vector<std::string> m_awaited;
    // The library's files the loader was asked to describe and has not answered for, about:
    // when no answer came for a while, more are asked for all the same.
    size_t m_descriptions_asked { 0 };
    std::chrono::steady_clock::time_point m_last_description_answer {};
    // What the watcher listed and the library has not filed yet, from `m_backlog_next` on; the
    // watcher's later reports wait until it is filed, so they keep their order.
    std::vector<document::PendingFile> m_listing_backlog;
    size_t m_backlog_next { 0 };
    // A loaded document of the order takes its place among the tabs of the others.
    void place_in_opening_order(document::DocumentHandle const&);
    void opening_answered(std::string const& path);
    // The loader answered for a document opened for the user.
    void answered(std::string const& path);
    std::function<void(bool)> update_close_answer;

    Application(Services const&, std::optional<std::string> settings_directory, SettingsFile::Printer);
    // The stored clean-exit flag, before start-up cleared it.
    bool build_state(StartupContext&);
    // Saves the documents asked for (command::SaveDocument); documents that may not be
    // written over go to Save As.
    void save_asked_documents(FrameHost&);

    // The loader's answers, one a frame, and the PDF pages the canvas needs.
    void take_loader_answer(FrameHost&);
    void file_loader_answer(FrameHost&, document::response::ResetDone&);
    void file_loader_answer(FrameHost&, document::response::Loaded&);
    void file_loader_answer(FrameHost&, document::response::Described&);
    void file_loader_answer(FrameHost&, document::response::Unlocked&);
    void file_loader_answer(FrameHost&, document::response::PageRendered&);
    // Marks the pages whose textures went as without a picture.
    void forget_page_pictures(std::vector<PageTextures::Evicted> const&);
    void file_loader_answer(FrameHost&, document::response::OcrText&);
    void file_loader_answer(FrameHost&, document::response::PdfPageText&);
    void file_loader_answer(FrameHost&, document::response::LoadNote&);
    void file_loader_answer(FrameHost&, document::response::LoadFailed&);
    void request_pdf_pages();
    void ask_save_as(document::DocumentHandle const&);
    void write_save_as(document::DocumentHandle const&, std::string const& target);
    static stdx::ErrorOr<void> copy_pdf(document::OpenDocument const&, std::string const& target);
    void ask_overwrite(document::DocumentHandle const&);
    // `file`: the path of the file, else the document's name.
    void report_save_error(std::string const& file, std::string const& error);

    // Replaces the library with the folder (open_folder once answered).
    void replace_library(std::string path);
    // Runs or drops what waits for saving, once no save is under way.
    void settle_after_saving();

    // Steps of the frame (application/FrameLoop.cpp).
    // The frame's keys to the menu bar while it holds the keyboard, else to the shortcuts and
    // the document (from an entry key on, the menu bar's).
    void take_frame_keys(Frame&);
    void handle_frame_input(Frame&);
    // The frame step hand_over_keyboard: the owner of the next frame's keys.
    void route_keyboard(Frame&);
    void run_document_steps();
    void update_layouts(FrameHost&);
    void release_page_textures(FrameHost&);
    // A long document just opened: its first pages go into its layout first, the whole follows
    // in the next frame. True while the layout holds them (nothing else to do in this frame).
    bool lay_out_first_pages(document::OpenDocument&);
    // What the watcher found gone or new; a document open in a tab keeps its record. True when
    // it reported anything.
    bool take_watcher_reports();
    // Files the next part of the listing the watcher reported, a bounded number a frame, so a
    // long listing never holds up one frame; whether there was any.
    bool list_from_backlog();
    // Watches another location; what is left of the last one's listing is dropped.
    void watch(document::WatchLocation);
    // The recovery copies follow the open documents; the failures to keep them are shown.
    void keep_recovery_copies();
    // A frame ran: loader answers are taken from the second frame on, so that the window
    // shows first.
    bool m_first_frame_done { false };
};

}
