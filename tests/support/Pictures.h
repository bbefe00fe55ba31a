// Small PNG and JPEG files made at test time (with SDL_image and libjpeg), as bytes.
#pragma once

#include <string>

namespace quintaro::test {

std::string MakePng(int width, int height);
std::string MakeJpeg(int width, int height);
// A legal progressive JPEG of exactly `scans` scans (at least 4), three components, with a busy
// picture so every scan carries data.
std::string MakeProgressiveJpeg(int width, int height, int scans);

}  // namespace quintaro::test
