#include "quarvel/Application.h"

namespace quarvel::app {

void Application::start_redline()
{
    background.redline_work.start(original, modified, blackline_mode(), RedlineWork::Place::Focused, messages.errors);
    // A worker that ran in place (tests) built it already: shown in this frame, as before.
    open_built_redlines();
}

void Application::open_built_redlines()
{
    background.redline_work.open_built(document_manager, commands, messages.errors);
}

void Application::frame_step_open_built_redlines(Frame&, FrameHost&)
{
    open_built_redlines();
}

}
