// The picture decoder: any bytes are refused or decoded within the size limit, and a picture that
// decodes has the size its header declares.
#include <string>

#include "FuzzCheck.h"
#include "platform/media/PictureCodec.h"

using namespace quintaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = FuzzText(data, size);
  const auto declared = PeekPictureSize(bytes);
  std::string error;
  const auto decoded = DecodePicture(bytes, &error);
  if (decoded) {
    FUZZ_CHECK(declared.has_value());
    FUZZ_CHECK(decoded->width == declared->width && decoded->height == declared->height);
    FUZZ_CHECK(decoded->width > 0 && decoded->width <= MAX_PICTURE_SIDE);
    FUZZ_CHECK(decoded->height > 0 && decoded->height <= MAX_PICTURE_SIDE);
  } else {
    FUZZ_CHECK(!error.empty());
  }
  return 0;
}
