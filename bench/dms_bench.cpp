#include "BenchmarkMain.h"
#include "dms/MatterDownload.h"
#include "dms/Records.h"
#include "platform/MemoryCredentialStore.h"
#include "support/DmsStubService.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace quarvel;

namespace {

// A search reply of 10,000 documents with all fourteen members, about 9 MB, as the service
// writes it: escapes, nulls, offsets and a member the reader does not know.
std::string search_reply()
{
    std::string reply = R"({"data":{"results":[)";
    std::string const comment = R"(Draft agreement between the parties \"as agreed\" on the call, revised after the meeting with counsel; clauses 4.2 to 4.9 rewritten, schedule 3 replaced, the indemnity capped and the notice period shortened to thirty days. \u00e9t\u00e9 договор.\nSee the covering note for the remaining points and the list of open questions for the client, which runs to several pages.)";
    for (int i = 0; i < 10000; ++i) {
        if (i)
            reply += ',';
        std::string const n = std::to_string(i);
        reply += R"({"id":"DEV!)" + n + R"(.1","name":"Agreement )" + n + R"(","author":"JDOE","author_description":"Jane Doe","checkout_date":)";
        reply += i % 3 ? "null" : R"("2024-03-05T09:07:02.125Z")";
        reply += R"(,"checksum":"sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08","class":"DOC","class_description":"Document","comment":")" + comment + R"(","content_type":"application/vnd.openxmlformats-officedocument.wordprocessingml.document","create_date":"2024-03-05 10:07:02+01:00","create_profile_date":"2024-03-05T09:07:02Z[Europe/London]","subject":"Matter 1001/0042 \/ contract","type":")";
        reply += i % 5 ? "WORDX" : "ACROBAT";
        reply += R"(","workspace":{"id":"W1","tags":[1,2,3]}})";
    }
    reply += R"(]},"total_count":10000})";
    return reply;
}

void BM_DecodeSearchReply(benchmark::State& state)
{
    std::string const reply = search_reply();
    size_t documents = 0;
    for (auto _ : state) {
        auto response = dms::Response::read(reply);
        if (response.is_error()) {
            state.SkipWithError(response.error().message().c_str());
            return;
        }
        documents = response->data.size();
        benchmark::DoNotOptimize(response->data.data());
    }
    state.counters["documents"] = static_cast<double>(documents);
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_DecodeSearchReply)->Unit(benchmark::kMillisecond);

// A matter of 200 documents of 200 KB from the loopback service: sign-in, search, downloads and
// the files written into the emptied matter folder.
void BM_MatterDownload(benchmark::State& state)
{
    namespace stub = quarvel::test::dms_stub;
    stub::MatterService service;
    for (int i = 0; i < 200; ++i)
        service.documents.push_back({ std::to_string(i), "Document " + std::to_string(i), i % 4 ? "WORDX" : "ACROBAT", std::string(200 * 1024, static_cast<char>('a' + i % 26)) });
    platform::MemoryCredentialStore store;
    stub::store_credentials(store);
    dms::CredentialsLoader loader;
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-matter-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    dms::MatterJob job;
    job.client_id = "1001";
    job.matter_id = "0042";
    job.folder = *dms::matter_folder(pattern, job.client_id, job.matter_id);
    job.account = service.account();
    job.store = &store;
    job.loader = &loader;
    stdx::AppDirectories directories;
    directories.data_dir = pattern;
    job.directories = directories;
    (void)dms::make_matter_folder(job.folder);
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(job.folder.path))
            std::filesystem::remove(entry.path(), ignored);
        state.ResumeTiming();
        dms::MatterProgress progress;
        auto report = dms::download_matter(job, progress);
        if (!report.errors.empty()) {
            state.SkipWithError(report.errors.front().c_str());
            break;
        }
        written = report.written;
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    state.counters["documents"] = static_cast<double>(written);
    state.SetBytesProcessed(state.iterations() * 200 * 200 * 1024);
}
BENCHMARK(BM_MatterDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}

QUARVEL_BENCHMARK_MAIN()
