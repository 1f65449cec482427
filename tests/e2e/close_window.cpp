// e2e_close_window WINDOW-ID: asks an X window to close as a window manager's close button does,
// by sending it the WM_DELETE_WINDOW message of the WM_PROTOCOLS it takes.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// Looks for the protocol in the list the window itself announces. A zero status means that no list
// could be read, and there is then nothing to free.
bool is_taken(Display* display, Window window, Atom protocol) {
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) == 0) {
        return false;
    }
    const std::span taken(protocols, static_cast<std::size_t>(count));
    // The answer is taken before XFree because the span points into the memory Xlib allocated.
    const bool is_listed = std::ranges::find(taken, protocol) != taken.end();
    XFree(protocols);
    return is_listed;
}

void send_delete_window(Display* display, Window window, Atom delete_window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib send the data as the long values in data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Waits until the server has handled the request, before main closes the connection.
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_close_window WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_close_window: cannot open the display\n");
        return 1;
    }
    // Base 0 accepts a decimal number as well as a hexadecimal one with 0x.
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const bool is_closable = is_taken(display, window, delete_window);
    if (is_closable) {
        send_delete_window(display, window, delete_window);
    } else {
        std::fprintf(stderr, "e2e_close_window: window %s takes no WM_DELETE_WINDOW\n", argv[1]);
    }
    XCloseDisplay(display);
    return is_closable ? 0 : 1;
}
