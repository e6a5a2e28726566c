/*
 * Redraws the damaged parts of a frame and leaves the other pixels standing. draw() is the way in:
 * it picks the target on the first frame of nonzero size, asks m_damage which parts changed, hands
 * them to draw_in_parts() and counts their pixels in drew(). If the back buffer does not keep its
 * content, ready() supplies a framebuffer that does, and draw() copies it over after drawing.
 */
#include "platform/PartialFrames.h"

#include "platform/BackBufferAge.h"
#include "platform/Texture.h"

// Must stand before the GL headers, since glext.h declares its function prototypes on this
// condition.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

namespace quarvel::platform {

PartialFrames::~PartialFrames()
{
    if (m_framebuffer != 0) {
        GLuint framebuffer = m_framebuffer;
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (m_colour != 0) {
        GLuint colour = m_colour;
        glDeleteRenderbuffers(1, &colour);
    }
}

// Makes or resizes the kept framebuffer and says whether it can be drawn into. A failure is
// remembered in m_failed, so later frames do not try again.
bool PartialFrames::ready(int width, int height)
{
    if (m_failed)
        return false;
    if (m_framebuffer != 0 && width == m_width && height == m_height)
        return true;
    if (m_framebuffer == 0) {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        m_framebuffer = framebuffer;
        m_colour = colour;
        if (m_framebuffer == 0 || m_colour == 0) {
            m_failed = true;
            return false;
        }
    }
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    bool const complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        m_failed = true;
        return false;
    }
    m_width = width;
    m_height = height;
    // The kept frame is gone with the old size.
    m_damage.forget();
    return true;
}

void draw_in_parts(ImDrawData& frame, std::vector<DamageRect> const& parts, int height, float const (&clear)[4])
{
    if (parts.empty())
        return;
    // Saved because each part overwrites the clip rectangles: the next part must narrow the
    // originals, and the last loop puts them back.
    std::vector<ImVec4> clips;
    for (int list = 0; list < frame.CmdListsCount; ++list)
        for (ImDrawCmd const& command : frame.CmdLists[list]->CmdBuffer)
            clips.push_back(command.ClipRect);
    ImVec2 const scale = frame.FramebufferScale;
    for (auto const& part : parts) {
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom: at a height of 600, a part with y0 100 and y1 150
        // starts at row 450.
        glScissor(part.x0, height - part.y1, part.width(), part.height());
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // Parts are in device pixels, clip rectangles in display units: with a scale of 2, an x0
        // of 100 lies 50 right of DisplayPos.x.
        ImVec4 const narrowed { frame.DisplayPos.x + float(part.x0) / scale.x, frame.DisplayPos.y + float(part.y0) / scale.y, frame.DisplayPos.x + float(part.x1) / scale.x,
            frame.DisplayPos.y + float(part.y1) / scale.y };
        size_t at = 0;
        for (int list = 0; list < frame.CmdListsCount; ++list) {
            for (ImDrawCmd& command : frame.CmdLists[list]->CmdBuffer) {
                ImVec4 const& clip = clips[at++];
                // Where a command lies outside the part, the result is empty or inverted, and the
                // ImGui backend skips it.
                command.ClipRect = ImVec4(std::max(clip.x, narrowed.x), std::max(clip.y, narrowed.y), std::min(clip.z, narrowed.z), std::min(clip.w, narrowed.w));
            }
        }
        ImGui_ImplOpenGL3_RenderDrawData(&frame);
    }
    size_t at = 0;
    for (int list = 0; list < frame.CmdListsCount; ++list)
        for (ImDrawCmd& command : frame.CmdLists[list]->CmdBuffer)
            command.ClipRect = clips[at++];
}

void PartialFrames::drew(std::vector<DamageRect> const& parts)
{
    m_last_pixels = 0;
    // Each side is widened before multiplying, so the product is formed in 64 bits.
    for (auto const& part : parts)
        m_last_pixels += uint64_t(part.width()) * uint64_t(part.height());
    m_total_pixels += m_last_pixels;
}

void PartialFrames::draw(ImDrawData& frame, int width, int height, float const (&fill)[3])
{
    FrameDamage::snap_clip_rects(frame);
    auto const changes = take_texture_changes();
    if (width <= 0 || height <= 0)
        return;
    float const clear[4] = { fill[0], fill[1], fill[2], 1.0f };
    std::vector<DamageRect> const everything { { 0, 0, width, height } };
    if (m_target == Target::Unknown) {
        m_age_told = back_buffer_age().has_value();
        m_target = m_age_told || swap_keeps_back_buffer() ? Target::BackBuffer : Target::Kept;
    }
    if (m_target == Target::BackBuffer) {
        // When the age is told, these parts stand only if it is 1; an empty optional differs from
        // 1 and so draws everything too.
        auto parts = m_damage.update(frame, changes);
        // A back buffer older than the last frame is drawn whole.
        if (m_age_told && back_buffer_age() != 1u)
            parts = everything;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        draw_in_parts(frame, parts, height, clear);
        drew(parts);
        return;
    }
    if (!ready(width, height)) {
        glViewport(0, 0, width, height);
        draw_in_parts(frame, everything, height, clear);
        m_last_pixels = uint64_t(width) * uint64_t(height);
        m_total_pixels += m_last_pixels;
        return;
    }
    // Must follow ready(), which forgets the damage history when the storage is new or resized, so
    // that this frame fills it whole.
    auto const parts = m_damage.update(frame, changes);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, width, height);
    draw_in_parts(frame, parts, height, clear);
    drew(parts);
    // The back buffer may hold anything after a swap: the whole kept frame is copied into it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}
