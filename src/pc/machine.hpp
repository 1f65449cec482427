#pragma once

#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace pc {

// The PC the program runs on: its video adapter, its keyboard service and its operating system.
struct Machine {
    VideoAdapter& video;
    KeyboardService& keyboard;
    Dos& dos;
};

}  // namespace pc
