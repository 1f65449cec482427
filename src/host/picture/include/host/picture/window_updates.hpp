#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/keys/utf8_decoder.hpp"
#include "host/timing/frame_pacer.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// What a window of the program owes its user, and when: a present once the picture changed or the
// window needs painting whole (shown again, resized), at most one a display refresh; a save of the
// picture once Print Screen was pressed; and the plain title again a while after the title told
// how a save went.
class WindowUpdates {
  public:
    static constexpr const char* title = "PENTRAIL";

    explicit WindowUpdates(FramePacer::Clock::duration refresh_interval)
        : pacer_(refresh_interval) {}

    void need_whole_present() { needs_whole_present_ = true; }
    bool needs_whole_present() const { return needs_whole_present_; }
    // -1 when the window shows the picture as it is, else the milliseconds until a present is due
    // (0: now).
    int milliseconds_until_present(const pc::VideoAdapter& video) const {
        if (!needs_whole_present_ && video.revision() == presented_revision_) {
            return -1;
        }
        return pacer_.milliseconds_until_due();
    }
    void note_present(const pc::VideoAdapter& video) {
        pacer_.note_present();
        presented_revision_ = video.revision();
        needs_whole_present_ = false;
    }

    void request_save() { is_save_requested_ = true; }
    // Whether a save was requested since the last call.
    bool take_save_request() { return std::exchange(is_save_requested_, false); }

    // The title that tells `message`, what a save did, until it is due to be plain again: UTF-8
    // whatever bytes a folder's name has, so that every title property of a window takes it.
    std::string title_telling(std::string_view message) {
        plain_title_at_ = FramePacer::Clock::now() + message_time;
        return std::string(title) + replace_invalid_utf8(message);
    }
    // -1 when the title is plain, else the milliseconds until it is to be plain again (0: now).
    int milliseconds_until_plain_title() const {
        return plain_title_at_ ? milliseconds_until(*plain_title_at_) : -1;
    }
    void note_plain_title() { plain_title_at_.reset(); }

  private:
    static constexpr auto message_time = std::chrono::seconds(2);

    FramePacer pacer_;
    std::uint32_t presented_revision_ = 0;
    bool needs_whole_present_ = true;
    bool is_save_requested_ = false;
    std::optional<FramePacer::Clock::time_point> plain_title_at_;
};

}  // namespace host
