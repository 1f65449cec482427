#pragma once

#include "host/picture/picture_output.hpp"

namespace host {

// A picture output that an event loop waits on with poll(): the file descriptors of its events
// and of its output that waits for its device.
class PolledOutput : public PictureOutput {
  public:
    // Becomes readable when the display has events; -1 when it has none to wait on.
    virtual int event_fd() const = 0;
    // Told when a wait found `event_fd` readable (or hung up): a display that reads its events
    // only then, and not at every `take_events`, reads them at the next.
    virtual void note_events_ready() {}
    // Whether events may wait that a wait on `event_fd` would not show: read already, with
    // the answer to a request of the display's own. The next `take_events` takes them.
    virtual bool has_events_waiting() const { return false; }
    // Becomes writable when output of the display that waits for its device can go on; -1 when
    // none waits.
    virtual int output_fd() const { return -1; }
    // Whether the display must be looked at every few milliseconds instead, for want of a
    // descriptor to wait on.
    virtual bool needs_polling() const = 0;
};

}  // namespace host
