// pentrail: draws with a one-pixel pen on a 320x200 four-colour screen, from the keyboard or
// from redirected standard input.
#include "app/program.hpp"
#include "host/console/console.hpp"
#include "host/console/input.hpp"
#include "host/console/signals.hpp"
#include "host/console/terminal.hpp"
#include "host/terminal/terminal_display.hpp"
#include "host/window/window.hpp"
#include "pc/machine.hpp"

namespace {

// A window when a window system is reachable, else the terminal itself when it can show the
// picture; none when neither can.
std::unique_ptr<host::Display> open_display(host::Terminal& terminal) {
    if (std::unique_ptr<host::Display> window = host::Window::open()) {
        return window;
    }
    return host::TerminalDisplay::open(terminal);
}

}  // namespace

int main() {
    host::EndSignals signals;
    host::Terminal terminal;
    host::Console console(terminal, signals);
    const std::unique_ptr<host::Display> display = open_display(terminal);
    pc::VideoAdapter video(pc::video_setup_of(display != nullptr), console);
    host::Input input(terminal, signals, display.get(), video);
    pc::KeyboardService keyboard(input);
    console.connect(keyboard, input);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}
