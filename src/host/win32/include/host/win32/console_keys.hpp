#pragma once

#include <windows.h>

#include "host/keys/keystroke_queue.hpp"
#include "host/win32_keys/key_messages.hpp"

namespace host::win32 {

// The keys typed at the console the program was started from, which draw as the window's keys
// do: the console's key events through the same key table, with the console's characters.
class ConsoleKeys {
  public:
    // The keys of the console keyboard `console_input`; none when it is null.
    explicit ConsoleKeys(HANDLE console_input) : console_input_(console_input) {}

    // Set while key events wait; null without a console.
    HANDLE event() const { return console_input_; }
    // Takes the events that wait, without waiting: their keystrokes into `keys`.
    void take(KeystrokeQueue& keys);

  private:
    void take_key(const KEY_EVENT_RECORD& key, KeystrokeQueue& keys);

    HANDLE console_input_;
    Keyboard keyboard_;
};

}  // namespace host::win32
