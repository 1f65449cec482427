#pragma once

#include <windows.h>

namespace host::win32 {

// The console's requests to end the program: Ctrl+C and Ctrl+Break while the break checking is
// on, the console window's close button, logging off and shutting down. Windows calls the handler
// on a thread of its own; it sets an event that the program's waits watch, and the program then
// ends as it ends normally.
class EndEvents {
  public:
    EndEvents();
    ~EndEvents();
    EndEvents(const EndEvents&) = delete;
    EndEvents& operator=(const EndEvents&) = delete;

    bool is_raised() const { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }
    // Signalled once an end was asked for.
    HANDLE event() const { return event_; }

  private:
    HANDLE event_;
};

}  // namespace host::win32
