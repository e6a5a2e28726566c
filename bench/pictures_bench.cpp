// Hostile pictures decoded as a document's pictures are, within the program's limits: each is
// refused at the limit it passes or kept to the frames the limits allow, in time that the
// limits bound rather than the picture's size.
#include "pictures/Decode.h"
#include "support/AnimatedPictures.h"
#include "support/HostilePictures.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace quarvel;

// A GIF (0) and a WebP (1) of a million frames of no or tiny delays; an SVG whose references
// fan out to a billion rectangles (2); an EMF of 200,000 rectangles over its frame (3); a WMF
// of 200,000 rectangles (4); an EMF of 30 bitmaps of 16 million pixels (5).
std::string hostile_picture(int64_t kind)
{
    switch (kind) {
    case 0:
        return test::gif_of_many_frames(1'000'000);
    case 1:
        return test::webp_of_many_frames(1'000'000);
    case 2:
        return test::use_fan_out_svg(9, 10);
    case 3:
        return test::emf_rectangles(200'000);
    case 4:
        return test::wmf_rectangles(200'000);
    default:
        return test::emf_bitmaps(30, 4096);
    }
}

void BM_DecodeHostilePicture(benchmark::State& state)
{
    std::string const bytes = hostile_picture(state.range(0));
    size_t frames = 0;
    bool refused = false;
    for (auto _ : state) {
        auto decoded = pictures::decode_picture(bytes, 512);
        refused = decoded.is_error();
        frames = refused ? 0 : decoded.value().frames.size();
        benchmark::DoNotOptimize(refused);
    }
    state.counters["kb"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["refused"] = refused ? 1.0 : 0.0;
}
BENCHMARK(BM_DecodeHostilePicture)->ArgName("kind")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}

QUARVEL_BENCHMARK_MAIN()
