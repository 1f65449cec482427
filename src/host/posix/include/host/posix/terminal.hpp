#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The controlling terminal, borrowed for the run. Taking it over switches echo, line editing and
// the signal keys off; `give_back` puts every mode back as it was, once however often it is
// called, and `give_back_at_once` does so from a signal handler.
//
// Output never holds the program up for long, however slowly the terminal reads: what it does not
// take at once waits here, in the order written, and a write waits for it only a little while.
class Terminal {
  public:
    using Clock = std::chrono::steady_clock;
    // When a write gives up waiting for the terminal.
    using Deadline = Clock::time_point;

    // Opens the controlling terminal; without one, every operation does nothing.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool is_present() const { return fd_ >= 0; }
    // Whether the process is in the terminal's foreground process group, as a program the shell
    // started without & is; one in the background that takes the terminal is stopped (SIGTTOU).
    bool is_in_foreground() const;
    // Closes the terminal untouched: every operation then does nothing, as without one.
    void leave_alone();
    int fd() const { return fd_; }

    // Echo, line editing and the signal keys off, so that every key, Ctrl+C among them, reaches
    // the program at once and unseen, from the first moment.
    void take_over();
    // Whether the terminal turned Ctrl+C and its kin into signals (its ISIG mode) before it was
    // taken over.
    bool had_signal_keys() const { return (saved_.c_lflag & ISIG) != 0; }
    void set_signal_keys(bool on);
    // Puts back the modes set by the program on the terminal with `sequence` (a display's), then
    // the modes saved by `take_over`, and shows the cursor. Output that still waits is given up,
    // and the terminal's settings are put back at once, without waiting for output to drain.
    void give_back();
    // `give_back` without waiting for the terminal, also where a give-back was under way.
    void give_back_at_once();
    // Gives the terminal back for a stop of the process, output that waits dropped with it.
    void give_back_for_stop();
    // Takes the terminal over again after a stop, from the modes it has now.
    void take_back_after_stop();
    // How often the terminal was taken back after a stop: a display then puts all it showed on
    // the terminal again.
    unsigned takebacks() const { return takebacks_; }
    // The control sequence that `give_back` writes first; it replaces the one set before.
    void reset_on_give_back(std::string_view sequence);

    // Writes control sequences or text to the terminal device itself, after the output that
    // waits; waits while the terminal takes them, but only about half a second, and not at all
    // once a write has given up waiting, until the terminal has taken all output again.
    void write(std::string_view bytes);
    // Queues `bytes` after the output that waits and writes what the terminal takes now, without
    // waiting.
    void send(std::string_view bytes);
    // Writes what the terminal takes now of the output that waits.
    void send_waiting();
    bool has_waiting_output() const { return !waiting_.empty(); }
    // Reads what the terminal has sent, without waiting, the bytes read ahead first; 0 when
    // nothing is there. Marks the terminal hung up when it is gone.
    std::size_t read_available(std::span<std::uint8_t> buffer);
    // Reads what the terminal has sent, without waiting, and keeps it for `read_available`, so
    // that its answers can be looked at without taking the keys typed among them; the bytes just
    // read, none when nothing came or as much is kept as may be.
    std::span<const std::uint8_t> read_ahead();
    bool has_read_ahead() const { return !read_ahead_.empty(); }
    // Waits up to `timeout_ms` for a byte from the terminal.
    bool wait_for_input(int timeout_ms) const;
    bool is_hung_up() const { return hung_up_; }
    // Discards keys typed but not yet read, also those read ahead.
    void discard_input();

  private:
    // The most bytes read ahead: far more than the answers and the keys of the moments they take.
    static constexpr std::size_t read_ahead_limit = 64 * 1024;

    std::size_t read_device(std::span<std::uint8_t> buffer);
    // Writes as much of the output that waits as the terminal takes until `deadline`.
    void write_waiting(Deadline deadline);
    // Writes the sequence set by `reset_on_give_back`; whether the terminal took it whole.
    bool write_reset(Deadline deadline);
    // The time until which a write waits, started now.
    Deadline write_deadline() const;

    int fd_ = -1;
    termios saved_{};
    // Cleared by whichever give-back comes first, also one in a signal handler.
    std::atomic<bool> is_taken_over_ = false;
    bool hung_up_ = false;
    // Bytes read from the device ahead of `read_available`, oldest first.
    std::vector<std::uint8_t> read_ahead_;
    // Output the terminal has not taken yet, and whether a write gave up waiting for it.
    std::string waiting_;
    bool is_stalled_ = false;
    // The modes the program had set when the process stopped, to be set again when it continues.
    termios modes_at_stop_{};
    bool is_given_back_for_stop_ = false;
    unsigned takebacks_ = 0;
    // Kept in place so that a signal handler can write it.
    std::array<char, 64> reset_{};
    std::atomic<std::size_t> reset_length_ = 0;
};

// Whether a Terminal has taken the terminal over. Safe in a signal handler.
bool has_taken_over_a_terminal();
// Gives back the terminal that a Terminal took over, if any: for ends that bypass the program's
// own exit steps.
void give_back_taken_over_terminal();
// The same without waiting for the terminal to take what is written, for an end that has waited
// its time already or a crash, and that may cut short a give-back under way. Safe in a signal
// handler.
void give_back_taken_over_terminal_at_once();

}  // namespace host
