#include "host/web/page.hpp"

#include <emscripten.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "host/keys/typed_keystroke.hpp"
#include "host/picture/picture_name.hpp"
#include "browser.hpp"

namespace host {
namespace {

// How long keys that keep coming run before the browser shows a frame and takes its events.
constexpr double busy_slice_ms = 50;
// Whether the event's key press is an auto-repeat, beside its modifier bits.
constexpr std::uint32_t auto_repeat = 0x100;

// The page queues its events by name: these are the numbers the program knows them by.
void name_events() {
    const auto number = [](PageEvent event) { return static_cast<int>(event); };
    page_name_events(number(PageEvent::none), number(PageEvent::key_down),
                     number(PageEvent::key_up), number(PageEvent::resized),
                     number(PageEvent::save_picture));
    page_name_modifiers(PageModifiers::shift, PageModifiers::ctrl, PageModifiers::alt,
                        PageModifiers::alt_graph, PageModifiers::num_lock, auto_repeat);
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
