#pragma once

namespace host {

// A pipe that a signal's handler writes a byte into, so that a host waiting with poll on its read
// end wakes: the one safe way for a handler to reach the waiting program.
class SignalPipe {
  public:
    // Opens the pipe, non-blocking and closed on exec, unless it is open; the read end stays -1
    // where it cannot be opened.
    void open();
    // Makes the read end readable. Safe in a signal handler; keeps errno.
    void wake() const;
    // Empties the pipe; whether anything was in it.
    bool drain() const;
    int read_fd() const { return fds_[0]; }

  private:
    int fds_[2] = {-1, -1};
};

// Has `handler` handle `signal`, blocking no other signal while it runs; `restart` restarts the
// calls that the signal interrupts, where without it they return so that the program sees it.
void handle_signal(int signal, void (*handler)(int), bool restart);

}  // namespace host
