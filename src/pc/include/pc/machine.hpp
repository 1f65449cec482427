#pragma once

#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace pc {

// Thrown by a host from `KeySource::pump_keys` or `Dos::read_standard_input` when the machine is
// to stop: its window was closed, its terminal hung up, or it was told to end. The program then
// ends as it ends normally. No other service throws it, so the program's exit steps run whole.
struct EndRequested {};

// The PC the program runs on: its video adapter, its keyboard service and its operating system.
struct Machine {
    VideoAdapter& video;
    KeyboardService& keyboard;
    Dos& dos;
};

}  // namespace pc
