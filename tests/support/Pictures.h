// Small PNG and JPEG files made at test time (with SDL_image), as bytes.
#pragma once

#include <string>

namespace quintaro::test {

std::string MakePng(int width, int height);
std::string MakeJpeg(int width, int height);

}  // namespace quintaro::test
