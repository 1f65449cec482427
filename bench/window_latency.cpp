// The window host's latency: a key event put into the window's own event queue, to the present
// of the frame that shows its dot, timed over many keys one refresh apart, so that each present
// is due at once and only the program's own work is measured: taking the event, turning it into
// a keystroke, the main loop's pass with its draw-command strings, painting and presenting.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/program.hpp"
#include "host/linux/console.hpp"
#include "host/linux/event_loop.hpp"
#include "host/linux/signals.hpp"
#include "host/posix/terminal.hpp"
#include "host/posix/terminal_screen.hpp"
#include "host/sdl_window/window.hpp"
#include "pc/machine.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int keys = 300;
constexpr auto between_keys = std::chrono::milliseconds(20);

// What SDL puts into its queue when D is pressed and released on a US layout.
void push_key_d() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_D;
    event.key.keysym.sym = SDLK_d;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = 'd';
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_D;
    event.key.keysym.sym = SDLK_d;
    SDL_PushEvent(&event);
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main() {
    host::EndSignals signals;
    host::Terminal terminal;
    const std::unique_ptr<host::sdl_window::Window> window = host::sdl_window::Window::open(terminal);
    if (!window) {
        std::printf("window latency: no window system reachable, not measured\n");
        return 0;
    }
    // The keys come from the window, whatever standard input is here.
    host::TerminalScreen text_screen(terminal);
    const pc::VideoHardware vga{pc::Adapter::vga, pc::Monitor::colour};
    pc::VideoAdapter video({vga}, text_screen);
    host::EventLoop input(terminal, signals, window.get(), video);
    pc::KeyboardService keyboard(input);
    host::Console console(terminal, signals, host::KeySource::keyboard, keyboard, input);
    pc::Machine machine{video, keyboard, console};
    app::Program program(machine);
    program.start_up();
    // The start-up's frame goes out first, a refresh before the first key.
    window->present_if_due(video);

    std::vector<double> latencies;
    for (int key = 0; key < keys; ++key) {
        std::this_thread::sleep_for(between_keys);
        window->present_if_due(video);
        push_key_d();
        const Clock::time_point pushed = Clock::now();
        program.pass();
        while (window->present_if_due(video) > 0) {
        }
        latencies.push_back(milliseconds(Clock::now() - pushed));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("window latency, key event to its frame presented, over %d keys:\n", keys);
    std::printf("  median %.3f ms (goal: under 1 ms), 99th percentile %.3f ms, worst %.3f ms\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100],
                latencies.back());
    std::printf("  each present is sent synchronously, so no frame queues behind another\n");
    return 0;
}
