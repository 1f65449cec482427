#pragma once

#include <windows.h>

#include <optional>

#include "host/console/native_console.hpp"
#include "host/options/key_source.hpp"
#include "host/win32/console_devices.hpp"
#include "host/win32/end_events.hpp"
#include "host/win32/standard_input.hpp"
#include "pc/keyboard_service.hpp"

namespace host::win32 {

class EventLoop;

// The operating system's console services on Windows: the standard handles, with the console
// the program was started from (cmd, PowerShell, Windows Terminal) as the console. The console's
// own Ctrl+C handling stands in for the break checking. When the keys are to come from the
// keyboard, or there is no standard input at all (a start from the desktop), standard input
// counts as the console whatever it is, and is never read.
class Console : public NativeConsole {
  public:
    // `keyboard` is the one whose type-ahead buffer a flush empties, `input` the one that keeps
    // the window alive while redirected input is read.
    Console(ConsoleDevices& devices, const EndEvents& end_events, KeySource keys,
            pc::KeyboardService& keyboard, EventLoop& input);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // pc::Dos
    bool break_checking() override;
    void set_break_checking(bool on) override;
    void write_console(std::uint8_t character) override;

  private:
    // NativeConsole
    pc::DeviceInfo device_of(pc::Handle handle) override;
    void keep_display_alive() override;
    std::optional<std::uint8_t> read_byte() override;
    void wait_for_key() override;
    void exit_process(std::uint8_t status) override;

    ConsoleDevices& devices_;
    const EndEvents& end_events_;
    EventLoop& input_;
    StandardInput standard_input_;
    // The break checking where there is no console to hold it.
    bool break_checking_ = true;
};

}  // namespace host::win32
