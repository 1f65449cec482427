#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <optional>

#include "host/keys/keystroke_queue.hpp"
#include "host/keys/pc_keyboard.hpp"
#include "pc/keystroke.hpp"

namespace host::sdl_window {

// What key presses ask of the window itself, not of the program.
class WindowCommands {
  public:
    // Print Screen.
    virtual void save_picture() = 0;
    // Alt+Enter.
    virtual void switch_full_screen() = 0;

  protected:
    ~WindowCommands() = default;
};

// Turns the keyboard events of an SDL window into the keystrokes a PC BIOS with a 101/102-key
// keyboard delivers. Feed it every event in the order SDL sends them; `modifiers` is the event's
// SDL_Keymod state.
class Keyboard {
  public:
    // The keystroke of a key press or auto-repeat; none when the key gives no keystroke, or when
    // its character is still to come from the text input that follows.
    std::optional<pc::Keystroke> key_down(SDL_Scancode key, Uint16 modifiers);
    // A key press or auto-repeat (`is_repeat`) in `window`: its key_down's keystroke into
    // `keys`, or the window's command, which an auto-repeat does not ask again.
    void press_in_window(SDL_Scancode key, Uint16 modifiers, bool is_repeat, WindowCommands& window,
                         KeystrokeQueue& keys);
    // The keystroke of one code point of an SDL text input event (the caller decodes its UTF-8).
    std::optional<pc::Keystroke> text_input(char32_t character);
    // The character code typed with Alt and the keypad digits, when `key` is the released Alt.
    std::optional<pc::Keystroke> key_up(SDL_Scancode key);

  private:
    PcKeyboard keyboard_;
};

}  // namespace host::sdl_window
