/*
 * Lets the kernel's console switches wait on the program. The signal handlers only set flags, and
 * answer_switches does the ioctls for them later, so a switch goes no further until it is called.
 * The flags belong to the process, not to one object.
 */
#include "console_switch.hpp"

#include <drm.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/ioctl.h>

namespace host::sdl_window {
namespace {

// The signals by which the kernel asks the program to let its console go and tells it that the
// console is back.
constexpr int release_signal = SIGUSR1;
constexpr int acquire_signal = SIGUSR2;

volatile sig_atomic_t release_asked = 0;
volatile sig_atomic_t acquire_told = 0;

void note_release(int) {
    release_asked = 1;
}

void note_acquire(int) {
    acquire_told = 1;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

ConsoleSwitch::ConsoleSwitch(int terminal_fd, int device_fd)
    : terminal_fd_(terminal_fd), device_fd_(device_fd) {
    if (terminal_fd_ < 0 || device_fd_ < 0) {
        return;
    }
    // The handlers go in before VT_SETMODE, since SIGUSR1 and SIGUSR2 end a process that doesn't
    // handle them.
    handle(release_signal, note_release);
    handle(acquire_signal, note_acquire);
    vt_mode mode{};
    mode.mode = VT_PROCESS;
    mode.relsig = release_signal;
    mode.acqsig = acquire_signal;
    is_taken_over_ = ::ioctl(terminal_fd_, VT_SETMODE, &mode) == 0;
}

ConsoleSwitch::~ConsoleSwitch() {
    if (is_taken_over_) {
        vt_mode mode{};
        mode.mode = VT_AUTO;
        ::ioctl(terminal_fd_, VT_SETMODE, &mode);
    }
}

bool ConsoleSwitch::answer_switches() {
    if (release_asked) {
        // Cleared before the answer, so that a later signal isn't lost. The device is dropped
        // before VT_RELDISP lets the switch go on, so that the other console can have it.
        release_asked = 0;
        ::ioctl(device_fd_, DRM_IOCTL_DROP_MASTER, 0);
        ::ioctl(terminal_fd_, VT_RELDISP, 1);
        is_away_ = true;
    }
    if (acquire_told) {
        acquire_told = 0;
        ::ioctl(terminal_fd_, VT_RELDISP, VT_ACKACQ);
        ::ioctl(device_fd_, DRM_IOCTL_SET_MASTER, 0);
        is_away_ = false;
        return true;
    }
    return false;
}

}  // namespace host::sdl_window
