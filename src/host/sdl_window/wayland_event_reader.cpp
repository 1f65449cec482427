#include "wayland_event_reader.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <thread>

#include "host/posix/signals_held_off.hpp"

namespace host::sdl_window {
namespace {

// An eventfd, non-blocking and closed on exec, closed with its owner.
class EventFd {
  public:
    EventFd() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    int fd() const { return fd_; }
    void signal() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(fd_, &one, sizeof one);
    }
    void clear() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(fd_, &count, sizeof count);
    }

  private:
    int fd_;
};

// Reads the connection with the client library's protocol for many readers: prepare, wait,
// read. It prepares for a queue of its own that never holds an event, so that it never has to
// dispatch: the window dispatches what was read on the main thread.
class WaylandEventReader : public EventReader {
  public:
    explicit WaylandEventReader(wl_display* display)
        : display_(display), idle_queue_(wl_display_create_queue(display)) {
        // Every signal stays the main thread's.
        const SignalsHeldOff held_off;
        thread_ = std::thread([this] { read_until_stopped(); });
    }
    ~WaylandEventReader() override {
        stop_.signal();
        thread_.join();
        wl_event_queue_destroy(idle_queue_);
    }
    WaylandEventReader(const WaylandEventReader&) = delete;
    WaylandEventReader& operator=(const WaylandEventReader&) = delete;

    int notice_fd() const override { return notice_.fd(); }
    void take_notice() override { notice_.clear(); }

  private:
    // Until stopped, or until the connection fails: the main thread then finds it failed.
    void read_until_stopped() {
        while (wl_display_prepare_read_queue(display_, idle_queue_) == 0) {
            std::array<pollfd, 2> watched{
                {{wl_display_get_fd(display_), POLLIN, 0}, {stop_.fd(), POLLIN, 0}}};
            ::poll(watched.data(), watched.size(), -1);
            if (watched[1].revents != 0 || (watched[0].revents & POLLIN) == 0) {
                wl_display_cancel_read(display_);
                notice_.signal();
                return;
            }
            const bool is_read = wl_display_read_events(display_) == 0;
            notice_.signal();
            if (!is_read) {
                return;
            }
        }
    }

    wl_display* display_;
    wl_event_queue* idle_queue_;
    EventFd notice_;
    EventFd stop_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<EventReader> read_wayland_events(wl_display* display) {
    return std::make_unique<WaylandEventReader>(display);
}

}  // namespace host::sdl_window
