// Pictures: decoded pixels shared by every element that shows them, plus their 9-slice borders.
// A Sprite is a cheap handle; an empty one means "no picture". Loading goes through
// ResourceCache (by resource path) or Decode (bytes from the network or the cache directory).
// No SDL type escapes: the pixels live behind the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

// Border widths in the sprite's pixels (= design units at native size): in sliced drawing these
// parts keep their size and the middle stretches.
struct SliceBorders {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
  friend bool operator==(const SliceBorders&, const SliceBorders&) = default;
  bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

class Sprite {
 public:
  Sprite() = default;

  // By resource path ("Images/bt_spin"), through ResourceCache: empty when missing or corrupt.
  static Sprite Load(std::string_view path);
  // PNG or JPEG bytes. Empty when they do not decode.
  static Sprite Decode(std::span<const unsigned char> bytes, std::string name = {});
  // Straight RGBA pixels, row by row from the top (tests, generated pictures).
  static Sprite FromRgba(int width, int height, std::span<const std::uint8_t> rgba, std::string name = {});

  explicit operator bool() const { return data_ != nullptr; }
  int Width() const;
  int Height() const;
  const std::string& Name() const;
  SliceBorders Borders() const;
  // Changes the borders of this picture for every element showing it.
  void SetBorders(SliceBorders b);

  // Re-encoded bytes (empty on failure). JPEG quality 1..100.
  std::vector<unsigned char> EncodePng() const;
  std::vector<unsigned char> EncodeJpeg(int quality = 75) const;
  // RGBA of one pixel (x from the left, y from the top); 0 outside. For tests.
  std::uint32_t PixelRgba(int x, int y) const;

  friend bool operator==(const Sprite& a, const Sprite& b) { return a.data_ == b.data_; }

  struct Data;  // defined in the platform's implementation
  const std::shared_ptr<Data>& GetData() const { return data_; }
  explicit Sprite(std::shared_ptr<Data> d) : data_(std::move(d)) {}

 private:
  std::shared_ptr<Data> data_;
};

}  // namespace quintaro
