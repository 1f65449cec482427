#include "host/web/page.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser.hpp"
#include "host/keys/typed_keystroke.hpp"
#include "host/picture/picture_name.hpp"

namespace host {
namespace {

// How long keys that keep coming run before the browser shows a frame and takes its events.
constexpr double busy_slice_ms = 50;
// Whether the event's key press is an auto-repeat, beside its modifier bits.
constexpr std::uint32_t auto_repeat = 0x100;

// A kind of event by the name the page queues it by (page/*.js).
struct EventName {
    PageEvent event;
    const char* name;
};

// Every kind of event but none, which is no event, by its name: the page knows them by these
// alone.
constexpr std::array<EventName, 4> event_names = {{
    {PageEvent::key_down, "keyDown"},
    {PageEvent::key_up, "keyUp"},
    {PageEvent::resized, "resized"},
    {PageEvent::save_picture, "savePicture"},
}};

// Every kind but none has its one name, and no two kinds have the same: -Wswitch names a kind
// added to `PageEvent` until it is listed here, and then this fails until it has its name.
static_assert(
    [] {
        const auto is_named = [](PageEvent event) {
            switch (event) {
                case PageEvent::none:
                    return false;
                case PageEvent::key_down:
                case PageEvent::key_up:
                case PageEvent::resized:
                case PageEvent::save_picture:
                    return true;
            }
            return false;
        };
        for (std::size_t value = 0; value <= 0xFF; ++value) {
            const auto event = static_cast<PageEvent>(value);
            int names = 0;
            for (const EventName& row : event_names) {
                names += row.event == event ? 1 : 0;
            }
            if (names != (is_named(event) ? 1 : 0)) {
                return false;
            }
        }
        for (const EventName& row : event_names) {
            for (const EventName& other : event_names) {
                if (&other != &row && std::string_view(other.name) == row.name) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "event_names names every kind of event but none once, and no two alike");

// A bit of a key's event by the name the page gives it (keyboard.js, touch_pad.js).
struct ModifierName {
    const char* name;
    std::uint32_t bit;
};

// The modifiers and locks held, and the auto-repeat, by their names: the page knows them by
// these alone.
constexpr std::array<ModifierName, 6> modifier_names = {{
    {"shift", PageModifiers::shift},
    {"ctrl", PageModifiers::ctrl},
    {"alt", PageModifiers::alt},
    {"altGraph", PageModifiers::alt_graph},
    {"numLock", PageModifiers::num_lock},
    {"repeat", auto_repeat},
}};

// No two have the same name or a bit in common.
static_assert(
    [] {
        for (const ModifierName& row : modifier_names) {
            for (const ModifierName& other : modifier_names) {
                const bool is_alike =
                    std::string_view(other.name) == row.name || (other.bit & row.bit) != 0;
                if (&other != &row && is_alike) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "two modifiers of modifier_names have the same name or a bit in common");

// The page queues its events by name and gives a key's modifiers by name: it is told the numbers
// the program knows them by, and takes no other names.
void name_events() {
    page_name_no_event(static_cast<int>(PageEvent::none));
    for (const EventName& row : event_names) {
        page_name_event(row.name, static_cast<int>(row.event));
    }
    for (const ModifierName& row : modifier_names) {
        page_name_modifier(row.name, row.bit);
    }
}

// The pen pad's keys first, then the colour keys in the order of their colours.
void show_keys(std::span<const OnScreenKey> keys) {
    std::vector<OnScreenKey> shown(keys.begin(), keys.end());
    std::stable_sort(shown.begin(), shown.end(), [](const OnScreenKey& a, const OnScreenKey& b) {
        return std::pair{a.does, a.colour} < std::pair{b.does, b.colour};
    });
    page_clear_keys();
    for (const OnScreenKey& key : shown) {
        const OnScreenKeyLook look = look_of(key);
        page_add_key(std::string(look.code).c_str(), look.character, look.label.c_str(),
                     look.name.c_str(), std::string(look.area).c_str(), key.colour);
    }
}

// The page's colour keys show the colours they choose.
void show_colours() {
    std::array<std::uint32_t, adapter_colours.size()> rgb{};
    for (std::size_t number = 0; number < adapter_colours.size(); ++number) {
        rgb[number] = pixel_of(adapter_colours[number], PixelFormat::xrgb);
    }
    page_show_colours(rgb.data(), static_cast<int>(rgb.size()));
}

}  // namespace

void PageTextScreen::blank(pc::TextArea, int) {
    page_blank_console();
}

bool Page::has_canvas() {
    return page_has_canvas() != 0;
}

Page::Page(std::span<const OnScreenKey> keys, const pc::VideoAdapter& video) : video_(video) {
    name_events();
    show_keys(keys);
    if (has_canvas()) {
        canvas_.emplace();
    }
    show_colours();
}

void Page::pump_keys(pc::KeyboardService& keyboard) {
    for (;;) {
        take_typed_ahead(keyboard);
        take_events(keyboard);
        if (!keyboard.is_empty()) {
            // Keys that keep coming without a pause (a long link) still let the browser show
            // what they drew, and take its events, every so often.
            if (page_now() >= next_frame_ms_) {
                show_next_frame();
            }
            return;
        }
        wait_for_event();
    }
}

void Page::take_typed_ahead(pc::KeyboardService& keyboard) {
    // A character without a keystroke types nothing.
    std::uint32_t character = 0;
    while (!keyboard.is_full() && page_take_typed_ahead(&character) != 0) {
        if (const auto keystroke = typed_keystroke(character)) {
            keyboard.push(*keystroke);
        }
    }
}

void Page::take_events(pc::KeyboardService& keyboard) {
    // Every event gives at most one keystroke, so none is taken without room for it.
    while (!keyboard.is_full()) {
        switch (take_event()) {
            case PageEvent::none:
                return;
            case PageEvent::key_down:
                take_key_down(keyboard);
                break;
            case PageEvent::key_up:
                if (const auto keystroke = keys_.key_up(code_.data())) {
                    keyboard.push(*keystroke);
                }
                break;
            case PageEvent::save_picture:
                save_picture();
                break;
            case PageEvent::resized:
                // The browser cleared the canvas: it is painted again before it is shown.
                if (canvas_) {
                    canvas_->resized();
                    present();
                }
                break;
        }
    }
}

PageEvent Page::take_event() {
    return static_cast<PageEvent>(
        page_take_event(code_.data(), static_cast<int>(code_.size()), &character_, &modifiers_));
}

void Page::take_key_down(pc::KeyboardService& keyboard) {
    const PageModifiers modifiers{static_cast<std::uint8_t>(modifiers_)};
    if (PageKeyboard::prints_the_screen(code_.data(), modifiers)) {
        if ((modifiers_ & auto_repeat) == 0) {
            save_picture();
        }
        return;
    }
    const auto keystroke = keys_.key_down(code_.data(), character_, modifiers);
    if (keystroke == alt_enter) {
        if ((modifiers_ & auto_repeat) == 0) {
            page_toggle_full_screen();
        }
    } else if (keystroke) {
        keyboard.push(*keystroke);
    }
}

void Page::save_picture() {
    if (!canvas_) {
        return;
    }
    const FrameColours colours = frame_colours(video_, PixelFormat::rgba);
    const std::span<const std::uint8_t> surface = video_.surface();
    std::vector<std::uint32_t> pixels(surface.size());
    std::transform(surface.begin(), surface.end(), pixels.begin(),
                   [&colours](std::uint8_t value) { return colours.pixel[value]; });
    page_save_picture(pixels.data(), pc::surface_width, pc::surface_height,
                      picture_name(std::time(nullptr)).c_str());
}

void Page::wait_for_event() {
    const bool wants_frame = canvas_ && canvas_->is_behind(video_);
    if (page_wait(wants_frame) != 0) {
        present();
    }
    next_frame_ms_ = page_now() + busy_slice_ms;
}

void Page::show_next_frame() {
    page_wait_for_frame();
    present();
}

void Page::present() {
    if (canvas_) {
        canvas_->present(video_);
    }
    next_frame_ms_ = page_now() + busy_slice_ms;
}

void Page::wait_for_next_key_down() {
    page_discard_typed_ahead();
    page_discard_events();
    for (;;) {
        page_wait(0);
        for (PageEvent event = take_event(); event != PageEvent::none; event = take_event()) {
            if (event == PageEvent::key_down) {
                return;
            }
        }
    }
}

PageConsole::PageConsole(Page& page, pc::KeyboardService& keyboard)
    : page_(page), keyboard_(keyboard) {}

pc::DeviceInfo PageConsole::device_information(pc::Handle) {
    return {pc::DeviceInfo::character_device | pc::DeviceInfo::console_input |
            pc::DeviceInfo::console_output};
}

// Standard input is the console, never redirected: it has nothing to read.
std::optional<std::uint8_t> PageConsole::read_standard_input() {
    return std::nullopt;
}

void PageConsole::write_console(std::uint8_t character) {
    page_write_console(character);
}

void PageConsole::flush_and_wait_for_key() {
    keyboard_.flush();
    page_.wait_for_next_key_down();
}

void PageConsole::exit_process(std::uint8_t status) {
    // The exit steps put back the text screen: the canvas shows it blank.
    page_.present();
    page_end(status);
    emscripten_force_exit(status);
}

}  // namespace host
