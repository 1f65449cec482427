#pragma once

#include "host/keys/keystroke_queue.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// A display that shows the video adapter's picture to the user: a window, or the terminal. Each
// host's event loop takes its events and has it present; how the loop waits for them is the
// host's own.
class PictureOutput {
  public:
    virtual ~PictureOutput() = default;

    // Takes what happened to the display: closing, exposure, resizing, and keys typed into it
    // into `keys`, as many as it has room for; the others wait in the display for the next
    // take.
    virtual void take_events(KeystrokeQueue& keys) = 0;
    virtual bool is_closed() const = 0;

    // Presents the picture when it changed and a refresh is due. Returns the milliseconds until
    // a present that still waits is due, or -1 when none waits.
    virtual int present_if_due(const pc::VideoAdapter& video) = 0;
};

}  // namespace host
