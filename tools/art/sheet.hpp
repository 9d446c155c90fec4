#pragma once
// Pictures for the artist's eye only: every image on black, and a mock
// playing scene at game size.

#include <vector>

#include "art.hpp"

namespace ombrast::art {

platform::Image contact_sheet(const std::vector<ArtFile>& art);
platform::Image mock_scene(const std::vector<ArtFile>& art);

}  // namespace ombrast::art
