#pragma once

#include <signal.h>

namespace host {

// Holds every signal off the calling thread while it lives: for a step that a handler must not
// interrupt, and for a thread started meanwhile, which keeps the mask and leaves every signal to
// the program's main thread.
class SignalsHeldOff {
  public:
    SignalsHeldOff() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &earlier_);
    }
    ~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &earlier_, nullptr); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

  private:
    sigset_t earlier_{};
};

}  // namespace host
