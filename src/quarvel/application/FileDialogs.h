#pragma once

#include "quarvel/DocumentManager.h"
#include "document/PendingFile.h"
#include "platform/Dialogs.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// Documents, archives and picked files larger than this are not read (the loader's own cap).
inline constexpr uint64_t max_open_file_size = uint64_t(1) << 30;

// "{number}{unit}": seconds from one second on, else ms, µs or ns, the number with at most
// three decimals and no trailing zeros ("1.5s", "12ms", "250ns").
std::string format_trace_duration(std::chrono::nanoseconds);

// Runs `job` on a thread of its own; where none can be started, in place (the program's
// worker start).
void start_short_lived(std::function<void()> job);

// The one filter of Save As: "PDF {document}" with "pdf" for a PDF, else "Word {document}" with
// "docx"; {document} is the translated word.
platform::FileFilter save_filter(bool is_pdf);

// The name Save As proposes: a PDF keeps its own; any other document ends in ".docx" (a
// converted "memo.doc" proposes "memo.docx").
std::string proposed_save_name(std::string const& file_name, bool is_pdf);

// The chosen path with ".{extension}" added unless its file name already ends in it (letter
// case aside).
std::string with_extension(std::string path, std::string_view extension);

// Where a file dialog starts: the folder of the document's file, else the folder it came from
// (OpenDocument::origin_folder), else the library's folder, else nothing (the dialog takes the
// working folder). Only folders that exist count.
std::string dialog_folder(app::DocumentManager const&, std::optional<document::DocumentHandle> const& document);

// Reads each picked file whole, with the stamp of what was read (regular files under
// `max_size` only; others go without content, for the loader to say why they do not open), in
// the given order, without any lock held.
std::vector<document::PendingFile> read_picked_files(std::vector<std::string> const& paths, uint64_t max_size);

}
