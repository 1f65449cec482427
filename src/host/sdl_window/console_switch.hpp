#pragma once

namespace host::sdl_window {

// The switch from a Linux virtual console whose screen the program's graphics device shows to
// another console and back (Ctrl+Alt+F2, Ctrl+Alt+F1). The kernel asks the program and waits for
// its answer: the program lets the device go, so that the other console shows, and takes it back
// when its own console returns. A process that is gone answers no more, and the kernel then
// switches by itself again.
class ConsoleSwitch {
  public:
    // Takes the switching of the console `terminal_fd` over; `device_fd` is the graphics
    // device's. Without either, switches are left to the kernel.
    ConsoleSwitch(int terminal_fd, int device_fd);
    ~ConsoleSwitch();
    ConsoleSwitch(const ConsoleSwitch&) = delete;
    ConsoleSwitch& operator=(const ConsoleSwitch&) = delete;

    // Answers the switch asked for since the last call, if any; true when the console has just
    // come back, and its picture must be shown whole again.
    bool answer_switches();
    // Whether another console shows now, so that nothing is to be shown.
    bool is_away() const { return is_away_; }

  private:
    int terminal_fd_;
    int device_fd_;
    bool is_taken_over_ = false;
    bool is_away_ = false;
};

}  // namespace host::sdl_window
