#pragma once

#include <cstdint>
#include <optional>

#include "host/options/key_source.hpp"
#include "host/timing/window_look_countdown.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"

namespace host {

// The operating system's console services as the Linux and the Windows hosts share them. When
// the keys are to come from the keyboard, standard input counts as the console whatever it is,
// and is never read; while redirected input is read, the display is kept alive every so many
// bytes; a flush empties the keyboard's type-ahead buffer before the console's own input. What
// a handle is, how a byte is read and how a key is waited for are the platform's.
class NativeConsole : public pc::Dos {
  public:
    pc::DeviceInfo device_information(pc::Handle handle) final;
    std::optional<std::uint8_t> read_standard_input() final;
    void flush_and_wait_for_key() final;

  protected:
    // `keyboard` is the one whose type-ahead buffer a flush empties.
    NativeConsole(KeySource keys, pc::KeyboardService& keyboard)
        : keys_(keys), keyboard_(keyboard) {}

    static constexpr pc::DeviceInfo console_device{pc::DeviceInfo::character_device |
                                                   pc::DeviceInfo::console_input |
                                                   pc::DeviceInfo::console_output};

  private:
    // The device information of a standard handle as the operating system reports it.
    virtual pc::DeviceInfo device_of(pc::Handle handle) = 0;
    // Keeps the display answered and its picture shown while the program reads redirected input.
    virtual void keep_display_alive() = 0;
    void look_at_display();
    // Reads one byte of standard input, as read_standard_input does.
    virtual std::optional<std::uint8_t> read_byte() = 0;
    // Discards the keys typed at the console, then waits for one keystroke without echo.
    virtual void wait_for_key() = 0;

    const KeySource keys_;
    pc::KeyboardService& keyboard_;
    WindowLookCountdown window_looks_;
};

}  // namespace host
