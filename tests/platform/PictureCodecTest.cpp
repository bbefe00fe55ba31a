/*
 * Checks the picture codec on small PNG and JPEG images built in memory: the size peeked from the
 * bytes, the refusal of other, cut or oversized input with a fitting message, and conversion on
 * writing. Written files are read back as raw bytes, so their format is judged by the leading
 * signature and not by the extension.
 */
#include "platform/PictureCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
  // Bytes 16 to 19 of a PNG hold its width, big-endian, after the 8-byte signature and the length
  // and type of the first chunk. 00 01 86 A0 is 65536 + 34304 + 160 = 100000.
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
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodePicture(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.error_has), std::string::npos) << c.name << ": " << error;
  }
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
  // One write fails on its input and the other on a missing directory. Neither may leave a file
  // behind, so the listing below must hold just the two good ones, sorted because
  // directory_iterator promises no order.
  EXPECT_FALSE(WritePicture("garbage", PictureFormat::Png, dir / "c.png", &error));
  EXPECT_FALSE(WritePicture(png, PictureFormat::Png, dir / "no" / "such" / "d.png", &error));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.png"}));
}

}  // namespace
}  // namespace quintaro
