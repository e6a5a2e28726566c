// Text layout throughput: rows of a 1 MB text of mixed paragraphs in Liberation Serif 12 pt,
// 6.5 inches wide, with a warm glyph cache.
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/text/TextLayout.h"
#include "stdx/Allocator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace quarvel::rendering;

namespace {

constexpr float units_per_point = 1.25f;
constexpr size_t text_bytes = 1 << 20;

// Deterministic prose: headings, short and long paragraphs, numbers, hyphens and punctuation.
std::vector<std::string> mixed_paragraphs()
{
    static constexpr std::array<char const*, 40> words = {
        "the", "agreement", "party", "shall", "notwithstanding", "indemnify", "and", "hold",
        "harmless", "of", "any", "claims", "arising", "under", "this", "section", "provided",
        "that", "such", "notice", "is", "given", "within", "thirty", "days", "Licensee",
        "Court", "jurisdiction", "self-executing", "third-party", "hereinafter", "a", "to",
        "in", "respect", "thereof", "pursuant", "Article", "(b)", "§12.3",
    };
    std::vector<std::string> paragraphs;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t total = 0;
    while (total < text_bytes) {
        std::string paragraph;
        uint32_t kind = next() % 10;
        size_t word_count = kind == 0 ? 3 + next() % 5 : kind < 4 ? 15 + next() % 30 : 60 + next() % 140;
        for (size_t w = 0; w < word_count; ++w) {
            if (w > 0)
                paragraph.push_back(' ');
            paragraph.append(words[next() % words.size()]);
            if (next() % 12 == 0)
                paragraph.push_back(',');
            if (next() % 40 == 0)
                paragraph.append(std::to_string(next() % 2000));
        }
        paragraph.push_back('.');
        total += paragraph.size() + 1;
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

void BM_LayoutText(benchmark::State& state)
{
    // As the application does at start-up.
    quarvel::stdx::tune_allocator();
    FontLibrary library = FontLibrary::startup();
    library.add_font("times new roman", FontBytes { std::make_shared<FontData const>(FontData::borrowed(builtin_font_data(BuiltinFontFile::LiberationSerifRegular))), 0 });
    FontSet font_set(1.0f, 8192, library);

    RunFormat format;
    format.font_family = FontFamily::named("times new roman");
    format.font_size = 12 * units_per_point;
    std::vector<std::shared_ptr<TextLayoutJob const>> jobs;
    size_t characters = 0;
    for (auto& paragraph : mixed_paragraphs()) {
        auto job = std::make_shared<TextLayoutJob>();
        job->wrap_width = 6.5f * 72 * units_per_point;
        job->sections.push_back(TextSection { format, 0, static_cast<uint32_t>(paragraph.size()), 0 });
        characters += paragraph.size();
        job->text = std::move(paragraph);
        jobs.push_back(std::move(job));
    }

    size_t rows = 0;
    for (auto const& job : jobs)
        rows += layout_text(font_set, job, {}, Justification::Both).rows.size();

    for (auto _ : state) {
        for (auto const& job : jobs) {
            auto laid_out = layout_text(font_set, job, {}, Justification::Both);
            benchmark::DoNotOptimize(laid_out.rows.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters));
    state.counters["rows"] = double(rows);
    state.counters["chars_per_second"] = benchmark::Counter(double(characters), benchmark::Counter::kIsIterationInvariantRate);
}

}

BENCHMARK(BM_LayoutText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
