// Checks the runtime resource tree that the asset build makes: every resource the code names exists and
// decodes with the libraries the game uses, the number font keeps its ghost digits aligned, the sliced
// pictures carry borders that fit the sizes they are stretched to, and the sounds are clean.
#include "ui/Resources.h"

#include "platform/scene/Label.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SdlInternal.h"
#include "platform/scene/Sprite.h"
#include "platform/system/AssetFiles.h"
#include "support/Env.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace quintaro {
namespace {

const std::filesystem::path ASSETS = QUINTARO_ASSET_DIR;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
struct FontClose {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using Font = std::unique_ptr<TTF_Font, FontClose>;
struct ChunkFree {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

std::string FileOf(std::string_view path) {
  auto f = FindResourceFile(ASSETS, path);
  return f ? f->string() : std::string();
}

Surface LoadPicture(std::string_view path) {
  std::string file = FileOf(path);
  return Surface(file.empty() ? nullptr : IMG_Load(file.c_str()));
}

Font LoadFont(std::string_view path, int size) {
  std::string file = FileOf(path);
  return Font(file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size));
}

std::vector<std::string> AllPictures() {
  std::vector<std::string> out(res::IMAGES.begin(), res::IMAGES.end());
  for (int code : res::SYMBOL_CODES) {
    out.push_back(res::ItemImage(code));
    out.push_back(res::ItemGlowImage(code));
  }
  return out;
}

class ResourceTree : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("SDL_AUDIODRIVER")) quintaro::testing_support::SetEnv("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    // No format changes allowed: the clips are then decoded to exactly 44.1 kHz mono 16-bit.
    ASSERT_EQ(Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 1024, nullptr, 0), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
  }
};

TEST_F(ResourceTree, EveryNamedPictureExistsAndDecodes) {
  for (const std::string& path : AllPictures()) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(FileOf(path).empty()) << "no file in " << ASSETS;
    Surface s = LoadPicture(path);
    ASSERT_TRUE(s) << IMG_GetError();
    EXPECT_GT(s->w, 0);
    EXPECT_GT(s->h, 0);
  }
}

TEST_F(ResourceTree, EveryResourceLiteralInTheSourcesExists) {
  const std::regex literal(R"re("((?:Images|Fonts|Sounds)/[A-Za-z0-9_\-]+)")re");
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUINTARO_SOURCE_DIR "/src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end; ++m) {
      std::string path = (*m)[1];
      if (path.back() == '_') continue;  // a prefix completed at run time ("Images/item_")
      if (seen.insert(path).second) {
        EXPECT_FALSE(FileOf(path).empty()) << path << " (named in " << entry.path() << ") is missing";
      }
    }
  }
  // The scan found the resource list itself, so it looked where the code is.
  EXPECT_TRUE(seen.contains(res::BG));
  EXPECT_TRUE(seen.contains(res::NUMBER_FONT));
  EXPECT_TRUE(seen.contains(res::REEL_SOUNDS[2]));
}

TEST_F(ResourceTree, FontsOpen) {
  for (const char* path : res::FONTS) {
    SCOPED_TRACE(path);
    Font f = LoadFont(path, 45);
    ASSERT_TRUE(f) << TTF_GetError();
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(f.get(), "CREDITS 1,500", &w, &h), 0);
    EXPECT_GT(w, 0);
  }
}

// The meters draw the value right-aligned over dim "8"s in the same box: every character a formatted
// amount can contain must advance exactly as far as an "8", and nothing may be kerned.
TEST_F(ResourceTree, NumberFontKeepsValueDigitsOverTheGhostDigits) {
  Font f = LoadFont(res::NUMBER_FONT, 45);
  ASSERT_TRUE(f) << TTF_GetError();
  int eight = 0;
  ASSERT_EQ(TTF_GlyphMetrics32(f.get(), '8', nullptr, nullptr, nullptr, nullptr, &eight), 0);
  ASSERT_GT(eight, 0);
  const std::vector<Uint32> cell = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ',', '.', ' ', '\'',
                                    0x00A0, 0x2009, 0x202F, 0x2019};
  for (Uint32 cp : cell) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp);
    ASSERT_TRUE(TTF_GlyphIsProvided32(f.get(), cp));
    int advance = -1;
    ASSERT_EQ(TTF_GlyphMetrics32(f.get(), cp, nullptr, nullptr, nullptr, nullptr, &advance), 0);
    EXPECT_EQ(advance, eight);
  }
  for (const char* text : {"8", "88,888", "888,888,888", "1,500", "1.234.567", "1\xE2\x80\xAF" "234"}) {
    SCOPED_TRACE(text);
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(f.get(), text, &w, &h), 0);
    long chars = 0;
    for (const char* p = text; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_EQ(w, chars * eight);
  }
  // The widest ghost fits its label at full size, so best fit never shrinks ghost and value differently.
  int w = 0, h = 0;
  ASSERT_EQ(TTF_SizeUTF8(f.get(), "888,888,888", &w, &h), 0);
  EXPECT_LE(w, 210);
  ASSERT_EQ(TTF_SizeUTF8(f.get(), "88,888", &w, &h), 0);
  EXPECT_LE(w, 120);
}

// Whatever the number face lacks (another locale's separator) is drawn from the fallback, never dropped.
TEST_F(ResourceTree, FallbackFontDrawsEveryGroupAndDecimalSeparator) {
  Font fallback = LoadFont(res::FALLBACK_FONT, 45);
  ASSERT_TRUE(fallback) << TTF_GetError();
  for (Uint32 cp : {Uint32(','), Uint32('.'), Uint32('\''), Uint32(' '), Uint32(0x00A0), Uint32(0x2009),
                    Uint32(0x202F), Uint32(0x2019), Uint32(0x066B), Uint32(0x066C), Uint32(0x060C)}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp);
    EXPECT_TRUE(TTF_GlyphIsProvided32(fallback.get(), cp));
  }
}

TEST_F(ResourceTree, SoundsDecodeShortAndUnclipped) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
  ASSERT_EQ(freq, 44100);
  ASSERT_EQ(format, AUDIO_S16SYS);
  ASSERT_EQ(channels, 1);
  auto load = [](const char* path) {
    std::string file = FileOf(path);
    return Chunk(file.empty() ? nullptr : Mix_LoadWAV(file.c_str()));
  };
  auto samples = [](const Chunk& c) {
    return std::vector<Sint16>(reinterpret_cast<const Sint16*>(c->abuf),
                               reinterpret_cast<const Sint16*>(c->abuf) + c->alen / 2);
  };
  auto peak = [](const std::vector<Sint16>& x) {
    int p = 0;
    for (Sint16 s : x) p = std::max(p, std::abs(int(s)));
    return p;
  };
  for (const char* path : res::ONE_SHOT_SOUNDS) {
    SCOPED_TRACE(path);
    Chunk c = load(path);
    ASSERT_TRUE(c) << Mix_GetError();
    auto x = samples(c);
    EXPECT_GT(x.size(), 44100u / 50) << "shorter than 20 ms";
    EXPECT_LT(x.size(), 44100u * 3 / 2) << "longer than 1.5 s";
    EXPECT_LT(peak(x), 32000) << "at or near full scale";
    EXPECT_GT(peak(x), 3000) << "nearly silent";
  }
  for (const char* path : res::REEL_SOUNDS) {
    SCOPED_TRACE(path);
    Chunk c = load(path);
    ASSERT_TRUE(c) << Mix_GetError();
    auto x = samples(c);
    ASSERT_GE(x.size(), 44100u / 2);
    EXPECT_LT(peak(x), 32000);
    EXPECT_GT(peak(x), 3000);
    // Seamless: the step from the last sample back to the first is no bigger than the loop's own steps.
    int largest = 0;
    for (std::size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::abs(int(x[i]) - int(x[i - 1])));
    EXPECT_LE(std::abs(int(x.front()) - int(x.back())), largest);
  }
}

struct SlicedUse {
  const char* path;
  std::vector<std::pair<int, int>> sizes;  // every size the screens stretch it to
};

TEST_F(ResourceTree, SlicedPicturesCarryBordersThatFitEverySizeTheyAreDrawnAt) {
  std::string error;
  auto table = LoadSliceTable(ASSETS / res::SLICE_TABLE, &error);
  ASSERT_TRUE(table) << error;
  const std::vector<SlicedUse> uses = {
      {res::POPUP_EMPTY, {{540, 780}, {540, 740}, {540, 320}}},
      {res::BT_BLUE, {{316, 60}}},
      {res::BT_GREEN, {{316, 60}, {220, 60}, {270, 80}}},
      {res::BT_GRAY, {{316, 60}, {220, 60}}},
      {res::NUMBER_BG, {{64, 56}, {150, 56}, {252, 56}}},
      {res::REEL, {{170, 280}}},
      {res::REEL_COVER, {{194, 280}}},
  };
  ASSERT_EQ(uses.size(), res::SLICED_IMAGES.size());
  for (const SlicedUse& use : uses) {
    SCOPED_TRACE(use.path);
    ASSERT_TRUE(table->contains(use.path));
    const SliceBorder b = table->at(use.path);
    Surface s = LoadPicture(use.path);
    ASSERT_TRUE(s);
    EXPECT_LT(b.left + b.right, s->w) << "no middle column left to stretch";
    EXPECT_LT(b.top + b.bottom, s->h) << "no middle row left to stretch";
    for (auto [w, h] : use.sizes) {
      EXPECT_LE(b.left + b.right, w) << "borders wider than " << w;
      EXPECT_LE(b.top + b.bottom, h) << "borders taller than " << h;
    }
  }
  for (const auto& [name, border] : *table) EXPECT_FALSE(FileOf(name).empty()) << name;
}

struct Fit {
  const char* path;
  int max_w;  // in design units at the scale the screen draws it
  int max_h;
  double scale;
};

TEST_F(ResourceTree, PicturesFitTheMainScreenLayout) {
  Surface bg = LoadPicture(res::BG);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->w, 640);
  EXPECT_EQ(bg->h, 1136);
  const std::vector<Fit> fits = {
      {res::BT_SPIN, 120, 100, 1},    {res::BT_BETMAX, 110, 100, 1}, {res::BT_BETONE, 110, 100, 1},
      {res::BT_LEADER, 110, 100, 1},  {res::BT_FREE, 110, 100, 1},   {res::BT_SETTING, 70, 70, 1},
      {res::LINE_0, 590, 30, 1.2},    {res::LIGHT_OFF, 31, 31, 1},   {res::LIGHT_ON, 40, 40, 1},
      {res::TXT_TRIPLE_WILD, 640, 300, 1}, {res::TXT_RWB, 640, 300, 1}, {res::TXT_AWESOME, 640, 300, 1},
      {res::TXT_FREE_CREDITS, 480, 150, 1}, {res::INTRO, 480, 150, 0.7}, {res::STAR, 50, 50, 1},
  };
  for (const Fit& fit : fits) {
    SCOPED_TRACE(fit.path);
    Surface s = LoadPicture(fit.path);
    ASSERT_TRUE(s);
    EXPECT_LE(s->w * fit.scale, fit.max_w);
    EXPECT_LE(s->h * fit.scale, fit.max_h);
  }
  // Symbols sit on a 90-unit pitch in a 170-wide window at 0.95, and pulse up to 1.0 when they glow.
  for (int code : res::SYMBOL_CODES) {
    SCOPED_TRACE(code);
    Surface s = LoadPicture(res::ItemImage(code));
    ASSERT_TRUE(s);
    EXPECT_LE(s->w, 170);
    EXPECT_LE(s->h, 90);
  }
}

// Banners span the bottom strip edge to edge; full-screen ads stand portrait inside the canvas and
// keep 100 units clear above and below for the network's countdown, close and skip controls.
TEST_F(ResourceTree, HouseAdsFitWhereTheAdNetworkShowsThem) {
  for (const char* path : res::HOUSEAD_BANNERS) {
    SCOPED_TRACE(path);
    Surface s = LoadPicture(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 640);
    EXPECT_LE(s->h, 100);
  }
  for (const char* path : res::HOUSEAD_SCREENS) {
    SCOPED_TRACE(path);
    Surface s = LoadPicture(path);
    ASSERT_TRUE(s);
    EXPECT_LE(s->w, 640);
    EXPECT_LE(s->h, 1136 - 2 * 100);
    EXPECT_GT(s->h, s->w) << "not portrait";
  }
}

TEST_F(ResourceTree, PressedPicturesMatchTheirButtons) {
  for (const char* normal : {res::BT_SPIN, res::BT_BETMAX, res::BT_BETONE, res::BT_LEADER, res::BT_FREE}) {
    SCOPED_TRACE(normal);
    Surface up = LoadPicture(normal);
    Surface down = LoadPicture(res::PressedImage(normal));
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->w, down->w);
    EXPECT_EQ(up->h, down->h);
  }
}

}  // namespace
}  // namespace quintaro

// The drawing side reads the same table: a sliced picture loaded by path carries its borders.
TEST(ResourceTreeDrawing, LoadedPicturesCarryTheTablesSliceBorders) {
  const quintaro::Sprite popup = quintaro::Sprite::Load(quintaro::res::POPUP_EMPTY);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup.Borders(), (quintaro::SliceBorders{64, 64, 64, 64}));
  const quintaro::Sprite reel = quintaro::Sprite::Load("Images/reel");
  ASSERT_TRUE(reel);
  EXPECT_EQ(reel.Borders(), (quintaro::SliceBorders{12, 40, 12, 40}));  // left, bottom, right, top
  EXPECT_FALSE(quintaro::Sprite::Load(quintaro::res::BG).Borders().Any());
}

// A glyph the digital face lacks (a middle dot, as some locales group digits with) is drawn from
// the fallback face, exactly as the fallback would draw it, rather than vanishing.
TEST(ResourceTreeDrawing, MissingGlyphsComeFromTheFallbackFont) {
  using namespace quintaro;
  Scene scene;
  auto inkedBox = [&](const char* font, const std::string& text) {
    Node* n = Node::Create();
    n->SetParent(&scene.Root());
    auto* label = n->AddComponent<Label>();
    label->SetFont(font);
    label->SetFontSize(45);
    label->SetText(text);
    n->SetSize({300, 100});
    const Label::Raster* r = label->EnsureRaster();
    return r && !r->inked.empty() ? r->inked[0] : SDL_Rect{0, 0, 0, 0};
  };
  const std::string separator = "\xc2\xb7";  // U+00B7
  Label::SetFallbackFont(res::FALLBACK_FONT);
  const SDL_Rect fromFallback = inkedBox(res::NUMBER_FONT, separator);
  const SDL_Rect direct = inkedBox(res::FALLBACK_FONT, separator);
  EXPECT_GT(fromFallback.w, 0);
  EXPECT_EQ(fromFallback.w, direct.w);
  EXPECT_EQ(fromFallback.h, direct.h);
  // Text the face covers is drawn by the face alone, fallback or not.
  const SDL_Rect amount = inkedBox(res::NUMBER_FONT, "1,500");
  Label::SetFallbackFont("");
  const SDL_Rect amountAlone = inkedBox(res::NUMBER_FONT, "1,500");
  EXPECT_EQ(amount.w, amountAlone.w);
  EXPECT_EQ(amount.x, amountAlone.x);
}
