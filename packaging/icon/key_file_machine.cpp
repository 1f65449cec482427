/*
 * Feeds the program its keys from a string and keeps the picture it shows once they run out. The
 * read past the last key takes the picture and reports the end of input; the program's exit then
 * throws, which unwinds it back into run_program.
 */
#include "icon/key_file_machine.hpp"

#include <stdexcept>

#include "app/program.hpp"

namespace icon {
namespace {

// Thrown by the machine's operating system when the program ends its process.
struct ProcessEnded {};

}  // namespace

KeyFileMachine::KeyFileMachine(std::string keys)
    : keys_(std::move(keys)),
      video_(pc::video_setup_of(true), *this),
      keyboard_(*this),
      machine_{video_, keyboard_, *this} {}

host::ShownPicture KeyFileMachine::run_program() {
    try {
        app::Program(machine_).run();
    } catch (const ProcessEnded&) {
    }
    // A quit key leaves no picture, even as the last key.
    if (!picture_) {
        throw std::runtime_error("the program ended before the end of its keys");
    }
    return *picture_;
}

std::optional<std::uint8_t> KeyFileMachine::read_standard_input() {
    if (keys_read_ == keys_.size()) {
        picture_.emplace(video_);
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(keys_[keys_read_++]);
}

void KeyFileMachine::exit_process(std::uint8_t) {
    throw ProcessEnded{};
}

}  // namespace icon
