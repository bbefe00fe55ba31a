// Checking and re-encoding pictures that come from outside the game (the promotion service), on
// SDL_image. Only PNG and JPEG are accepted, and everything that bounds the work is read from the
// bytes before any decoding: the pixel size from the header (no side above MAX_PICTURE_SIDE, so a
// small file cannot make the decoder allocate gigabytes) and, for a JPEG, the number of scans (a
// progressive JPEG re-runs its whole picture per scan, so a legal file of a few MiB with a thousand
// scans decodes for minutes).
//
// These calls do the work where they are called; PictureWorker runs them off the frame loop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Sprite.h"

namespace quintaro {

enum class PictureFormat { Png, Jpeg };

struct PictureSize {
  int width = 0;
  int height = 0;
};

inline constexpr int MAX_PICTURE_SIDE = 2048;
inline constexpr int MAX_JPEG_SCANS = 16;

// The format and size a PNG or JPEG header declares; nullopt for anything else.
std::optional<PictureSize> PeekPictureSize(std::string_view bytes, PictureFormat* format = nullptr);

// Start-of-scan markers of a JPEG, counted up to `stop_after` + 1 (enough to refuse); 0 for bytes
// that are not a JPEG.
int JpegScanCount(std::string_view bytes, int stop_after = MAX_JPEG_SCANS);

// Fully decodes the bytes. nullopt (with `error`) when they are not a PNG/JPEG that decodes, the
// picture is larger than MAX_PICTURE_SIDE on a side or a JPEG has more than MAX_JPEG_SCANS scans.
std::optional<PictureSize> DecodePicture(std::string_view bytes, std::string* error = nullptr);
// The same, keeping the decoded pixels; empty (with `error`) on failure.
Sprite DecodePictureSprite(std::string_view bytes, std::string name, std::string* error = nullptr);

// Decodes the bytes and writes them re-encoded as `format` to `target`, through a temporary file of
// a unique name in the same directory (created exclusively, never through a link), so a reader never
// sees half a picture and a planted file or link is never written through. JPEG at the encoder's
// usual quality. `decoded`, when given, receives the decoded pixels.
std::optional<PictureSize> WritePicture(std::string_view bytes, PictureFormat format,
                                        const std::filesystem::path& target, std::string* error = nullptr,
                                        Sprite* decoded = nullptr);

// The bytes of a regular file of at most `limit` bytes, opened without following a link.
std::optional<std::string> ReadPictureFile(const std::filesystem::path& file, std::size_t limit,
                                           std::string* error = nullptr);

}  // namespace quintaro
