#pragma once

namespace host {

// The signals with which another process or the terminal asks the program to end (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT). Their handlers only note the request and wake the waiting host, so
// that the program ends through its own exit steps. Should those steps not end it within 0.3
// seconds (a call into a display server that stopped answering never returns), a watchdog ends
// the process from its signal handler, status 0, with the terminal and the unused standard input
// given back; a crash gives them back as well before it goes on. SIGPIPE is ignored: a closed
// output is reported by the write that meets it.
//
// Ctrl+C is a key: a SIGINT that a terminal made of it before the program took the terminal over
// is ignored, as the key would be.
//
// SIGTSTP, with which a shell or another process asks the program to stop for a while, is noted
// the same way, so that the host gives the terminal back before the process stops and takes it
// again when it continues.
class EndSignals {
  public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    bool is_raised() const;
    bool is_stop_asked() const;
    // Stops the process as SIGTSTP does by default; returns once it continues (SIGCONT).
    void stop_process() const;
    // Becomes readable when a signal is raised, for a host that waits with poll.
    int wake_fd() const;
};

// Has the end signals noted from now on, before EndSignals is there (which then sees the
// request): for the program's first moment, before the libraries' own initialisation.
void own_end_signals();

}  // namespace host
