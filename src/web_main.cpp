// pentrail in a web browser: draws with a one-pixel pen on a 320x200 four-colour screen, shown on
// the page's canvas, from the page's keys.
#include <algorithm>
#include <array>

#include "app/program.hpp"
#include "host/web/page.hpp"
#include "pc/machine.hpp"

namespace {

host::OnScreenKey::Does does_of(app::Direction direction) {
    using Does = host::OnScreenKey::Does;
    switch (direction) {
        case app::Direction::up:
            return Does::up;
        case app::Direction::down:
            return Does::down;
        case app::Direction::left:
            return Does::left;
        case app::Direction::right:
            return Does::right;
    }
    return Does::up;
}

// The page's on-screen key for a key of the program.
host::OnScreenKey on_screen_key(const app::ProgramKey& key) {
    using Does = host::OnScreenKey::Does;
    switch (key.action) {
        case app::Action::clear:
            return {.key = key.key, .does = Does::clear};
        case app::Action::quit:
            return {.key = key.key, .does = Does::quit};
        case app::Action::colour:
            return {.key = key.key,
                    .does = Does::colour,
                    .colour = static_cast<std::uint8_t>(key.colour)};
        case app::Action::move:
            return {.key = key.key, .does = does_of(key.direction)};
    }
    return {.key = key.key, .does = Does::clear};
}

}  // namespace

int main() {
    std::array<host::OnScreenKey, app::program_keys.size()> keys{};
    std::transform(app::program_keys.begin(), app::program_keys.end(), keys.begin(), on_screen_key);
    host::PageTextScreen text_screen;
    pc::VideoAdapter video(pc::video_setup_of(host::Page::has_canvas()), text_screen);
    host::Page page(keys, video);
    pc::KeyboardService keyboard(page);
    host::PageConsole console(page, keyboard);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}
