/*
 * Turns keystrokes or redirected bytes into the short texts that the program polls for. The
 * constructor settles where input comes from and whether enhanced keys are recognised, and
 * poll_key follows that choice from then on. Redirected bytes pass through unfiltered, while
 * keystrokes are sorted into extended, dropped and ordinary ones.
 */
#include "keyboard/keyboard.hpp"

#include <array>

namespace keyboard {
namespace {

constexpr std::uint8_t dropped_character = 253;
constexpr std::uint8_t enhanced_extended_marks[] = {224, 240};

// Both ends belong to the range.
struct ScanCodeRange {
    std::uint8_t first;
    std::uint8_t last;
};

// Scan codes of the extended keys the poll passes on: Ctrl+2, Shift+Tab, Alt with the letter
// keys, F1 to F10, Home, Up, PgUp, Left, Right, and End to Alt+F12.
constexpr ScanCodeRange recognised_extended_keys[] = {
    {0x03, 0x03}, {0x0F, 0x0F}, {0x10, 0x19}, {0x1E, 0x26}, {0x2C, 0x32},
    {0x3B, 0x44}, {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x8C},
};

// Spreads the ranges into one flag per scan code at compile time, so that a poll needs a single
// lookup and any byte is a valid index.
constexpr std::array<bool, 256> recognised_scan_codes = [] {
    std::array<bool, 256> codes{};
    for (const ScanCodeRange& range : recognised_extended_keys) {
        for (int code = range.first; code <= range.last; ++code) {
            codes[static_cast<std::size_t>(code)] = true;
        }
    }
    return codes;
}();

}  // namespace

bool is_redirected(pc::DeviceInfo info) {
    const bool is_device = (info.word & pc::DeviceInfo::character_device) != 0;
    const bool is_console =
        (info.word & (pc::DeviceInfo::console_input | pc::DeviceInfo::console_output)) != 0;
    // A word of 0x0080, a device that is no console, counts as redirected, and so does 0; 0x0081
    // does not.
    return !is_device || !is_console;
}

bool has_enhanced_keyboard(std::uint8_t model_byte, std::uint8_t keyboard_status_byte) {
    // Leaves out just 0xFD and 0xFF.
    const bool has_enhanced_bios = model_byte <= 0xFC || model_byte == 0xFE;
    return has_enhanced_bios &&
           (keyboard_status_byte & pc::KeyboardService::enhanced_keyboard_present) != 0;
}

Keyboard::Keyboard(pc::KeyboardService& service, pc::Dos& dos)
    : service_(service),
      dos_(dos),
      input_redirected_(is_redirected(dos.device_information(pc::Handle::standard_input))),
      output_redirected_(is_redirected(dos.device_information(pc::Handle::standard_output))),
      enhanced_keyboard_(
          has_enhanced_keyboard(service.model_byte(), service.keyboard_status_byte())) {}

text::TextString Keyboard::poll_key() {
    return input_redirected_ ? read_redirected_input() : poll_keyboard();
}

text::TextString Keyboard::read_redirected_input() {
    const auto byte = dos_.read_standard_input();
    if (!byte) {
        throw InputEnded{};
    }
    return text::TextString{*byte};
}

text::TextString Keyboard::poll_keyboard() {
    // Peeking first keeps the poll from waiting, as a read happens only when a keystroke is there.
    while (service_.peek()) {
        const pc::Keystroke keystroke = service_.read();
        // Skipped before any sorting, and the next waiting keystroke is looked at in the same
        // poll. Other unwanted keys end the poll with an empty text instead.
        if (keystroke == pc::ctrl_break) {
            continue;
        }
        const std::uint8_t scan_code = keystroke.scan_code();
        const std::uint8_t character = keystroke.character_code();
        // Up, scan code 0x48, gives the bytes 0 and 0x48, whether its character was 0 or an
        // enhanced mark. Scan code 0x4C lies in no range and gives an empty text.
        if (is_extended(keystroke)) {
            return recognised_scan_codes[scan_code] ? text::TextString{0, scan_code}
                                                    : text::TextString{};
        }
        if (character == dropped_character) {
            return {};
        }
        return text::TextString{character};
    }
    return {};
}

bool Keyboard::is_extended(pc::Keystroke keystroke) const {
    const std::uint8_t character = keystroke.character_code();
    if (character == 0) {
        return true;
    }
    // Without the enhanced service, 224 and 240 are ordinary characters and reach the program as
    // such.
    if (!enhanced_keyboard_) {
        return false;
    }
    for (const std::uint8_t mark : enhanced_extended_marks) {
        if (character == mark) {
            return true;
        }
    }
    return false;
}

text::TextString to_upper(const text::TextString& text) {
    return text.mapped(text::upper_case_of);
}

}  // namespace keyboard
