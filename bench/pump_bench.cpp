// The per-frame pump: idle with many open documents, draining a burst of streamed text, and the
// signature check of an update archive.
#include "BenchmarkMain.h"
#include "platform/UpdateSignature.h"
#include "quarvel/application/Pump.h"

#include "platform/TestSigner.h"

#include <cstring>
#include <random>

using namespace quarvel;

namespace {

struct PumpWorld {
    app::DocumentManager documents;
    document::Editor editor;
    document::DefinedTerms defined_terms;
    app::ComparisonTexts comparison;
    app::FrameCommands commands;
    app::AssistantState assistant;
    app::UpdateState update;
    app::PumpState state { documents, editor, defined_terms, comparison, commands, assistant, update, {} };

    explicit PumpWorld(size_t open_documents)
    {
        for (size_t index = 0; index < open_documents; ++index) {
            auto record = document::OpenDocument::blank();
            record.path = "/matters/client/document " + std::to_string(index) + ".docx";
            record.file_name = document::display_file_name(*record.path);
            documents.focus(documents.add_loaded(std::move(record)));
        }
        // The update check is still waiting: the cell is looked at every frame.
        update.status = std::make_shared<app::UpdateStatusCell>();
        // The first frames scan every document once.
        for (int frame = 0; frame < 3; ++frame)
            app::pump_background(state);
    }
};

void BM_PumpIdle(benchmark::State& state)
{
    PumpWorld world(200);
    for (auto _ : state)
        app::pump_background(world.state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PumpIdle)->Unit(benchmark::kMicrosecond);

void BM_PumpAgentBurst(benchmark::State& state)
{
    PumpWorld world(10);
    for (auto _ : state) {
        state.PauseTiming();
        auto channels = assistant::RunChannels::make();
        world.assistant.begin_run(std::move(channels.event_receiver), std::move(channels.contexts));
        world.assistant.streaming_text.clear();
        for (int delta = 0; delta < 10000; ++delta)
            (void)channels.events.send({ assistant::AgentEvent::ContentDelta { "token " } });
        state.ResumeTiming();
        app::pump_background(world.state);
        benchmark::DoNotOptimize(world.assistant.streaming_text.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PumpAgentBurst)->Unit(benchmark::kMicrosecond);

void BM_VerifyUpdate(benchmark::State& state)
{
    std::string archive(size_t(100) << 20, '\0');
    std::mt19937_64 random(42);
    for (size_t offset = 0; offset + 8 <= archive.size(); offset += 8) {
        uint64_t value = random();
        std::memcpy(archive.data() + offset, &value, 8);
    }
    quarvel::test::TestSigner signer;
    auto public_key = signer.public_key();
    auto signature = signer.sign(archive);
    for (auto _ : state) {
        auto verified = platform::UpdateSignature::verify(public_key, archive, signature);
        if (verified.is_error())
            state.SkipWithError("the signature did not verify");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(archive.size()));
}
BENCHMARK(BM_VerifyUpdate)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
