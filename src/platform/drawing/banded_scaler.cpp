#include "platform/drawing/banded_scaler.hpp"

#include <algorithm>
#include <thread>

#include "platform/drawing/frame.hpp"

namespace ombrast::platform {

namespace {

constexpr int most_scale_threads = 4;

}  // namespace

int chosen_scale_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return threads_asked("OMBRAST_SCALE_THREADS", most_scale_threads,
                         std::clamp(static_cast<int>(cores), 1, most_scale_threads));
}

BandedScaler::BandedScaler(int threads)
    : threads_(std::clamp(threads, 1, most_scale_threads)),
      scalers_(static_cast<std::size_t>(threads_)),
      workers_(threads_, [this](int b) { scale_band(b, job_); }) {}

void BandedScaler::resize(int width, int height) {
    for (FrameScaler& s : scalers_) s.resize(width, height);
}

void BandedScaler::scale(const Pixel* source, int pitch, Pixel* dst, int dst_pitch) {
    const Rect whole{0, 0, screen_width, screen_height};
    run({source, pitch, dst, dst_pitch, &whole, 1}, true);
}

void BandedScaler::scale_parts(const Pixel* source, int pitch, Pixel* dst, int dst_pitch,
                               const std::vector<Rect>& parts, std::vector<Rect>& reached) {
    reached.clear();
    for (const Rect& part : parts) {
        const Rect r = scalers_[0].reach(part);
        if (r.w > 0 && r.h > 0) reached.push_back(r);
    }
    run({source, pitch, dst, dst_pitch, parts.data(), parts.size()}, false);
}

// Band b of n holds the picture's rows b * h / n up to (b + 1) * h / n.
void BandedScaler::scale_band(int band, const Job& job) {
    FrameScaler& s = scalers_[static_cast<std::size_t>(band)];
    const int first = s.height() * band / threads_;
    const int last = s.height() * (band + 1) / threads_;
    for (std::size_t i = 0; i < job.part_count; ++i) {
        s.scale_part(job.source, job.pitch, job.dst, job.dst_pitch, job.parts[i], first, last);
    }
}

// Bands for a picture of more than four times the frame's pixels (4K full
// screen), and for a whole picture larger than the frame (a whole 1080p one,
// as when play starts after the menu): one thread scales the changed cells
// of a 1080p picture in less than waking the others costs the processor
// (and on a busy machine one late worker holds up the frame), but a whole
// one takes a millisecond, which would make that one frame stand out.
constexpr long long banded_from_pixels = 4LL * screen_width * screen_height;
constexpr long long banded_whole_from_pixels = static_cast<long long>(screen_width) * screen_height;

void BandedScaler::run(const Job& job, bool whole) {
    const long long pixels = static_cast<long long>(width()) * height();
    const bool big = pixels > banded_from_pixels || (whole && pixels > banded_whole_from_pixels);
    const bool banded = threads_ > 1 && big;
    if (!banded) {
        for (std::size_t i = 0; i < job.part_count; ++i) {
            scalers_[0].scale_part(job.source, job.pitch, job.dst, job.dst_pitch, job.parts[i]);
        }
        return;
    }
    job_ = job;
    workers_.run();
}

}  // namespace ombrast::platform
