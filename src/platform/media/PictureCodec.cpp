/*
 * Turns PNG or JPEG bytes into pixels, and those pixels into a newly encoded file. DecodePicture,
 * DecodePictureSprite and WritePicture all reach the decoder through Decode, which checks the
 * declared size and, for a JPEG, the number of scans before SDL_image sees the bytes. WritePicture
 * then encodes the decoded sprite, has WriteNewFileBeside store it under a temporary name and
 * renames that file to the target. A failure comes back as an empty result, with the reason in
 * `error` if the caller passed one.
 */
#include "platform/media/PictureCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/media/PictureFiles.h"
#include "platform/scene/SdlInternal.h"

namespace quintaro {

namespace {

constexpr int JPEG_QUALITY = 75;  // libjpeg's own default

// Goes through unsigned char because a signed char holding 0xFF would widen to 0xFFFFFFFF and
// match no marker.
unsigned Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

std::optional<PictureSize> PngSize(std::string_view b) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
  static constexpr std::string_view sig("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of type, then the
  // width at 16 and the height at 20. The check also keeps be32 inside the buffer.
  if (b.size() < 24 || b.substr(0, 8) != sig || b.substr(12, 4) != "IHDR") return std::nullopt;
  auto be32 = [&](std::size_t i) {
    return (std::uint32_t{Byte(b, i)} << 24) | (Byte(b, i + 1) << 16) | (Byte(b, i + 2) << 8) | Byte(b, i + 3);
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // Larger values do not fit the int fields of PictureSize.
  if (w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the segments that follow the start-of-image marker until a frame header gives the size.
// Unlike JpegScanCount it gives up on a byte other than 0xFF where a marker is due.
std::optional<PictureSize> JpegSize(std::string_view b) {
  if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return std::nullopt;
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (Byte(b, i) != 0xFF) return std::nullopt;
    const unsigned marker = Byte(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers have no length field, so just their two bytes are passed over.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
    const std::size_t len = (Byte(b, i + 2) << 8) | Byte(b, i + 3);
    if (len < 2) return std::nullopt;
    // 0xC4, 0xC8 and 0xCC lie in the range of the frame headers but are not frame headers, so
    // their bytes must not be read as a size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After the marker at i come two length bytes and one of sample precision, so the height is
      // at i + 5, the width at i + 7, and both end at i + 9.
      if (i + 9 > b.size() || len < 7) return std::nullopt;
      const int h = static_cast<int>((Byte(b, i + 5) << 8) | Byte(b, i + 6));
      const int w = static_cast<int>((Byte(b, i + 7) << 8) | Byte(b, i + 8));
      return PictureSize{w, h};
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next marker at 20.
    i += 2 + len;
  }
  return std::nullopt;
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

Surface Decode(std::string_view bytes, std::string* error) {
  PictureFormat format{};
  const auto size = PeekPictureSize(bytes, &format);
  if (!size) {
    SetError(error, "not a PNG or JPEG picture");
    return nullptr;
  }
  // The parsers let a declared zero through, so it is refused here. A side of exactly
  // MAX_PICTURE_SIDE passes.
  if (size->width <= 0 || size->height <= 0 || size->width > MAX_PICTURE_SIDE || size->height > MAX_PICTURE_SIDE) {
    SetError(error, "picture size " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                        " out of range");
    return nullptr;
  }
  if (format == PictureFormat::Jpeg && JpegScanCount(bytes) > MAX_JPEG_SCANS) {
    SetError(error, "JPEG with more than " + std::to_string(MAX_JPEG_SCANS) + " scans");
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    SetError(error, SDL_GetError());
    return nullptr;
  }
  // The loader is picked by the format the header check found. Neither loader closes `rw`, so it
  // is closed below whether or not decoding worked.
  Surface s(format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
  SDL_RWclose(rw);
  if (!s) SetError(error, std::string("picture does not decode: ") + IMG_GetError());
  return s;
}

}  // namespace

std::optional<PictureSize> PeekPictureSize(std::string_view bytes, PictureFormat* format) {
  if (auto s = PngSize(bytes)) {
    if (format) *format = PictureFormat::Png;
    return s;
  }
  if (auto s = JpegSize(bytes)) {
    if (format) *format = PictureFormat::Jpeg;
    return s;
  }
  return std::nullopt;
}

int JpegScanCount(std::string_view b, int stop_after) {
  if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) return 0;
  int scans = 0;
  std::size_t i = 2;
  // Markers are found the way the decoder finds them: bytes that are not a marker where one is due
  // are skipped (the decoder only warns about them), so stray bytes cannot hide a scan from the count.
  while (i + 2 <= b.size() && scans <= stop_after) {
    if (Byte(b, i) != 0xFF) {
      ++i;
      continue;
    }
    const unsigned marker = Byte(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) break;  // end of image
    if (marker == 0x00 || marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (i + 4 > b.size()) break;
    const std::size_t len = (Byte(b, i + 2) << 8) | Byte(b, i + 3);
    if (len < 2) break;
    // Skipping the whole segment keeps an 0xFF 0xDA inside its payload, as in an embedded
    // thumbnail, from counting as a scan.
    i += 2 + len;
    if (marker != 0xDA) continue;
    ++scans;
    // The scan's entropy-coded data runs to the next marker: an 0xFF that is neither a stuffed
    // zero nor a restart marker.
    while (i + 1 < b.size()) {
      if (Byte(b, i) == 0xFF) {
        const unsigned next = Byte(b, i + 1);
        // On this break i rests on the marker's 0xFF, where the outer loop picks it up. A
        // following 0xFF is only stepped over, since it may itself begin the marker.
        if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF) break;
      }
      ++i;
    }
  }
  return scans;
}

std::optional<PictureSize> DecodePicture(std::string_view bytes, std::string* error) {
  Surface s = Decode(bytes, error);
  if (!s) return std::nullopt;
  return PictureSize{s->w, s->h};
}

Sprite DecodePictureSprite(std::string_view bytes, std::string name, std::string* error) {
  Surface s = Decode(bytes, error);
  if (!s) return {};
  Sprite sprite(MakeSpriteData(s.release(), std::move(name)));
  if (!sprite) SetError(error, std::string("cannot convert the picture: ") + SDL_GetError());
  return sprite;
}


std::optional<PictureSize> WritePicture(std::string_view bytes, PictureFormat format,
                                        const std::filesystem::path& target, std::string* error, Sprite* decoded) {
  const Sprite picture = DecodePictureSprite(bytes, target.filename().string(), error);
  if (!picture) return std::nullopt;
  const std::vector<unsigned char> encoded =
      format == PictureFormat::Png ? picture.EncodePng() : picture.EncodeJpeg(JPEG_QUALITY);
  if (encoded.empty()) {
    SetError(error, std::string("cannot encode the picture: ") + IMG_GetError());
    return std::nullopt;
  }
  std::filesystem::path temp;
  if (!WriteNewFileBeside(target, encoded, temp, error)) return std::nullopt;
  std::error_code ec;
  // A rename replaces whatever name `target` is, a link included, and never writes through it.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    // A separate code, so that the clean-up does not overwrite the rename's reason in `ec`.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    SetError(error, "cannot write " + target.string() + ": " + ec.message());
    return std::nullopt;
  }
  // Set only once the file is in place, so a failed call leaves the caller's sprite as it was.
  if (decoded) *decoded = picture;
  return PictureSize{picture.Width(), picture.Height()};
}

}  // namespace quintaro
