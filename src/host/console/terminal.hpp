#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// The controlling terminal, borrowed for the run. Taking it over switches echo and line editing
// off; `give_back` puts every mode back as it was, may run more than once, and is safe to call
// from a signal handler.
class Terminal {
  public:
    // Opens the controlling terminal; without one, every operation does nothing.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool is_present() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Echo and line editing off, so that every key reaches the program at once and unseen.
    void take_over();
    // Whether the terminal turns Ctrl+C and its kin into signals (its ISIG mode).
    bool are_signal_keys_on() const;
    void set_signal_keys(bool on);
    // Puts back the modes set by the program on the terminal with `sequence` (a display's), then
    // the modes saved by `take_over`, and shows the cursor.
    void give_back() const;
    // The control sequence that `give_back` writes first; it replaces the one set before.
    void reset_on_give_back(std::string_view sequence);

    // Writes control sequences or text to the terminal device itself.
    void write(std::string_view bytes) const;
    // Reads what the terminal has sent, without waiting; 0 when nothing is there. Marks the
    // terminal hung up when it is gone.
    std::size_t read_available(std::span<std::uint8_t> buffer);
    // Waits up to `timeout_ms` for a byte from the terminal.
    bool wait_for_input(int timeout_ms) const;
    bool is_hung_up() const { return hung_up_; }
    // Discards keys typed but not yet read.
    void discard_input() const;

  private:
    int fd_ = -1;
    termios saved_{};
    bool is_taken_over_ = false;
    bool hung_up_ = false;
    // Kept in place so that a signal handler can write it.
    std::array<char, 64> reset_{};
    std::size_t reset_length_ = 0;
};

}  // namespace host
