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
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef min
#undef max
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <bitset>

#include "x11_key_positions.hpp"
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

// A held key event, as small as a keystroke: what is read of a key event (press or release, the
// key, the modifiers and the time) beside what all of them share, which `key_event_rest` keeps.
struct HeldKey {
    std::uint32_t time;
    std::uint16_t state;
    std::uint8_t keycode;
    bool is_press;
};
static_assert(sizeof(HeldKey) == 8);
// Key code 0 is no key's: the record of it marks where the window lost the keyboard's focus, in
// the order of the key events around it.
constexpr std::uint8_t focus_lost = 0;

// The connection whose key events are held, Xlib's own conversion of its key events from the
// protocol, what the key events share (the last one converted), and the key events read but not
// yet taken.
::Display* held_display = nullptr;
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);
WireToEvent convert_key_press = nullptr;
WireToEvent convert_key_release = nullptr;
WireToEvent convert_focus_out = nullptr;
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

// Called by Xlib for each focus-out event it reads, which goes on to its queue: where SDL takes
// it for a loss of the focus (not one to a grab of the keyboard, nor within the window), the keys
// down so far count as released.
Bool note_focus_out(::Display* display, XEvent* event, xEvent* wire) {
    const Bool is_converted = convert_focus_out(display, event, wire);
    const XFocusChangeEvent& focus = event->xfocus;
    if (is_converted && focus.mode != NotifyGrab && focus.mode != NotifyUngrab &&
        focus.detail != NotifyInferior && focus.detail != NotifyPointer) {
        held_keys.push_back({0, 0, focus_lost, false});
    }
    return is_converted;
}

XKeyEvent rebuilt(const HeldKey& key) {
    XKeyEvent event = key_event_rest;
    event.type = key.is_press ? KeyPress : KeyRelease;
    event.time = key.time;
    event.state = key.state;
    event.keycode = key.keycode;
    return event;
}

// The SDL modifier that a modifier key holds down, by the key's SDL key code, which follows the
// layout (Caps Lock made a Control key holds Control); none for other keys.
Uint16 modifier_of(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
            return KMOD_LSHIFT;
        case SDLK_RSHIFT:
            return KMOD_RSHIFT;
        case SDLK_LCTRL:
            return KMOD_LCTRL;
        case SDLK_RCTRL:
            return KMOD_RCTRL;
        case SDLK_LALT:
            return KMOD_LALT;
        case SDLK_RALT:
            return KMOD_RALT;
        case SDLK_LGUI:
            return KMOD_LGUI;
        case SDLK_RGUI:
            return KMOD_RGUI;
        case SDLK_MODE:
            return KMOD_MODE;
        default:
            return KMOD_NONE;
    }
}

// The lock that a press of `key` turns over.
Uint16 lock_of(SDL_Keycode key) {
    switch (key) {
        case SDLK_CAPSLOCK:
            return KMOD_CAPS;
        case SDLK_NUMLOCKCLEAR:
            return KMOD_NUM;
        default:
            return KMOD_NONE;
    }
}

bool is_control_character(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7F;
}

// Makes SDL's key events of the held key events as SDL's X11 driver makes them of the events in
// Xlib's queue: the key by its position (the server's key names), the modifiers as SDL keeps
// them (each Shift, Ctrl, Alt and GUI key down, by its SDL key code, which follows the layout;
// Caps Lock and Num Lock as the event says they are, turned over by the press of the lock key
// itself), and the text that Xlib looks up in the user's layout for a press: none where it is a
// control character (as Control makes of letters), none for a dead key, which composes nothing.
class KeyEventMaker {
  public:
    KeyEventMaker(::Display* display, Uint32 window_id) : display_(display), window_id_(window_id) {
        read_key_positions();
    }

    void read_key_positions() {
        scancodes_ = scancodes_by_key_position(display_);
        num_lock_mask_ = XkbKeysymToModifiers(display_, XK_Num_Lock);
    }

    void add_events_of(const HeldKey& held, std::deque<SDL_Event>& events) {
        const SDL_Scancode key = scancodes_[held.keycode];
        if (held.keycode == focus_lost) {
            release_every_key(events);
        } else if (held.is_press) {
            add_press(key, held, events);
        } else if (key != SDL_SCANCODE_UNKNOWN && keys_down_.test(key)) {
            add_release(key, held.state, events);
        }
    }

  private:
    void add_press(SDL_Scancode key, const HeldKey& held, std::deque<SDL_Event>& events) {
        if (key != SDL_SCANCODE_UNKNOWN) {
            const SDL_Keycode symbol = SDL_GetKeyFromScancode(key);
            const bool is_repeat = keys_down_.test(key);
            keys_down_.set(key);
            modifier_keys_down_ |= modifier_of(symbol);
            const Uint16 turned_over = is_repeat ? Uint16{KMOD_NONE} : lock_of(symbol);
            locks_ = static_cast<Uint16>(locks_in(held.state) ^ turned_over);
            events.push_back(key_event(SDL_KEYDOWN, key, symbol, is_repeat));
        }
        if (std::optional<SDL_Event> text = text_of(rebuilt(held))) {
            events.push_back(*text);
        }
    }

    void add_release(SDL_Scancode key, unsigned state, std::deque<SDL_Event>& events) {
        // The server turns a lock off only at the release of its key, which SDL turned off at
        // its press: at the lock key's release the locks stay those after its press.
        if (lock_of(SDL_GetKeyFromScancode(key)) == KMOD_NONE) {
            locks_ = locks_in(state);
        }
        release(key, events);
    }

    void release(SDL_Scancode key, std::deque<SDL_Event>& events) {
        const SDL_Keycode symbol = SDL_GetKeyFromScancode(key);
        keys_down_.reset(key);
        modifier_keys_down_ &= static_cast<Uint16>(~modifier_of(symbol));
        events.push_back(key_event(SDL_KEYUP, key, symbol, false));
    }

    // As SDL does when its window loses the focus: the keys down are released, as they will be
    // where the focus went.
    void release_every_key(std::deque<SDL_Event>& events) {
        for (std::size_t key = 0; key < keys_down_.size(); ++key) {
            if (keys_down_.test(key)) {
                release(static_cast<SDL_Scancode>(key), events);
            }
        }
    }

    // The locks on in an X event's `state`, which is the one before the event.
    Uint16 locks_in(unsigned state) const {
        Uint16 locks = KMOD_NONE;
        if ((state & LockMask) != 0) {
            locks |= KMOD_CAPS;
        }
        if ((state & num_lock_mask_) != 0) {
            locks |= KMOD_NUM;
        }
        return locks;
    }

    SDL_Event key_event(SDL_EventType type, SDL_Scancode key, SDL_Keycode symbol,
                        bool is_repeat) const {
        SDL_Event event{};
        event.key.type = type;
        event.key.timestamp = SDL_GetTicks();
        event.key.windowID = window_id_;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = is_repeat ? 1 : 0;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = symbol;
        event.key.keysym.mod = static_cast<Uint16>(modifier_keys_down_ | locks_);
        return event;
    }

    std::optional<SDL_Event> text_of(XKeyEvent press) const {
        if (!SDL_IsTextInputActive()) {
            return std::nullopt;
        }
        std::array<char, 4> looked_up{};
        KeySym symbol = NoSymbol;
        const int length =
            XLookupString(&press, looked_up.data(), looked_up.size(), &symbol, nullptr);
        if (length == 1 && is_control_character(looked_up[0])) {
            return std::nullopt;
        }
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        event.text.windowID = window_id_;
        const bool has_character = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(symbol),
                                                      event.text.text, sizeof event.text.text) > 0;
        if (!has_character || is_control_character(event.text.text[0])) {
            return std::nullopt;
        }
        return event;
    }

    ::Display* display_;
    Uint32 window_id_;
    ScancodesOfKeyCodes scancodes_{};
    unsigned num_lock_mask_ = 0;
    std::bitset<SDL_NUM_SCANCODES> keys_down_;
    Uint16 modifier_keys_down_ = KMOD_NONE;
    // Caps Lock and Num Lock, on as the last key event left them.
    Uint16 locks_ = KMOD_NONE;
};

std::optional<KeyEventMaker> key_event_maker;

}  // namespace

void hold_back_key_events(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = window_manager_info(window);
    if (!info || info->subsystem != SDL_SYSWM_X11) {
        return;
    }
    held_display = info->info.x11.display;
    key_event_maker.emplace(held_display, SDL_GetWindowID(window));
    convert_key_press = XESetWireToEvent(held_display, KeyPress, hold_key_event);
    convert_key_release = XESetWireToEvent(held_display, KeyRelease, hold_key_event);
    convert_focus_out = XESetWireToEvent(held_display, FocusOut, note_focus_out);
}

bool has_held_keys() {
    return !held_keys.empty();
}

bool has_queued_events() {
    return held_display && XEventsQueued(held_display, QueuedAlready) > 0;
}

void take_held_key_events(std::size_t most, std::deque<SDL_Event>& events) {
    const auto count = static_cast<std::ptrdiff_t>(std::min(most, held_keys.size()));
    const auto taken = held_keys.begin() + count;
    for (auto key = held_keys.begin(); key != taken; ++key) {
        key_event_maker->add_events_of(*key, events);
    }
    held_keys.erase(held_keys.begin(), taken);
}

void read_key_positions_again() {
    if (key_event_maker) {
        key_event_maker->read_key_positions();
    }
}
#endif

}  // namespace host::sdl_window
