// Images in Data/ as anyone may have replaced them: a PNG that decodes is
// within the size limit, has all its pixels, and encodes to a PNG that decodes
// to the same pixels.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.hpp"
#include "platform/files/image.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = platform::png_decode(std::span(data, size));
    if (!image) return 0;
    fuzz::check(image->width > 0 && image->height > 0, "a decoded image has pixels");
    fuzz::check(image->width <= platform::max_image_side && image->height <= platform::max_image_side,
                "a decoded image is within the size limit");
    fuzz::check(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4,
                "every pixel is there");
    const auto encoded = platform::png_encode(*image);
    fuzz::check(encoded.has_value(), "a decoded image encodes");
    const auto again = platform::png_decode(*encoded);
    fuzz::check(again && again->width == image->width && again->height == image->height && again->rgba == image->rgba,
                "the encoded image decodes to the same pixels");
    return 0;
}
