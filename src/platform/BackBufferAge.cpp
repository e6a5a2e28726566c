#include "platform/BackBufferAge.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GLFW/glfw3.h>

#include <cstring>

#ifndef GLX_BACK_BUFFER_AGE_EXT
#define GLX_BACK_BUFFER_AGE_EXT 0x20F4
#endif

namespace quarvel::platform {

std::optional<unsigned> back_buffer_age()
{
    static bool const supported = glfwExtensionSupported("GLX_EXT_buffer_age") == GLFW_TRUE;
    if (!supported)
        return std::nullopt;
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || drawable == 0)
        return std::nullopt;
    unsigned age = 0;
    glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
    return age;
}

bool swap_keeps_back_buffer()
{
    // Mesa's software rasterizers on the X server (no buffer age told) draw into a buffer of
    // their own that each swap copies to the window whole.
    if (!glXGetCurrentDisplay())
        return false;
    auto const* renderer = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

}
