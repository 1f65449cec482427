#pragma once

#include "host/console/native_console.hpp"
#include "host/linux/standard_input.hpp"
#include "host/options/key_source.hpp"
#include "host/posix/terminal.hpp"
#include "pc/keyboard_service.hpp"

namespace host {

class EndSignals;
class EventLoop;

// The operating system's console services on Linux: the standard handles 0 and 1, with the
// controlling terminal as the console. The terminal's Ctrl+C handling stands in for the break
// checking; text-mode screen work goes to the terminal device, never into a redirected output.
// When the keys are to come from the keyboard, standard input counts as the console whatever it
// is, and is never read.
class Console : public NativeConsole {
  public:
    // `keyboard` is the one whose type-ahead buffer a flush empties, `input` the one that keeps
    // the display alive while redirected input is read.
    Console(Terminal& terminal, const EndSignals& signals, KeySource keys,
            pc::KeyboardService& keyboard, EventLoop& input);

    // pc::Dos
    bool break_checking() override;
    void set_break_checking(bool on) override;
    void write_console(std::uint8_t character) override;

  private:
    // NativeConsole
    pc::DeviceInfo device_of(pc::Handle handle) override;
    void keep_display_alive() override;
    std::optional<std::uint8_t> read_byte() override;
    // Reads more of standard input once the bytes read ahead are taken, and takes the first.
    std::optional<std::uint8_t> read_into_read_ahead();
    void wait_for_key() override;
    void exit_process(std::uint8_t status) override;

    Terminal& terminal_;
    const EndSignals& signals_;
    EventLoop& input_;
    StandardInput standard_input_;
    // The break checking: on where there is no terminal, else as the terminal's signal keys were
    // at start. Setting it switches the terminal's signal keys with it; until the program first
    // does, they stay off, so that no key typed at start ends the program.
    bool break_checking_;
};

}  // namespace host
