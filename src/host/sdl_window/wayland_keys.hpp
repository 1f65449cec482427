#pragma once

#include <SDL_scancode.h>
#include <SDL_stdinc.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <deque>

namespace host::sdl_window {

// A key event of the compositor's keyboard, as the window's Keyboard takes it: the key by its
// position, the modifiers (SDL_Keymod) and the character that the key gives in the compositor's
// keymap with them (0 for none, and for control characters, which type nothing).
struct KeyEvent {
    enum class Kind { press, repeat, release };
    Kind kind;
    SDL_Scancode key;
    Uint16 modifiers;
    char32_t character;
};

// A seat's wl_keyboard: its key events in the order they came, the modifiers and characters
// from the keymap it sends (read with libxkbcommon), and the auto-repeat of a held key at the
// delay and rate it asks for, made by a timer.
class WaylandKeys {
  public:
    explicit WaylandKeys(wl_keyboard* keyboard);
    ~WaylandKeys();
    WaylandKeys(const WaylandKeys&) = delete;
    WaylandKeys& operator=(const WaylandKeys&) = delete;

    // Becomes readable when an auto-repeat is due: `take_due_repeats` adds it to the events.
    int repeat_fd() const { return repeat_timer_; }
    void take_due_repeats();
    // The key events dispatched so far and not yet taken, oldest first.
    std::deque<KeyEvent>& events() { return events_; }

  private:
    static const wl_keyboard_listener listener;
    static void take_keymap(void* keys, wl_keyboard*, std::uint32_t format, int fd,
                            std::uint32_t size);
    static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void leave(void* keys, wl_keyboard*, std::uint32_t, wl_surface*);
    static void take_key(void* keys, wl_keyboard*, std::uint32_t serial, std::uint32_t time,
                         std::uint32_t key, std::uint32_t state);
    static void take_modifiers(void* keys, wl_keyboard*, std::uint32_t serial,
                               std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group);
    static void take_repeat_info(void* keys, wl_keyboard*, std::int32_t rate, std::int32_t delay);

    void press(std::uint32_t key);
    void release(std::uint32_t key);
    KeyEvent event_of(KeyEvent::Kind kind, std::uint32_t key) const;
    Uint16 modifiers() const;
    void start_repeat(std::uint32_t key);
    void stop_repeat();

    wl_keyboard* keyboard_;
    xkb_context* context_;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::deque<KeyEvent> events_;
    // Right Alt held: SDL tells it apart from the left one.
    bool right_alt_held_ = false;
    // The compositor's repeat: keys a second (0 for none) after the delay in milliseconds.
    std::int32_t repeat_rate_ = 25;
    std::int32_t repeat_delay_ms_ = 600;
    int repeat_timer_;
    // The key that repeats while it is held; none.
    std::uint32_t repeating_key_ = 0;
    bool is_repeating_ = false;
};

}  // namespace host::sdl_window
