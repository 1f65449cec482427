#pragma once

#include <cstdint>
#include <string_view>

#include "app/pen_keys.hpp"
#include "app/program_keys.hpp"
#include "keyboard/keyboard.hpp"
#include "pc/machine.hpp"
#include "screen/screen.hpp"

namespace app {

// The drawing program as a process: it borrows the console, polls the keyboard for ever and
// turns each key of its key table into a cleared picture, a pen move, a background colour or
// its end. Every end runs the exit steps once and has exit status 0.
class Program {
  public:
    // Takes over the console: the screen records the console's screen, the console test is made,
    // and the break checking is saved and switched off.
    explicit Program(pc::Machine& machine);

    // The start-up, then passes of the main loop for ever, until an end.
    [[noreturn]] void run();

    // The loop's start-up: the screen blanked and put into the graphics mode.
    void start_up();
    // The address that the run-time error report gives for the start-up's call of the graphics
    // mode, the call that fails on a display without it: chosen once, so that the report reads
    // the same whatever else changes in the program.
    static constexpr screen::CallSite graphics_mode_call{0x0051, 0x001C};
    // One pass of the main loop: one key polled, upper-cased and looked up in the key table.
    void pass();

  private:
    [[noreturn]] void main_loop();
    void run_key(const ProgramKey& row);
    [[noreturn]] void end_program();
    [[noreturn]] void raise_error(std::uint16_t code, screen::CallSite caller);
    [[noreturn]] void run_exit_steps();
    void prompt_for_key();
    void write(std::string_view text);

    pc::Machine& machine_;
    screen::Screen screen_;
    keyboard::Keyboard keyboard_;
    bool saved_break_checking_;
    std::uint16_t pending_error_ = 0;
    // The loop runs while its two sentinels differ; nothing changes them after start-up. They
    // stay variables that every pass compares, as the loop is defined, rather than a constant
    // condition: the loop ends only by a key, the end of input or an error.
    float sentinel_a_ = 0;
    float sentinel_b_ = 0;
    PenKeys pen_keys_;
};

}  // namespace app
