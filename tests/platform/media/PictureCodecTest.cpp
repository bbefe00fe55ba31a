#include "platform/media/PictureCodec.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/media/PictureFiles.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PictureCodec, ReadsTheSizeOfPngAndJpeg) {
  PictureFormat f{};
  const auto png = test::MakePng(30, 20);
  ASSERT_TRUE(PeekPictureSize(png, &f));
  EXPECT_EQ(f, PictureFormat::Png);
  EXPECT_EQ(PeekPictureSize(png)->width, 30);
  EXPECT_EQ(PeekPictureSize(png)->height, 20);
  const auto jpg = test::MakeJpeg(17, 9);
  ASSERT_TRUE(PeekPictureSize(jpg, &f));
  EXPECT_EQ(f, PictureFormat::Jpeg);
  EXPECT_EQ(DecodePicture(jpg)->width, 17);
  EXPECT_EQ(DecodePicture(jpg)->height, 9);
}

TEST(PictureCodec, RefusesWhatIsNotAWholeSmallPngOrJpeg) {
  const auto png = test::MakePng(30, 20);
  std::string huge = png;  // declares 100000 x 20: refused from the header, before any decoding
  huge[16] = 0;
  huge[17] = 1;
  huge[18] = static_cast<char>(0x86);
  huge[19] = static_cast<char>(0xA0);
  const std::string bmp = "BM" + std::string(100, '\0');
  const struct {
    const char* name;
    std::string bytes;
    const char* error_has;
  } cases[] = {
      {"empty", "", "not a PNG or JPEG"},
      {"text", "<html>hello</html>", "not a PNG or JPEG"},
      {"bitmap", bmp, "not a PNG or JPEG"},
      {"truncated png", png.substr(0, png.size() / 2), "does not decode"},
      {"huge png", huge, "out of range"},
      {"png a pixel too wide", test::MakePng(MAX_PICTURE_SIDE + 1, 4), "out of range"},
      {"jpeg a pixel too high", test::MakeJpeg(4, MAX_PICTURE_SIDE + 1), "out of range"},
      {"jpeg of one scan too many", test::MakeProgressiveJpeg(64, 48, MAX_JPEG_SCANS + 1), "more than 16 scans"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodePicture(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.error_has), std::string::npos) << c.name << ": " << error;
  }
}

TEST(PictureCodec, TakesPicturesUpToTheLimits) {
  EXPECT_EQ(DecodePicture(test::MakePng(MAX_PICTURE_SIDE, 4))->width, MAX_PICTURE_SIDE);
  EXPECT_EQ(DecodePicture(test::MakeProgressiveJpeg(64, 48, MAX_JPEG_SCANS))->width, 64);
}

TEST(PictureCodec, CountsTheScansOfAJpeg) {
  EXPECT_EQ(JpegScanCount(test::MakeJpeg(17, 9)), 1);
  EXPECT_EQ(JpegScanCount(test::MakeProgressiveJpeg(40, 24, 5)), 5);
  EXPECT_EQ(JpegScanCount(test::MakeProgressiveJpeg(40, 24, 16)), 16);
  // Counting stops once the limit is passed: a thousand scans cost no more than seventeen.
  EXPECT_EQ(JpegScanCount(test::MakeProgressiveJpeg(40, 24, 1000)), MAX_JPEG_SCANS + 1);
  EXPECT_EQ(JpegScanCount(test::MakePng(4, 4)), 0);

  // A stray byte before each scan, which the decoder skips with a warning, hides none of them.
  std::string stray = test::MakeProgressiveJpeg(40, 24, MAX_JPEG_SCANS + 4);
  for (auto at = stray.find("\xFF\xDA"); at != std::string::npos; at = stray.find("\xFF\xDA", at + 3))
    stray.insert(at, 1, '\x07');
  EXPECT_EQ(JpegScanCount(stray), MAX_JPEG_SCANS + 1);
  std::string error;
  EXPECT_FALSE(DecodePicture(stray, &error));
  EXPECT_NE(error.find("more than 16 scans"), std::string::npos) << error;
}

TEST(PictureCodec, WritesTheFormatAskedForAndNoLeftovers) {
  test::TempDir dir;
  const auto png = test::MakePng(12, 8);
  ASSERT_TRUE(WritePicture(png, PictureFormat::Jpeg, dir / "a.jpg"));
  ASSERT_TRUE(WritePicture(test::MakeJpeg(12, 8), PictureFormat::Png, dir / "b.png"));
  EXPECT_TRUE(Slurp(dir / "a.jpg").starts_with("\xFF\xD8"));
  EXPECT_TRUE(Slurp(dir / "b.png").starts_with("\x89PNG"));
  EXPECT_EQ(DecodePicture(Slurp(dir / "b.png"))->width, 12);

  std::string error;
  EXPECT_FALSE(WritePicture("garbage", PictureFormat::Png, dir / "c.png", &error));
  EXPECT_FALSE(WritePicture(png, PictureFormat::Png, dir / "no" / "such" / "d.png", &error));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.png"}));
}

// Links planted in the cache, where the picture goes or where a temporary file used to be named, are
// never written through: the picture replaces the link, the file it pointed at keeps its bytes.
TEST(PictureCodec, NeverWritesThroughAPlantedLink) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "cache");
  std::ofstream(dir / "store") << "precious";
  std::error_code ec;
  std::filesystem::create_symlink(dir / "store", dir / "cache" / "p.png", ec);
  if (ec) GTEST_SKIP() << "no symbolic links can be made here (" << ec.message() << ")";
  std::filesystem::create_symlink(dir / "store", dir / "cache" / "p.png.part");
  ASSERT_TRUE(WritePicture(test::MakePng(12, 8), PictureFormat::Png, dir / "cache" / "p.png"));
  EXPECT_EQ(Slurp(dir / "store"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "cache" / "p.png"));
  EXPECT_TRUE(Slurp(dir / "cache" / "p.png").starts_with("\x89PNG"));

  // Reading the cache refuses a link, a directory and a file over its limit.
  std::filesystem::create_symlink(dir / "cache" / "p.png", dir / "cache" / "q.png");
  std::filesystem::create_directories(dir / "cache" / "d.png");
  std::string error;
  EXPECT_FALSE(ReadPictureFile(dir / "cache" / "q.png", 1 << 20, &error));
  EXPECT_FALSE(ReadPictureFile(dir / "cache" / "d.png", 1 << 20, &error));
  EXPECT_FALSE(ReadPictureFile(dir / "cache" / "p.png", 10, &error));
  EXPECT_TRUE(ReadPictureFile(dir / "cache" / "p.png", 1 << 20, &error));
}

// What a killed game left half-written in the cache goes at the next start: files named as the
// temporary ones are, untouched for a minute and held by nobody. Nothing else is touched.
TEST(PictureCodec, StaleHalfWrittenPicturesAreRemoved) {
  test::TempDir dir;
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  auto make = [&](const std::string& name, bool aged) {
    std::ofstream(dir / name) << "half a picture";
    if (aged) std::filesystem::last_write_time(dir / name, old);
  };
  make("promo.png.part-0badf00d", true);
  make("promo.png.part-12345678", false);  // being written just now
  make("promo.png", true);
  make("notes.part-0badf00", true);        // not our name: seven digits
  // Nor this: upper case (a name of its own, which a case-blind file system keeps apart from the first).
  make("banner.png.part-0BADF00D", true);
#ifndef _WIN32
  make("held.png.part-00000001", true);
  const int held = ::open((dir / "held.png.part-00000001").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as a running game holds the file it writes
  std::error_code ec;
  std::filesystem::create_symlink(dir / "promo.png", dir / "link.png.part-00000002", ec);
#endif
  EXPECT_EQ(RemoveStalePictureParts(dir.path()), 1);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> kept{"banner.png.part-0BADF00D", "notes.part-0badf00", "promo.png", "promo.png.part-12345678"};
#ifndef _WIN32
  kept.push_back("held.png.part-00000001");
  if (!ec) kept.push_back("link.png.part-00000002");
  ::close(held);
#endif
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);
}

}  // namespace
}  // namespace quintaro
