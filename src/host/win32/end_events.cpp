#include "host/win32/end_events.hpp"

namespace host::win32 {
namespace {

// The event that the handler sets; Windows' handlers take no argument to find it by.
HANDLE end_event = nullptr;

BOOL WINAPI take_console_event(DWORD event) {
    ::SetEvent(end_event);
    // A close, log-off or shutdown ends the process as soon as the handler returns: it waits
    // here for the program to end itself, which Windows allows for a few seconds.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

EndEvents::EndEvents() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    end_event = event_;
    ::SetConsoleCtrlHandler(take_console_event, TRUE);
}

EndEvents::~EndEvents() {
    ::SetConsoleCtrlHandler(take_console_event, FALSE);
    end_event = nullptr;
    ::CloseHandle(event_);
}

}  // namespace host::win32
