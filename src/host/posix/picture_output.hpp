#pragma once

#include "host/keys/keystroke_queue.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// A display that shows the video adapter's picture to the user: a window, or the terminal.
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

    // Becomes readable when the display has events; -1 when it has none to wait on.
    virtual int event_fd() const = 0;
    // Becomes writable when output of the display that waits for its device can go on; -1 when
    // none waits.
    virtual int output_fd() const { return -1; }
    // Whether the display must be looked at every few milliseconds instead, for want of a
    // descriptor to wait on.
    virtual bool needs_polling() const = 0;
};

}  // namespace host
