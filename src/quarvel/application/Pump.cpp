#include "quarvel/Application.h"

namespace quarvel::app {

// Step 9 of the frame: the background pump (update check, assistant, comparisons) takes in
// what the worker threads left. Nothing runs in the background yet.
void Application::pump_background()
{
}

}
