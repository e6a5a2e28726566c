/*
 * Plays keyboard and wheel input into an X display through XTest, over a connection of its own
 * that is opened and closed within the call. Both entry points get that connection from one helper
 * and return false when it gives none. They sleep on the calling thread between events, so a call
 * lasts at least the sum of its spacings.
 */
#include "OtherClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <thread>

namespace quarvel::test {
namespace {

// A connection with the XTest extension; none when the display lacks it.
Display* open_with_xtest(std::string const& display_name)
{
    Display* connection = XOpenDisplay(display_name.c_str());
    if (!connection)
        return nullptr;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection, &event_base, &error_base, &major, &minor)) {
        // The caller sees only null here, so the connection must be closed before returning.
        XCloseDisplay(connection);
        return nullptr;
    }
    return connection;
}

}

bool type_letters_from_other_client(std::string const& display_name, std::string const& letters, std::chrono::milliseconds spacing)
{
    Display* connection = open_with_xtest(display_name);
    if (!connection)
        return false;
    bool typed = true;
    for (size_t i = 0; typed && i < letters.size(); ++i) {
        // X names a letter's keysym by the letter itself, but a blank by the word "space". No
        // Shift is pressed, so a capital would arrive as its key's lower-case letter.
        char const name[2] = { letters[i], 0 };
        KeyCode const code = XKeysymToKeycode(connection, XStringToKeysym(letters[i] == ' ' ? "space" : name));
        typed = code != 0;
        XTestFakeKeyEvent(connection, code, True, CurrentTime);
        XTestFakeKeyEvent(connection, code, False, CurrentTime);
        // Sends the buffered press and release before the sleep; otherwise they could wait in Xlib
        // and arrive bunched with later ones.
        XSync(connection, False);
        std::this_thread::sleep_for(spacing);
    }
    XCloseDisplay(connection);
    return typed;
}

bool turn_wheel_with_ctrl_from_other_client(std::string const& display_name, int notches, std::chrono::milliseconds spacing)
{
    Display* connection = open_with_xtest(display_name);
    if (!connection)
        return false;
    KeyCode const control = XKeysymToKeycode(connection, XStringToKeysym("Control_L"));
    bool const turned = control != 0;
    if (turned) {
        XTestFakeKeyEvent(connection, control, True, CurrentTime);
        XSync(connection, False);
        // Buttons 4 and 5 are the wheel's turns up and down.
        unsigned const button = notches < 0 ? 4 : 5;
        // With notches at -3, button 4 is clicked three times; at 0, Ctrl is just pressed and
        // released.
        for (int i = 0; i < std::abs(notches); ++i) {
            std::this_thread::sleep_for(spacing);
            XTestFakeButtonEvent(connection, button, True, CurrentTime);
            XTestFakeButtonEvent(connection, button, False, CurrentTime);
            XSync(connection, False);
        }
        // Keeps Ctrl down for one more spacing after the last turn.
        std::this_thread::sleep_for(spacing);
        XTestFakeKeyEvent(connection, control, False, CurrentTime);
        XSync(connection, False);
    }
    XCloseDisplay(connection);
    return turned;
}

}
