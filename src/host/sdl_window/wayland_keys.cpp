/*
 * Turns a wl_keyboard's events into queued key events, each with an SDL scancode, modifiers and
 * the typed character. The listener's handlers run while the connection is dispatched: keymap and
 * modifier events update the xkb state, and presses and releases are read against it. Repeats come
 * from a timerfd instead, and enter the queue when the owner calls take_due_repeats. Until a
 * keymap has compiled, keys are still queued, but with no modifiers, no character and no repeat.
 */
#include "wayland_keys.hpp"

#include <SDL_keycode.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "evdev_keys.hpp"

namespace host::sdl_window {
namespace {

// A Linux key code's XKB key code.
constexpr std::uint32_t xkb_offset = 8;
constexpr std::int64_t nanoseconds_a_millisecond = 1'000'000;
constexpr std::int64_t nanoseconds_a_second = 1'000'000'000;

// The level-three shift (AltGr) of the usual keymaps.
constexpr const char* level_three_modifier = "Mod5";

// Splits the time because tv_nsec must stay below one second: 600 ms becomes 0 s and 600,000,000
// ns, and 1,000,000,000 ns becomes 1 s and 0 ns.
timespec timespec_of(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / nanoseconds_a_second),
            static_cast<long>(nanoseconds % nanoseconds_a_second)};
}

// Characters below the space and DEL type nothing: SDL sends no text for them either.
char32_t typed_character(char32_t character) {
    // Ctrl+A, for example, comes from xkbcommon as U+0001 and becomes 0, the mark for no
    // character.
    return character < U' ' || character == U'\x7F' ? 0 : character;
}

}  // namespace

const wl_keyboard_listener WaylandKeys::listener{
    take_keymap, enter, leave, take_key, take_modifiers, take_repeat_info,
};

WaylandKeys::WaylandKeys(wl_keyboard* keyboard)
    : keyboard_(keyboard),
      context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
      repeat_timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // The listener keeps this pointer, so the object must stay at its address while the keyboard
    // can have events dispatched.
    wl_keyboard_add_listener(keyboard_, &listener, this);
}

WaylandKeys::~WaylandKeys() {
    ::close(repeat_timer_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
    // The release request tells the compositor that the keyboard is no longer used; older versions
    // lack it, and there only the client's proxy is destroyed.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(keyboard_)) >=
        WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard_);
    } else {
        wl_keyboard_destroy(keyboard_);
    }
}

void WaylandKeys::take_due_repeats() {
    std::uint64_t due = 0;
    // The read yields the expirations since the last read and resets them. The timer is
    // non-blocking, so with none due the read fails and nothing is queued.
    if (::read(repeat_timer_, &due, sizeof due) != sizeof due || !is_repeating_) {
        return;
    }
    // A late call catches up: at 25 keys a second, 120 ms of delay can mean three expirations and
    // so three events, all with the modifiers as they are now.
    for (std::uint64_t i = 0; i < due; ++i) {
        events_.push_back(event_of(KeyEvent::Kind::repeat, repeating_key_));
    }
}

void WaylandKeys::take_keymap(void* keys, wl_keyboard*, std::uint32_t format, int fd,
                              std::uint32_t size) {
    auto& self = *static_cast<WaylandKeys*>(keys);
    // A format other than XKB v1 is treated like a failed mapping. The descriptor is closed either
    // way, since a mapping outlives it.
    void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
                     ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                     : MAP_FAILED;
    ::close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    // The text ends with a NUL, which the length counts.
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(self.context_, static_cast<const char*>(text), size - 1,
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ::munmap(text, size);
    // A keymap that does not compile leaves the previous keymap and state in use.
    if (!keymap) {
        return;
    }
    xkb_state_unref(self.state_);
    xkb_keymap_unref(self.keymap_);
    self.keymap_ = keymap;
    self.state_ = xkb_state_new(keymap);
}

// The compositor sends no key release to a surface that lost the focus, so without this a held key
// would repeat on.
void WaylandKeys::leave(void* keys, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<WaylandKeys*>(keys)->stop_repeat();
}

void WaylandKeys::take_key(void* keys, wl_keyboard*, std::uint32_t, std::uint32_t,
                           std::uint32_t key, std::uint32_t state) {
    auto& self = *static_cast<WaylandKeys*>(keys);
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        self.press(key);
    } else {
        self.release(key);
    }
}

void WaylandKeys::take_modifiers(void* keys, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& self = *static_cast<WaylandKeys*>(keys);
    if (self.state_) {
        // The compositor has already worked out the masks, so they are set whole rather than
        // derived from key presses; the group goes in as the locked layout.
        xkb_state_update_mask(self.state_, depressed, latched, locked, 0, 0, group);
    }
}

void WaylandKeys::take_repeat_info(void* keys, wl_keyboard*, std::int32_t rate,
                                   std::int32_t delay) {
    auto& self = *static_cast<WaylandKeys*>(keys);
    // A repeat already running keeps its interval; the new values count from the next
    // start_repeat.
    self.repeat_rate_ = rate;
    self.repeat_delay_ms_ = delay;
}

void WaylandKeys::press(std::uint32_t key) {
    // Noted before the event is built, so that Right Alt's own press already carries KMOD_RALT.
    right_alt_held_ |= key == KEY_RIGHTALT;
    events_.push_back(event_of(KeyEvent::Kind::press, key));
    // The keymap decides which keys repeat. Shift usually does not, so pressing it leaves another
    // key's repeat running, while a repeating key takes the repeat over.
    if (keymap_ && xkb_keymap_key_repeats(keymap_, key + xkb_offset)) {
        start_repeat(key);
    }
}

void WaylandKeys::release(std::uint32_t key) {
    right_alt_held_ &= key != KEY_RIGHTALT;
    events_.push_back(event_of(KeyEvent::Kind::release, key));
    // Letting go of an earlier key must not end the repeat of the one pressed after it.
    if (is_repeating_ && key == repeating_key_) {
        stop_repeat();
    }
}

KeyEvent WaylandKeys::event_of(KeyEvent::Kind kind, std::uint32_t key) const {
    // The offset leads from evdev to XKB codes: KEY_A, 30, is looked up as 38. Releases type
    // nothing, so they carry no character.
    const char32_t character =
        state_ && kind != KeyEvent::Kind::release
            ? typed_character(xkb_state_key_get_utf32(state_, key + xkb_offset))
            : 0;
    return {kind, scancode_of_evdev_key(key), modifiers(), character};
}

// The modifiers as SDL_Keymod has them.
Uint16 WaylandKeys::modifiers() const {
    if (!state_) {
        return KMOD_NONE;
    }
    const auto is_active = [this](const char* name) {
        // The result is negative for a modifier the keymap does not have, which therefore counts
        // as inactive.
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    unsigned modifiers = KMOD_NONE;
    modifiers |= is_active(XKB_MOD_NAME_SHIFT) ? KMOD_LSHIFT : 0;
    modifiers |= is_active(XKB_MOD_NAME_CTRL) ? KMOD_LCTRL : 0;
    modifiers |= is_active(XKB_MOD_NAME_ALT) ? KMOD_LALT : 0;
    modifiers |= right_alt_held_ ? KMOD_RALT : 0;
    modifiers |= is_active(level_three_modifier) ? KMOD_MODE : 0;
    modifiers |= is_active(XKB_MOD_NAME_NUM) ? KMOD_NUM : 0;
    return static_cast<Uint16>(modifiers);
}

void WaylandKeys::start_repeat(std::uint32_t key) {
    // Zero means that the compositor wants no repeat, and would also divide by zero below.
    if (repeat_rate_ <= 0) {
        return;
    }
    repeating_key_ = key;
    is_repeating_ = true;
    // At rate 25 and delay 600 the first expiry comes after 600 ms and the next ones every 40 ms.
    // The delay is at least 1 ms because a zero it_value would disarm the timer.
    const itimerspec timer{
        .it_interval = timespec_of(nanoseconds_a_second / repeat_rate_),
        .it_value =
            timespec_of(std::max<std::int64_t>(repeat_delay_ms_, 1) * nanoseconds_a_millisecond),
    };
    ::timerfd_settime(repeat_timer_, 0, &timer, nullptr);
}

void WaylandKeys::stop_repeat() {
    is_repeating_ = false;
    // An all-zero it_value disarms the timer.
    const itimerspec stopped{};
    ::timerfd_settime(repeat_timer_, 0, &stopped, nullptr);
}

}  // namespace host::sdl_window
