// Checking and re-encoding pictures that come from outside the game (the promotion service), on
// SDL_image. Only PNG and JPEG are accepted, and the pixel size is read from the header before any
// decoding, so a small file cannot make the decoder allocate gigabytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

enum class PictureFormat { Png, Jpeg };

struct PictureSize {
  int width = 0;
  int height = 0;
};

inline constexpr int MAX_PICTURE_SIDE = 4096;

// The format and size a PNG or JPEG header declares; nullopt for anything else.
std::optional<PictureSize> PeekPictureSize(std::string_view bytes, PictureFormat* format = nullptr);

// Fully decodes the bytes. nullopt (with `error`) when they are not a PNG/JPEG that decodes, or the
// picture is larger than MAX_PICTURE_SIDE on a side.
std::optional<PictureSize> DecodePicture(std::string_view bytes, std::string* error = nullptr);

// Decodes the bytes and writes them re-encoded as `format` to `target`, through a temporary file in
// the same directory, so a reader never sees half a picture. JPEG at the encoder's usual quality.
std::optional<PictureSize> WritePicture(std::string_view bytes, PictureFormat format,
                                        const std::filesystem::path& target, std::string* error = nullptr);

}  // namespace quintaro
