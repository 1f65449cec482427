#include "host/win32/console_keys.hpp"

#include <algorithm>
#include <cstddef>

namespace host::win32 {
namespace {

Held held_of(DWORD state) {
    const auto is_held = [state](DWORD flag) { return (state & flag) != 0; };
    return held_of(WindowsModifiers{
        .shift = is_held(SHIFT_PRESSED),
        .left_ctrl = is_held(LEFT_CTRL_PRESSED),
        .right_ctrl = is_held(RIGHT_CTRL_PRESSED),
        .left_alt = is_held(LEFT_ALT_PRESSED),
        .right_alt = is_held(RIGHT_ALT_PRESSED),
        .num_lock = is_held(NUMLOCK_ON),
    });
}

WindowsKey key_of(const KEY_EVENT_RECORD& key) {
    if (key.wVirtualKeyCode == VK_PAUSE) {
        return pause_key;
    }
    if (key.wVirtualKeyCode == VK_SNAPSHOT) {
        return print_screen_key;
    }
    return windows_key_of(static_cast<std::uint8_t>(key.wVirtualScanCode),
                          (key.dwControlKeyState & ENHANCED_KEY) != 0);
}

// The room an event needs: a press gives a keystroke for its key and one for its character,
// each repeat again. An event of more repeats than the queue holds waits for an empty queue, and
// loses what does not fit it.
std::size_t room_needed_by(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT) {
        return 0;
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return key.bKeyDown ? std::min(2 * std::size_t{key.wRepeatCount}, KeystrokeQueue::capacity) : 1;
}

}  // namespace

void ConsoleKeys::take(KeystrokeQueue& keys) {
    // An event is read only when its keystrokes fit: the others wait in the console's buffer.
    INPUT_RECORD record{};
    DWORD count = 0;
    while (console_input_ && ::PeekConsoleInputW(console_input_, &record, 1, &count) &&
           count == 1 && room_needed_by(record) <= keys.room() &&
           ::ReadConsoleInputW(console_input_, &record, 1, &count) && count == 1) {
        if (record.EventType == KEY_EVENT) {
            take_key(record.Event.KeyEvent, keys);
        }
    }
}

void ConsoleKeys::take_key(const KEY_EVENT_RECORD& key, KeystrokeQueue& keys) {
    const WindowsKey windows_key = key_of(key);
    if (!key.bKeyDown) {
        if (const auto keystroke = keyboard_.key_up(windows_key)) {
            keys.push(*keystroke);
        }
        return;
    }
    const Held held = held_of(key.dwControlKeyState);
    // Print Screen is the window's.
    if (Keyboard::prints_the_screen(windows_key, held)) {
        return;
    }
    for (WORD press = 0; press < key.wRepeatCount; ++press) {
        if (const auto keystroke = keyboard_.key_down(windows_key, held)) {
            keys.push(*keystroke);
        }
        if (key.uChar.UnicodeChar != 0) {
            if (const auto keystroke = keyboard_.character(key.uChar.UnicodeChar)) {
                keys.push(*keystroke);
            }
        }
    }
}

}  // namespace host::win32
