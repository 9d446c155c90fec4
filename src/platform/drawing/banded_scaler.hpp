#pragma once
// The frame scaled to a large picture by bands of the picture's rows on a
// few threads. Every output pixel is scaled by one thread with the same
// loops as on one, so the picture comes out the same whatever the number of
// threads. The threads are started once and wait between frames.

#include <vector>

#include "platform/drawing/band_threads.hpp"
#include "platform/drawing/frame_scaler.hpp"

namespace ombrast::platform {

// Threads that scale a picture of more than four frames' pixels: the machine's cores
// up to four (past that the memory bus sets the pace).
int chosen_scale_threads();

class BandedScaler {
public:
    // threads 1..4 (clamped); the caller's thread scales the first band.
    explicit BandedScaler(int threads);
    BandedScaler(const BandedScaler&) = delete;
    BandedScaler& operator=(const BandedScaler&) = delete;

    // As FrameScaler's.
    void resize(int width, int height);
    int width() const { return scalers_[0].width(); }
    int height() const { return scalers_[0].height(); }
    void scale(const Pixel* source, int pitch, Pixel* dst, int dst_pitch);
    // As FrameScaler's: the picture's pixels that read part of the frame.
    Rect reach(const Rect& part) const { return scalers_[0].reach(part); }
    // Each part as FrameScaler::scale_part; reached gets where each part's
    // pixels were written (empty ones left out), in the parts' order.
    void scale_parts(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, const std::vector<Rect>& parts,
                     std::vector<Rect>& reached);

private:
    struct Job {
        const Pixel* source = nullptr;
        int pitch = 0;
        Pixel* dst = nullptr;
        int dst_pitch = 0;
        const Rect* parts = nullptr;
        std::size_t part_count = 0;
    };
    // whole: the job is the whole picture, which pays to band at smaller sizes.
    void run(const Job& job, bool whole);
    void scale_band(int band, const Job& job);

    int threads_ = 1;
    std::vector<FrameScaler> scalers_;  // one per band, each used by its band's thread only
    Job job_;                           // the one being scaled
    BandThreads workers_;               // last: stopped before what they use goes
};

}  // namespace ombrast::platform
