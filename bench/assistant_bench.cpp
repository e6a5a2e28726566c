// The assistant's hot paths: a paragraph replaced in a large document (its blocks read, the
// pieces compared, the requests built), a long streamed answer read and assembled, and the
// open folder listed as list_open_folder_files lists it.
#include "assistant/ChatStream.h"
#include "assistant/tools/EditTools.h"
#include "assistant/tools/FolderFiles.h"
#include "document/LoadDocx.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace quarvel;
namespace fs = std::filesystem;

// docx/poi/bug65649.docx: 15.9k paragraphs, 109k tokens.
void BM_ReplaceParagraphLarge(benchmark::State& state)
{
    auto bytes = std::make_shared<std::string const>(read_corpus_file("docx/poi/bug65649.docx"));
    auto loaded = document::load_docx("bug65649.docx", bytes);
    if (loaded.is_error()) {
        state.SkipWithError("cannot open docx/poi/bug65649.docx in the corpus");
        return;
    }
    assistant::ToolContext context;
    context.documents.push_back({ "bug65649.docx", std::nullopt, document::DocumentHandle::make(loaded.release_value()), 0, true });
    size_t const blocks = context.documents[0].handle.read()->plain_text_blocks().size();
    // A paragraph in the middle of the body with text.
    size_t id = blocks / 2;
    {
        auto texts = context.documents[0].handle.read()->plain_text_blocks();
        while (id < texts.size() && texts[id].text.size() < 20)
            ++id;
    }
    // As the model sends them: parsed, so that counts read as unsigned.
    auto const arguments = nlohmann::json::parse(nlohmann::json { { "document_index", 0 }, { "paragraph_id", id }, { "new_text", "The Supplier shall deliver the goods within thirty days of the order." } }.dump());
    assistant::ReplaceParagraphTool const tool;
    for (auto _ : state) {
        auto output = tool.execute(arguments, context);
        if (output.is_error()) {
            state.SkipWithError(output.error().message().c_str());
            return;
        }
        if (output->actions.empty()) {
            state.SkipWithError("the replacement made no edit");
            return;
        }
        benchmark::DoNotOptimize(output->actions.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplaceParagraphLarge)->Unit(benchmark::kMillisecond);

// About 20 MB of answer chunks, each a line of its own followed by the blank line.
std::vector<std::string> const& stream_lines()
{
    static std::vector<std::string> const lines = [] {
        std::vector<std::string> out;
        std::string const piece = R"(The Tenant shall keep the premises in \"good\" repair. )";
        size_t total = 0;
        for (size_t i = 0; total < 20'000'000; ++i) {
            std::string line = R"(data: {"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"gpt-4o-2024-08-06","system_fingerprint":"fp_0123456789","choices":[{"index":0,"delta":{"content":")" + piece + R"("},"finish_reason":null}]})";
            total += line.size() + 2;
            out.push_back(std::move(line));
            out.emplace_back();
        }
        out.push_back("data: [DONE]");
        return out;
    }();
    return lines;
}

void BM_StreamParse(benchmark::State& state)
{
    auto const& lines = stream_lines();
    size_t bytes = 0;
    for (auto const& line : lines)
        bytes += line.size() + 1;
    size_t text_bytes = 0;
    for (auto _ : state) {
        size_t seen = 0;
        assistant::ChatStream stream([&](std::string_view text) { seen += text.size(); });
        for (auto const& line : lines) {
            auto more = stream.take_line(line);
            if (more.is_error()) {
                state.SkipWithError(more.error().message().c_str());
                return;
            }
            if (!*more)
                break;
        }
        auto response = stream.finish();
        if (response.is_error()) {
            state.SkipWithError(response.error().message().c_str());
            return;
        }
        text_bytes = response->text.size();
        benchmark::DoNotOptimize(seen);
    }
    state.counters["answer_bytes"] = static_cast<double>(text_bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_StreamParse)->Unit(benchmark::kMillisecond);

std::string numbered(char const* name, int number)
{
    std::string text = name;
    text += std::to_string(number);
    return text;
}

// 20 folders of 10 sub-folders of 100 files: 20,000 files, made once, removed at exit.
class FolderTree {
public:
    FolderTree()
    {
        std::string pattern = (fs::temp_directory_path() / "quarvel-assistant-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        root = pattern;
        for (int a = 0; a < 20; ++a) {
            for (int b = 0; b < 10; ++b) {
                auto folder = root / numbered("client ", a) / numbered("matter ", b);
                fs::create_directories(folder);
                for (int c = 0; c < 100; ++c)
                    std::ofstream(folder / (numbered("document ", c) += ".docx"));
            }
        }
    }
    ~FolderTree()
    {
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }
    fs::path root;
};

// The listing list_open_folder_files makes on the agent thread, sorted.
void BM_ListFolderFiles(benchmark::State& state)
{
    static FolderTree tree;
    if (tree.root.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    size_t files = 0;
    for (auto _ : state) {
        std::vector<std::string> listed;
        assistant::list_folder_files(tree.root.string(), listed);
        assistant::sort_folder_files(listed);
        files = listed.size();
        benchmark::DoNotOptimize(listed.data());
    }
    if (files != 20'000)
        state.SkipWithError("the tree did not list 20,000 files");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files));
}
BENCHMARK(BM_ListFolderFiles)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
