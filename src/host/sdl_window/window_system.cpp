// Kept apart because the X11 headers that SDL's window-manager info brings in define macros
// (None, Bool, Status) that clash with ordinary code. That info shows the connection of each
// window system whose library the program is built with.
#ifdef PENTRAIL_X11
#define SDL_VIDEO_DRIVER_X11
#endif
#ifdef PENTRAIL_WAYLAND
#define SDL_VIDEO_DRIVER_WAYLAND
#endif
#define SDL_VIDEO_DRIVER_KMSDRM
#include "window_system.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "host/keys/utf8_decoder.hpp"
#ifdef PENTRAIL_X11
// Xlib's interface for extensions: the hook through which its events are read. It defines min
// and max, which the code here does not use.
#include <X11/Xatom.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#undef min
#undef max
#endif
#ifdef PENTRAIL_WAYLAND
#include <wayland-client.h>

#include "wayland_event_reader.hpp"
#endif

namespace host::sdl_window {

namespace {

std::optional<SDL_SysWMinfo> window_manager_info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        return std::nullopt;
    }
    return info;
}

}  // namespace

int window_system_fd(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> found = window_manager_info(window);
    if (!found) {
        return -1;
    }
    const SDL_SysWMinfo& info = *found;
    switch (info.subsystem) {
#ifdef PENTRAIL_X11
        case SDL_SYSWM_X11:
            return ConnectionNumber(info.info.x11.display);
#endif
#ifdef PENTRAIL_WAYLAND
        case SDL_SYSWM_WAYLAND:
            return wl_display_get_fd(info.info.wl.display);
#endif
        default:
            return -1;
    }
}

#ifdef PENTRAIL_WAYLAND
std::unique_ptr<EventReader> EventReader::for_window(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = window_manager_info(window);
    if (!info || info->subsystem != SDL_SYSWM_WAYLAND) {
        return nullptr;
    }
    return read_wayland_events(info->info.wl.display);
}
#else
std::unique_ptr<EventReader> EventReader::for_window(SDL_Window*) {
    return nullptr;
}
#endif

int graphics_device_fd(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = window_manager_info(window);
    return info && info->subsystem == SDL_SYSWM_KMSDRM ? info->info.kmsdrm.drm_fd : -1;
}

#ifdef PENTRAIL_X11
namespace {

// Characters beyond Latin-1 become '?'.
std::string latin1_of(const char* utf8) {
    std::string text;
    Utf8Decoder decoder;
    for (const char* byte = utf8; *byte; ++byte) {
        if (const std::optional<char32_t> code_point =
                decoder.feed(static_cast<std::uint8_t>(*byte))) {
            text += *code_point <= 0xFF ? static_cast<char>(*code_point) : '?';
        }
    }
    return text;
}

}  // namespace

void set_latin1_title(SDL_Window* window, const char* utf8_title) {
    const std::optional<SDL_SysWMinfo> info = window_manager_info(window);
    if (!info || info->subsystem != SDL_SYSWM_X11) {
        return;
    }
    std::string title = latin1_of(utf8_title);
    XTextProperty property{reinterpret_cast<unsigned char*>(title.data()), XA_STRING, 8,
                           title.size()};
    XSetWMName(info->info.x11.display, info->info.x11.window, &property);
}

namespace {

// Called by Xlib when the connection to the X server is lost; it must not return.
int end_process(Display*) {
    std::quick_exit(0);
}

}  // namespace

void end_quietly_when_the_window_system_goes_away() {
    XSetIOErrorHandler(end_process);
}

namespace {

// A held key event, as small as a keystroke: what SDL reads of a key event (press or release, the
// key, the modifiers and the time) beside what all of them share, which `key_event_rest` keeps.
struct HeldKey {
    std::uint32_t time;
    std::uint16_t state;
    std::uint8_t keycode;
    bool is_press;
};
static_assert(sizeof(HeldKey) == 8);

// The connection whose key events are held, Xlib's own conversion of its key events from the
// protocol, what the key events share (the last one converted), and the key events read but not
// yet let through.
::Display* held_display = nullptr;
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);
WireToEvent convert_key_press = nullptr;
WireToEvent convert_key_release = nullptr;
XKeyEvent key_event_rest{};
std::deque<HeldKey> held_keys;

// Called by Xlib for each key event it reads; false keeps the event out of its queue.
Bool hold_key_event(::Display* display, XEvent* event, xEvent* wire) {
    const bool is_press = (wire->u.u.type & 0x7F) == KeyPress;
    if ((is_press ? convert_key_press : convert_key_release)(display, event, wire)) {
        const XKeyEvent& key = event->xkey;
        key_event_rest = key;
        // The protocol's time, state and key code are of 32, 16 and 8 bits.
        held_keys.push_back({static_cast<std::uint32_t>(key.time),
                             static_cast<std::uint16_t>(key.state),
                             static_cast<std::uint8_t>(key.keycode), is_press});
    }
    return False;
}

XEvent rebuilt(const HeldKey& key) {
    XEvent event{};
    event.xkey = key_event_rest;
    event.xkey.type = key.is_press ? KeyPress : KeyRelease;
    event.xkey.time = key.time;
    event.xkey.state = key.state;
    event.xkey.keycode = key.keycode;
    return event;
}

}  // namespace

void hold_back_key_events(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = window_manager_info(window);
    if (!info || info->subsystem != SDL_SYSWM_X11) {
        return;
    }
    held_display = info->info.x11.display;
    convert_key_press = XESetWireToEvent(held_display, KeyPress, hold_key_event);
    convert_key_release = XESetWireToEvent(held_display, KeyRelease, hold_key_event);
}

bool has_held_keys() {
    return !held_keys.empty();
}

bool has_queued_events() {
    return held_display && XEventsQueued(held_display, QueuedAlready) > 0;
}

std::size_t let_held_keys_through_to_a_release(std::size_t most) {
    if (!held_display) {
        return 0;
    }
    const auto release = std::find_if(held_keys.begin(), held_keys.end(),
                                      [](const HeldKey& key) { return !key.is_press; });
    const auto count = std::min(
        {most, held_keys.size(), static_cast<std::size_t>(release - held_keys.begin()) + 1});
    const auto through = held_keys.begin() + static_cast<std::ptrdiff_t>(count);
    // Each event put back goes before those already there: the newest first.
    for (auto key = std::make_reverse_iterator(through); key != held_keys.rend(); ++key) {
        XEvent event = rebuilt(*key);
        XPutBackEvent(held_display, &event);
    }
    held_keys.erase(held_keys.begin(), through);
    return count;
}
#endif

}  // namespace host::sdl_window
