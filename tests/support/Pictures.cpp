/*
 * Makes test pictures in memory as encoded bytes. The plain PNG and JPEG go through SDL_image and
 * a temporary file that is read back; the progressive JPEG goes straight through libjpeg into a
 * memory buffer, guided by a scan script built to the requested count. The noise comes from a
 * fixed seed, so the pixels depend only on the size.
 */
#include "support/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include "support/TempDir.h"

namespace quintaro::test {

namespace {

// Paints a red picture with a blue top left quarter. Halves round down, so a width or height of 1
// has no blue part.
std::string Make(int width, int height, bool png) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
  SDL_Rect half{0, 0, width / 2, height / 2};
  SDL_FillRect(s, &half, SDL_MapRGBA(s->format, 20, 40, 220, 255));
  TempDir dir("quintaro-pic");
  const auto file = dir / (png ? "p.png" : "p.jpg");
  const int rc = png ? IMG_SavePNG(s, file.string().c_str()) : IMG_SaveJPG(s, file.string().c_str(), 90);
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(IMG_GetError());
  // The stream is declared after the directory, so it closes before the directory is removed.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The scan script: one DC scan of all components, then per component spectral bands of the AC
// coefficients, each sent in `passes` successive-approximation scans. Bands are split first (each
// split adds one scan), then passes added, until there are exactly `scans` scans.
std::vector<jpeg_scan_info> ScanScript(int scans) {
  struct Band {
    int component, ss, se, passes;
  };
  std::vector<Band> bands;
  // The least script is one DC scan and one full AC band for each of the three components, which
  // is 4 scans.
  for (int c = 0; c < 3; ++c) bands.push_back({c, 1, 63, 1});
  int count = 1 + 3;
  for (std::size_t next = 0; count < scans;) {
    auto widest = bands.begin();
    // The strict comparison gives ties to the earliest band. For 6 scans, component 0 splits into
    // 1-32 and 33-63, then component 1 does the same, which makes 5 bands and the DC scan.
    for (auto it = bands.begin(); it != bands.end(); ++it)
      if (it->se - it->ss > widest->se - widest->ss) widest = it;
    if (widest->se > widest->ss) {
      // Copied because push_back may move the vector's storage and leave the iterator invalid.
      const Band b = *widest;
      const int mid = (b.ss + b.se) / 2;
      *widest = {b.component, b.ss, mid, 1};
      bands.push_back({b.component, mid + 1, b.se, 1});
    } else {
      // Reached once each band is a single coefficient: 189 bands, 190 scans with the DC one.
      // Further passes are dealt out in turn, and the limit of 14 keeps Al at 13 or below.
      if (bands[next % bands.size()].passes >= 14) throw std::runtime_error("too many scans asked");
      ++bands[next++ % bands.size()].passes;
    }
    ++count;
  }
  std::vector<jpeg_scan_info> out;
  // The zeroed fields mean coefficient 0 at full precision. It goes first because a component's AC
  // scans may not precede its DC scan.
  jpeg_scan_info dc{};
  dc.comps_in_scan = 3;
  for (int c = 0; c < 3; ++c) dc.component_index[c] = c;
  out.push_back(dc);
  for (const Band& b : bands) {
    for (int al = b.passes - 1; al >= 0; --al) {
      jpeg_scan_info s{};
      s.comps_in_scan = 1;
      s.component_index[0] = b.component;
      s.Ss = b.ss;
      s.Se = b.se;
      // The first pass has Ah 0, and each later one refines by one bit. Three passes give the
      // Ah/Al pairs 0/2, 2/1 and 1/0.
      s.Ah = al == b.passes - 1 ? 0 : al + 1;
      s.Al = al;
      out.push_back(s);
    }
  }
  return out;
}

std::string MakePng(int width, int height) { return Make(width, height, true); }
std::string MakeJpeg(int width, int height) { return Make(width, height, false); }

std::string MakeProgressiveJpeg(int width, int height, int scans) {
  if (scans < 4) throw std::runtime_error("a progressive JPEG here has at least 4 scans");
  const std::vector<jpeg_scan_info> script = ScanScript(scans);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Given a null buffer, libjpeg allocates one with malloc, and it is ours to free after the copy.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set, and resets the coding options and scan script, so those are
  // set after it. The script is only pointed to and must outlive the compression.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.optimize_coding = TRUE;
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  unsigned seed = 12345;
  while (cinfo.next_scanline < cinfo.image_height) {
    const unsigned y = cinfo.next_scanline;
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const unsigned noise = (seed >> 16) & 63;
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>((x * 255 / width + noise) & 255);
      const unsigned down = y * 255 / static_cast<unsigned>(height);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(down ^ noise);
      // The sum can reach 255 + 31 = 286, which the cast wraps to 30.
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(((x ^ y) & 255) + noise / 2);
    }
    JSAMPROW rows[1] = {row.data()};
    // This advances next_scanline, which ends the loop.
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace quintaro::test
