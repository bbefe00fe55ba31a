// A throwaway resource tree with a plain picture for each symbol code a test uses (and its "_on"
// twin), so the cells' picture names and native sizes can be checked without the game's assets.
// Sizes differ per code so a cell showing the wrong picture has the wrong size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "platform/scene/ResourceCache.h"
#include "platform/scene/Sprite.h"

namespace quintaro::test_support {

inline int PictureWidth(int code) { return 60 + code % 17; }
inline int PictureHeight(int code) { return 40 + code % 13; }
inline int OnPictureWidth(int code) { return 100 + code % 7; }

class SymbolPictures {
 public:
  explicit SymbolPictures(const std::vector<int>& codes) : oldRoot_(ResourceCache::Root()) {
    // ctest runs every test in a process of its own, in parallel: the directory is per process.
    static int made = 0;
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("quintaro_symbols_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    std::filesystem::create_directories(dir_ / "Images");
    for (int code : codes) {
      Write("item_" + std::to_string(code), PictureWidth(code), PictureHeight(code));
      Write("item_" + std::to_string(code) + "_on", OnPictureWidth(code), PictureHeight(code));
    }
    ResourceCache::Clear();
    ResourceCache::SetRoot(dir_.string());
  }
  ~SymbolPictures() {
    ResourceCache::Clear();
    ResourceCache::SetRoot(oldRoot_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SymbolPictures(const SymbolPictures&) = delete;
  SymbolPictures& operator=(const SymbolPictures&) = delete;

 private:
  void Write(const std::string& name, int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 200);
    const auto png = Sprite::FromRgba(w, h, rgba, name).EncodePng();
    ASSERT_FALSE(png.empty());
    std::ofstream(dir_ / "Images" / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  std::string oldRoot_;
  std::filesystem::path dir_;
};

}  // namespace quintaro::test_support
