/*
 * Joins painter, window and the pacing state in updates_ into one call that the event loop can
 * repeat. Each round serves a pending save first, then presents the picture if it is due, then
 * puts the plain title back once its time is over. The sooner of the two waits goes back to the
 * caller, with -1 from a step that waits for nothing.
 */
#include "host/window/window_picture.hpp"

#include <ctime>
#include <filesystem>

#include "host/picture/picture_name.hpp"
#include "host/picture/shown_picture.hpp"
#include "host/save/saved_picture.hpp"

namespace host {
namespace {

constexpr double comfortable_share_of_screen = 0.85;

}  // namespace

int first_scale(int usable_width, int usable_height) {
    // The larger scale must fit in both directions: 1920x1080 usable pixels leave 1632x918 for the
    // framed picture. On a screen too small even for smallest_scale, that scale is returned all
    // the same.
    const double width = usable_width * comfortable_share_of_screen;
    const double height = usable_height * comfortable_share_of_screen;
    int scale = smallest_scale;
    while ((scale + 1) * framed_width <= width && (scale + 1) * framed_height <= height) {
        ++scale;
    }
    return scale;
}

FramePacer::Clock::duration refresh_interval_of(int rate) {
    // The rate must be positive. Dividing as double keeps the fraction: 60 gives about 16.67 ms,
    // cut to the clock's ticks.
    return std::chrono::duration_cast<FramePacer::Clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
}

WindowPicture::WindowPicture(NativeWindow& window, FramePacer::Clock::duration refresh_interval)
    : window_(window), updates_(refresh_interval) {}

int WindowPicture::present_if_due(const pc::VideoAdapter& video) {
    if (updates_.take_save_request()) {
        save_picture(video);
    }
    return sooner(present_picture_if_due(video), restore_title_if_due());
}

int WindowPicture::present_picture_if_due(const pc::VideoAdapter& video) {
    // Only 0 means "now"; any other value, -1 included, is passed on as the wait.
    if (const int wait_ms = updates_.milliseconds_until_present(video); wait_ms != 0) {
        return wait_ms;
    }
    // Without pixels to paint on the present stays due: the window's next event, when it has
    // them again, brings it.
    if (present(video)) {
        updates_.note_present(video);
    }
    return -1;
}

bool WindowPicture::present(const pc::VideoAdapter& video) {
    const std::optional<Canvas> canvas = window_.canvas();
    if (!canvas) {
        return false;
    }
    // Pixels that the window system gave anew (shown again, resized) hold nothing painted yet.
    if (updates_.needs_whole_present()) {
        painter_.repaint_all();
    }
    const Rectangle painted =
        painter_.paint(video.surface(), frame_colours(video, PixelFormat::xrgb), *canvas);
    // An empty rectangle means nothing was painted, so the window is left alone, yet the present
    // still counts as done.
    if (!painted.is_empty()) {
        window_.show(painted);
    }
    return true;
}

void WindowPicture::save_picture(const pc::VideoAdapter& video) {
    const ShownPicture picture(video);
    const std::filesystem::path folder = pictures_folder();
    const SaveOutcome outcome =
        save_png(indexed_image(picture), folder, picture_name(std::time(nullptr)));
    window_.set_title(updates_.title_telling(save_message(outcome, folder)).c_str());
}

int WindowPicture::restore_title_if_due() {
    if (const int left_ms = updates_.milliseconds_until_plain_title(); left_ms != 0) {
        return left_ms;
    }
    window_.set_title(WindowUpdates::title);
    updates_.note_plain_title();
    return -1;
}

}  // namespace host
