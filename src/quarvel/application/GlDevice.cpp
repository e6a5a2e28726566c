#include "quarvel/application/GlDevice.h"

#include "platform/PartialFrames.h"
#include "platform/Texture.h"
#include "rendering/fonts/GlyphAtlas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace quarvel::app {

GlDevice::~GlDevice()
{
    if (m_framebuffer != 0) {
        GLuint framebuffer = m_framebuffer;
        glDeleteFramebuffers(1, &framebuffer);
    }
    for (auto const& [texture, size] : m_sizes) {
        GLuint name = GLuint(texture);
        glDeleteTextures(1, &name);
    }
}

rendering::TextureId GlDevice::create_texture(std::string_view, rendering::AtlasImageDelta const& image)
{
    GLuint name = platform::bind_new_texture();
    // Coverage in the red channel, read as white with that alpha.
    GLint swizzle[] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    m_sizes[name] = {};
    update_texture(name, image);
    return name;
}

void GlDevice::update_texture(rendering::TextureId texture, rendering::AtlasImageDelta const& delta)
{
    auto found = m_sizes.find(texture);
    if (found == m_sizes.end())
        return;
    if (size_t(delta.width) * size_t(delta.height) > delta.texels.size())
        return;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (delta.whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(delta.width), GLsizei(delta.height), 0, GL_RED, GL_UNSIGNED_BYTE, delta.texels.empty() ? nullptr : delta.texels.data());
        found->second = { delta.width, delta.height };
        platform::note_texture_changed(GLuint(texture));
        return;
    }
    // A region outside the texture as it is cannot be written.
    if (uint64_t(delta.x) + delta.width > found->second.width || uint64_t(delta.y) + delta.height > found->second.height)
        return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(delta.x), GLint(delta.y), GLsizei(delta.width), GLsizei(delta.height), GL_RED, GL_UNSIGNED_BYTE, delta.texels.data());
    platform::note_texels_changed(GLuint(texture), delta.x, delta.y, delta.width, delta.height, found->second.width, found->second.height);
}

void GlDevice::fill_mesh(rendering::Mesh const&, rendering::TextureId, rendering::Vec2)
{
}

void* GlDevice::paint_into_texture(ImDrawList const& list, uint32_t width, uint32_t height, float pixels_per_point)
{
    if (m_framebuffer_failed || width == 0 || height == 0 || !(pixels_per_point > 0))
        return nullptr;
    if (m_framebuffer == 0) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        m_framebuffer = framebuffer;
        if (m_framebuffer == 0) {
            m_framebuffer_failed = true;
            return nullptr;
        }
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = platform::bind_new_texture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (name == 0)
        return nullptr;
    m_painted[name] = { width, height };
    m_paintings.push_back({ turned(list, height, pixels_per_point), name, width, height, pixels_per_point, {} });
    return reinterpret_cast<void*>(uintptr_t(name));
}

std::unique_ptr<ImDrawList> GlDevice::turned(ImDrawList const& list, uint32_t height, float pixels_per_point)
{
    // The toolkit's renderer puts the top of its display at the framebuffer's top row, and
    // textures are read from the bottom row up: the list is turned upside down.
    std::unique_ptr<ImDrawList> copy(list.CloneOutput());
    float const height_points = float(height) / pixels_per_point;
    for (auto& vertex : copy->VtxBuffer)
        vertex.pos.y = height_points - vertex.pos.y;
    for (auto& command : copy->CmdBuffer)
        command.ClipRect = ImVec4(command.ClipRect.x, height_points - command.ClipRect.w, command.ClipRect.z, height_points - command.ClipRect.y);
    return copy;
}

bool GlDevice::repaint_texture(void* texture, ImDrawList const& list, uint32_t width, uint32_t height, float pixels_per_point, std::vector<platform::DamageRect> const& parts)
{
    auto const name = uint32_t(reinterpret_cast<uintptr_t>(texture));
    auto found = m_painted.find(name);
    if (m_framebuffer_failed || found == m_painted.end() || found->second.width != width || found->second.height != height || !(pixels_per_point > 0))
        return false;
    if (parts.empty())
        return true;
    // A painting of the same texture still waiting is taken over.
    std::erase_if(m_paintings, [&](Painting const& painting) { return painting.texture == name; });
    // The parts counted from the texture's top are rows from its bottom in the list turned over.
    std::vector<platform::DamageRect> turned_parts;
    for (auto const& part : parts)
        turned_parts.push_back({ part.x0, int(height) - part.y1, part.x1, int(height) - part.y0 });
    m_paintings.push_back({ turned(list, height, pixels_per_point), name, width, height, pixels_per_point, std::move(turned_parts) });
    return true;
}

void GlDevice::paint_textures()
{
    if (m_paintings.empty())
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint viewport[4] {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    for (auto& painting : std::exchange(m_paintings, {})) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, painting.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            continue;
        glViewport(0, 0, GLsizei(painting.width), GLsizei(painting.height));
        ImDrawList* lists[] = { painting.list.get() };
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalVtxCount = painting.list->VtxBuffer.Size;
        data.TotalIdxCount = painting.list->IdxBuffer.Size;
        data.DisplayPos = ImVec2(0, 0);
        data.DisplaySize = ImVec2(float(painting.width) / painting.pixels_per_point, float(painting.height) / painting.pixels_per_point);
        data.FramebufferScale = ImVec2(painting.pixels_per_point, painting.pixels_per_point);
        platform::FrameDamage::snap_clip_rects(data);
        float const clear[4] = { 0, 0, 0, 0 };
        if (painting.parts.empty()) {
            platform::draw_in_parts(data, { { 0, 0, int(painting.width), int(painting.height) } }, int(painting.height), clear);
            platform::note_texture_changed(painting.texture);
            continue;
        }
        platform::draw_in_parts(data, painting.parts, int(painting.height), clear);
        // Rows from the bottom of the list turned over are rows from the top of the texture.
        for (auto const& part : painting.parts)
            platform::note_texels_changed(painting.texture, uint32_t(part.x0), painting.height - uint32_t(part.y1), uint32_t(part.width()), uint32_t(part.height()), painting.width, painting.height);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

std::optional<std::pair<uint32_t, uint32_t>> GlDevice::size_of(rendering::TextureId texture) const
{
    auto found = m_sizes.find(texture);
    if (found == m_sizes.end())
        return std::nullopt;
    return std::pair { found->second.width, found->second.height };
}

}
