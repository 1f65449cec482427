// A program's start-up as a person sees it: the time from starting it to its first window mapped
// on the X server of DISPLAY. Run as
//   pentrail_window_start PROGRAM [ARGUMENT...]   prints the milliseconds, then ends the program;
//   pentrail_window_start --bare                  is the floor: a bare Xlib window, mapped at once.
// The program's standard input is a pipe that stays open, so that a program reading keys from it
// waits for them; it is ended with SIGTERM once its window is mapped.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto deadline = std::chrono::seconds(20);

int show_bare_window() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320,
                                              200, 0, 0, 0);
    XMapWindow(display, window);
    XFlush(display);
    pause();
    return 0;
}

// Starts `argv` with a pipe for its standard input; the pipe's writing end is `keys`.
pid_t start(char** argv, int& keys) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        close(ends[1]);
        execvp(argv[0], argv);
        _exit(127);
    }
    close(ends[0]);
    keys = ends[1];
    return child;
}

enum class Outcome { mapped, ended, timed_out };

// Waits for a window to be mapped on the root, or for `child` to end first.
Outcome wait_for_a_window_mapped(Display* display, pid_t child, Clock::time_point started) {
    while (Clock::now() < started + deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                return Outcome::mapped;
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return Outcome::ended;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
    }
    return Outcome::timed_out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) {
        return show_bare_window();
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...] | --bare\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    int keys = -1;
    const Clock::time_point started = Clock::now();
    const pid_t child = start(argv + 1, keys);
    if (child < 0) {
        std::perror("start");
        return 1;
    }
    const Outcome outcome = wait_for_a_window_mapped(display, child, started);
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - started;
    if (outcome != Outcome::ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    close(keys);
    if (outcome != Outcome::mapped) {
        std::fprintf(stderr, "%s mapped no window\n", argv[1]);
        return 1;
    }
    std::printf("%.3f\n", elapsed.count());
    return 0;
}
