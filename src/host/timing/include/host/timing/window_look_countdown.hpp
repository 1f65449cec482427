#pragma once

namespace host {

// Redirected input that streams in never waits, so a host that reads it looks at its window
// between bytes: once every so many of them, often enough that the window stays alive and cheap
// enough not to slow the reading down.
class WindowLookCountdown {
  public:
    // Whether the window is to be looked at before this byte is read.
    bool is_due() {
        if (--bytes_left_ > 0) {
            return false;
        }
        bytes_left_ = bytes_between_looks;
        return true;
    }

  private:
    static constexpr int bytes_between_looks = 1024;
    int bytes_left_ = 0;
};

}  // namespace host
