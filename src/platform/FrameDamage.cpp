/*
 * Finds which parts of a Dear ImGui frame differ from the frame before by hashing, for each screen
 * tile, the triangles whose bounds touch it. FrameDamage::update walks the draw lists once, folds
 * each triangle into its tiles and marks the tiles that show changed texels. Marked tiles become
 * rectangles in tile_rects, are reduced in number by merge_down and are scaled to device pixels
 * last. The hashes in m_tiles carry over to the next call, so update has to see every frame that
 * is drawn, after snap_clip_rects has rounded its clip rectangles.
 */
#include "platform/FrameDamage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include <imgui.h>

namespace quarvel::platform {

namespace {

// Start value of every tile and of each command's hash. A tile that no triangle touches keeps it
// in both frames and so compares equal.
constexpr uint64_t hash_seed = 0x9e3779b97f4a7c15ULL;

// Depends on order: mixing A then B gives another result than B then A, so two overlapping
// triangles that swap places in the draw order count as a change.
uint64_t mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdULL;
}

// Hashes the bit patterns of the floats, two to a 64-bit word, so the smallest move, texture shift
// or colour change shows. 0.0 and -0.0 hash differently, which costs at most a needless redraw.
uint64_t mix_vertex(uint64_t hash, ImDrawVert const& vertex)
{
    hash = mix(hash, (uint64_t(std::bit_cast<uint32_t>(vertex.pos.x)) << 32) | std::bit_cast<uint32_t>(vertex.pos.y));
    hash = mix(hash, (uint64_t(std::bit_cast<uint32_t>(vertex.uv.x)) << 32) | std::bit_cast<uint32_t>(vertex.uv.y));
    return mix(hash, vertex.col);
}

// False for NaN too, as NaN equals nothing.
bool whole(float value)
{
    return value == std::round(value);
}

// Merges tiles marked in `marked` (tiles_x a row) into rectangles in tiles: runs along each row,
// then runs of equal width in consecutive rows.
std::vector<DamageRect> tile_rects(std::vector<bool> const& marked, int tiles_x, int tiles_y)
{
    std::vector<DamageRect> rects;
    // Indices into `rects` of the rectangles that reach down to the row before; no others may
    // still grow.
    std::vector<size_t> open;
    for (int y = 0; y < tiles_y; ++y) {
        std::vector<size_t> row;
        for (int x = 0; x < tiles_x;) {
            if (!marked[size_t(y) * size_t(tiles_x) + size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < tiles_x && marked[size_t(y) * size_t(tiles_x) + size_t(end)])
                ++end;
            // A run extends the rectangle above it only when both ends match: tiles 2 to 5 under 2
            // to 5 grow it by a row, 2 to 6 under 2 to 5 start a new one.
            auto above = std::find_if(open.begin(), open.end(), [&](size_t index) { return rects[index].x0 == x && rects[index].x1 == end; });
            if (above != open.end()) {
                rects[*above].y1 = y + 1;
                row.push_back(*above);
            } else {
                rects.push_back({ x, y, end, y + 1 });
                row.push_back(rects.size() - 1);
            }
            x = end;
        }
        // A rectangle not continued in this row is dropped here, so an equal run below a gap
        // starts afresh.
        open = std::move(row);
    }
    return rects;
}

// The bounding box of both, which may cover tiles that neither holds: more is drawn than needed,
// but nothing is missed.
DamageRect united(DamageRect const& a, DamageRect const& b)
{
    return { std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1) };
}

// Widened before multiplying, so a large frame cannot overflow int.
int64_t area(DamageRect const& rect)
{
    return int64_t(rect.width()) * rect.height();
}

// Merges the pair whose union adds the least area until at most `most` are left.
void merge_down(std::vector<DamageRect>& rects, size_t most)
{
    // `most` must be at least 1, since a single rectangle has no partner to merge with. Each round
    // tries every pair, so the cost grows steeply with the number of rectangles.
    while (rects.size() > most) {
        size_t best_a = 0;
        size_t best_b = 1;
        int64_t best = INT64_MAX;
        for (size_t a = 0; a < rects.size(); ++a) {
            for (size_t b = a + 1; b < rects.size(); ++b) {
                // Single tiles at x 0 and x 3 of one row have a union of 4 tiles, so merging them
                // adds 4 - 1 - 1 = 2. The result is negative when the two overlap, as earlier
                // unions can.
                int64_t const added = area(united(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
                if (added < best) {
                    best = added;
                    best_a = a;
                    best_b = b;
                }
            }
        }
        rects[best_a] = united(rects[best_a], rects[best_b]);
        // best_b is always the larger index, so erasing it does not move the union just stored at
        // best_a.
        rects.erase(rects.begin() + std::ptrdiff_t(best_b));
    }
}

}

// A scale of 1 or 2 passes, 1.5 does not; zero, negative and NaN scales fail as well.
bool FrameDamage::drawable_in_parts(ImDrawData const& frame)
{
    return frame.FramebufferScale.x > 0 && frame.FramebufferScale.y > 0 && whole(frame.FramebufferScale.x) && whole(frame.FramebufferScale.y) && whole(frame.DisplayPos.x) && whole(frame.DisplayPos.y);
}

// Rounds in device pixels counted from DisplayPos, then converts back to the frame's units: at
// scale 2 and corner 0, 10.3 becomes round(20.6) / 2 = 10.5.
void FrameDamage::snap_clip_rects(ImDrawData& frame)
{
    ImVec2 const scale = frame.FramebufferScale;
    // Keeps the division in `snap` away from a zero scale; written as a negation so that NaN
    // returns too.
    if (!(scale.x > 0 && scale.y > 0))
        return;
    auto snap = [](float value, float offset, float by) { return std::round((value - offset) * by) / by + offset; };
    for (int list = 0; list < frame.CmdListsCount; ++list) {
        for (ImDrawCmd& command : frame.CmdLists[list]->CmdBuffer) {
            command.ClipRect.x = snap(command.ClipRect.x, frame.DisplayPos.x, scale.x);
            command.ClipRect.y = snap(command.ClipRect.y, frame.DisplayPos.y, scale.y);
            command.ClipRect.z = snap(command.ClipRect.z, frame.DisplayPos.x, scale.x);
            command.ClipRect.w = snap(command.ClipRect.w, frame.DisplayPos.y, scale.y);
        }
    }
}

// Builds the new tile hashes beside the old ones, compares the two and then replaces the old.
// Every path either stores the hashes of this frame or clears them, so a later frame is not
// compared with one older than its predecessor.
std::vector<DamageRect> FrameDamage::update(ImDrawData const& frame, std::vector<TextureChange> const& changes)
{
    ImVec2 const scale = frame.FramebufferScale;
    int const width = int(std::lround(frame.DisplaySize.x * scale.x));
    int const height = int(std::lround(frame.DisplaySize.y * scale.y));
    if (width <= 0 || height <= 0) {
        forget();
        return {};
    }
    DamageRect const everything { 0, 0, width, height };
    if (!drawable_in_parts(frame)) {
        forget();
        return { everything };
    }
    // Rounded up so that a partial tile covers the rest: a width of 100 gives 131 / 32 = 4 tiles,
    // the last one 4 pixels wide.
    int const tiles_x = (width + tile_side - 1) / tile_side;
    int const tiles_y = (height + tile_side - 1) / tile_side;
    size_t const tile_count = size_t(tiles_x) * size_t(tiles_y);
    std::vector<uint64_t> tiles(tile_count, hash_seed);
    std::vector<bool> changed(tile_count, false);

    // Grouped by texture so that each command needs one lookup. The pointers refer into `changes`,
    // which outlives the map.
    std::unordered_map<void*, std::vector<TextureChange const*>> changed_textures;
    for (auto const& change : changes)
        changed_textures[change.texture].push_back(&change);

    // The tiles that a rectangle of device pixels touches.
    auto for_tiles = [&](float x0, float y0, float x1, float y1, auto&& visit) {
        // The far edge is excluded: x1 = 64 gives 63 / 32 = 1, while 64.2 is rounded up to 65 and
        // reaches tile 2. The clamps keep the indices inside the grid.
        int const tx0 = std::max(0, int(std::floor(x0)) / tile_side);
        int const ty0 = std::max(0, int(std::floor(y0)) / tile_side);
        int const tx1 = std::min(tiles_x - 1, (int(std::ceil(x1)) - 1) / tile_side);
        int const ty1 = std::min(tiles_y - 1, (int(std::ceil(y1)) - 1) / tile_side);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                visit(size_t(ty) * size_t(tiles_x) + size_t(tx));
    };

    bool callback = false;
    for (int list_index = 0; list_index < frame.CmdListsCount && !callback; ++list_index) {
        ImDrawList const& list = *frame.CmdLists[list_index];
        for (ImDrawCmd const& command : list.CmdBuffer) {
            if (command.UserCallback) {
                callback = true;
                break;
            }
            // The clip rectangle in device pixels, cut to the frame. This cut version is hashed,
            // so a change of the part outside the frame marks nothing.
            float const cx0 = std::max(0.0f, (command.ClipRect.x - frame.DisplayPos.x) * scale.x);
            float const cy0 = std::max(0.0f, (command.ClipRect.y - frame.DisplayPos.y) * scale.y);
            float const cx1 = std::min(float(width), (command.ClipRect.z - frame.DisplayPos.x) * scale.x);
            float const cy1 = std::min(float(height), (command.ClipRect.w - frame.DisplayPos.y) * scale.y);
            // A command clipped to nothing stays out of the hashes, so changes in hidden content
            // cause no redraw.
            if (!(cx1 > cx0 && cy1 > cy0))
                continue;
            void* const texture = reinterpret_cast<void*>(command.TextureId);
            uint64_t base = mix(hash_seed, uint64_t(reinterpret_cast<uintptr_t>(texture)));
            base = mix(base, (uint64_t(std::bit_cast<uint32_t>(cx0)) << 32) | std::bit_cast<uint32_t>(cy0));
            base = mix(base, (uint64_t(std::bit_cast<uint32_t>(cx1)) << 32) | std::bit_cast<uint32_t>(cy1));
            auto const found = changed_textures.find(texture);
            auto const* texture_changes = found == changed_textures.end() ? nullptr : &found->second;
            size_t const end = std::min(size_t(command.IdxOffset) + command.ElemCount, size_t(list.IdxBuffer.Size));
            for (size_t i = command.IdxOffset; i + 3 <= end; i += 3) {
                ImDrawVert const* vertices[3];
                bool valid = true;
                for (size_t k = 0; k < 3; ++k) {
                    // Indices count from the command's VtxOffset. A triangle with an index past
                    // the vertex buffer is skipped whole.
                    size_t const index = size_t(list.IdxBuffer[int(i + k)]) + command.VtxOffset;
                    valid = valid && index < size_t(list.VtxBuffer.Size);
                    vertices[k] = valid ? &list.VtxBuffer[int(index)] : nullptr;
                }
                if (!valid)
                    continue;
                float x0 = std::min({ vertices[0]->pos.x, vertices[1]->pos.x, vertices[2]->pos.x });
                float y0 = std::min({ vertices[0]->pos.y, vertices[1]->pos.y, vertices[2]->pos.y });
                float x1 = std::max({ vertices[0]->pos.x, vertices[1]->pos.x, vertices[2]->pos.x });
                float y1 = std::max({ vertices[0]->pos.y, vertices[1]->pos.y, vertices[2]->pos.y });
                // The triangle's bounding box within the clip rectangle. It may reach tiles the
                // triangle itself misses, which marks too many tiles rather than too few.
                x0 = std::max(cx0, (x0 - frame.DisplayPos.x) * scale.x);
                y0 = std::max(cy0, (y0 - frame.DisplayPos.y) * scale.y);
                x1 = std::min(cx1, (x1 - frame.DisplayPos.x) * scale.x);
                y1 = std::min(cy1, (y1 - frame.DisplayPos.y) * scale.y);
                if (!(x1 > x0 && y1 > y0))
                    continue;
                // Hashes the vertices uncut: moving a corner outside the clip rectangle can still
                // alter the colours and texels inside it.
                uint64_t hash = base;
                for (auto const* vertex : vertices)
                    hash = mix_vertex(hash, *vertex);
                for_tiles(x0, y0, x1, y1, [&](size_t tile) { tiles[tile] = mix(tiles[tile], hash); });
                if (!texture_changes)
                    continue;
                for (auto const* change : *texture_changes) {
                    if (change->whole) {
                        for_tiles(x0, y0, x1, y1, [&](size_t tile) { changed[tile] = true; });
                        continue;
                    }
                    // Where the changed texels fall on the screen: the triangle maps texture
                    // coordinates to positions affinely.
                    ImVec2 const p0 = vertices[0]->pos, p1 = vertices[1]->pos, p2 = vertices[2]->pos;
                    ImVec2 const t0 = vertices[0]->uv, t1 = vertices[1]->uv, t2 = vertices[2]->uv;
                    float const u0 = std::max(change->u0, std::min({ t0.x, t1.x, t2.x }));
                    float const v0 = std::max(change->v0, std::min({ t0.y, t1.y, t2.y }));
                    float const u1 = std::min(change->u1, std::max({ t0.x, t1.x, t2.x }));
                    float const v1 = std::min(change->v1, std::max({ t0.y, t1.y, t2.y }));
                    // Equal edges must pass: a triangle that takes its colour from one texel has
                    // the same texture coordinates at all corners, so u0 == u1 there.
                    if (u1 < u0 || v1 < v0)
                        continue;
                    double const du1 = t1.x - t0.x, dv1 = t1.y - t0.y, du2 = t2.x - t0.x, dv2 = t2.y - t0.y;
                    double const determinant = du1 * dv2 - du2 * dv1;
                    // The fallback is the triangle's whole visible box, used when its texture
                    // coordinates span no area and the map below has no inverse.
                    float mx0 = x0, my0 = y0, mx1 = x1, my1 = y1;
                    if (std::abs(determinant) > 1e-12) {
                        // Position = p0 + a * (uv - t0), a the 2 x 2 map from texture to screen.
                        double const ax_u = ((p1.x - p0.x) * dv2 - (p2.x - p0.x) * dv1) / determinant;
                        double const ax_v = ((p2.x - p0.x) * du1 - (p1.x - p0.x) * du2) / determinant;
                        double const ay_u = ((p1.y - p0.y) * dv2 - (p2.y - p0.y) * dv1) / determinant;
                        double const ay_v = ((p2.y - p0.y) * du1 - (p1.y - p0.y) * du2) / determinant;
                        // An affine map turns the rectangle of texels into a parallelogram, so its
                        // four corners give the bounds. With u 0 to 0.5 drawn across x 100 to 164,
                        // ax_u is 128, and a change from u 0.25 to 0.5 covers x 132 to 164.
                        double lo_x = 1e30, lo_y = 1e30, hi_x = -1e30, hi_y = -1e30;
                        for (float u : { u0, u1 }) {
                            for (float v : { v0, v1 }) {
                                double const x = p0.x + ax_u * (u - t0.x) + ax_v * (v - t0.y);
                                double const y = p0.y + ay_u * (u - t0.x) + ay_v * (v - t0.y);
                                lo_x = std::min(lo_x, x);
                                lo_y = std::min(lo_y, y);
                                hi_x = std::max(hi_x, x);
                                hi_y = std::max(hi_y, y);
                            }
                        }
                        // A pixel beside the texels reads them too when the texture is filtered.
                        mx0 = std::max(x0, float((lo_x - frame.DisplayPos.x) * scale.x) - 1);
                        my0 = std::max(y0, float((lo_y - frame.DisplayPos.y) * scale.y) - 1);
                        mx1 = std::min(x1, float((hi_x - frame.DisplayPos.x) * scale.x) + 1);
                        my1 = std::min(y1, float((hi_y - frame.DisplayPos.y) * scale.y) + 1);
                    }
                    if (mx1 > mx0 && my1 > my0)
                        for_tiles(mx0, my0, mx1, my1, [&](size_t tile) { changed[tile] = true; });
                }
            }
        }
    }

    // The scale belongs in the key because 400 x 300 at scale 2 and 800 x 600 at scale 1 have the
    // same pixel size and tile count.
    uint64_t const frame_key = mix(mix(uint64_t(width), uint64_t(height)), mix(std::bit_cast<uint32_t>(scale.x), std::bit_cast<uint32_t>(scale.y)));
    // A change that names no texture cannot be matched to commands, so it counts for the whole
    // frame.
    bool const all_textures = std::any_of(changes.begin(), changes.end(), [](TextureChange const& change) { return change.texture == nullptr; });
    bool const whole_frame = callback || all_textures || m_tiles.size() != tile_count || m_width != width || m_height != height || m_frame_key != frame_key;
    m_width = width;
    m_height = height;
    m_frame_key = frame_key;
    // The scan stopped at the callback, so the new hashes are incomplete; clearing them makes the
    // next frame whole as well.
    if (callback) {
        m_tiles.clear();
        return { everything };
    }
    if (whole_frame) {
        m_tiles = std::move(tiles);
        return { everything };
    }
    size_t marked = 0;
    for (size_t tile = 0; tile < tile_count; ++tile) {
        // A texture updated in place leaves the hash as it was, since the hash holds the texture's
        // id and not its texels; `changed` from the scan covers that case.
        changed[tile] = changed[tile] || tiles[tile] != m_tiles[tile];
        marked += changed[tile] ? 1 : 0;
    }
    m_tiles = std::move(tiles);
    if (marked == 0)
        return {};
    // Most of the frame changed: drawn whole in one pass.
    if (marked * 10 >= tile_count * 7)
        return { everything };
    auto rects = tile_rects(changed, tiles_x, tiles_y);
    // Past 32 rectangles the pair search of merge_down would cost too much, so one bounding box
    // stands for all.
    if (rects.size() > 4 * most_rects) {
        DamageRect bound = rects.front();
        for (auto const& rect : rects)
            bound = united(bound, rect);
        rects = { bound };
    }
    merge_down(rects, most_rects);
    // The grid can reach past the frame: at a width of 100, a far edge of 4 tiles is 128 and is
    // cut to 100.
    for (auto& rect : rects)
        rect = { rect.x0 * tile_side, rect.y0 * tile_side, std::min(width, rect.x1 * tile_side), std::min(height, rect.y1 * tile_side) };
    return rects;
}

}
