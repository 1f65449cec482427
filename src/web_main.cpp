// pentrail in a web browser: draws with a one-pixel pen on a 320x200 four-colour screen, shown on
// the page's canvas, from the page's keys.
#include "app/program.hpp"
#include "host/web/page.hpp"
#include "pc/machine.hpp"

int main() {
    host::Page page;
    pc::VideoAdapter video(pc::video_setup_of(page.has_canvas()), page);
    pc::KeyboardService keyboard(page);
    page.connect(keyboard, video);
    pc::Machine machine{video, keyboard, page};
    app::Program(machine).run();
}
