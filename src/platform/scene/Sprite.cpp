/*
 * Turns picture files, encoded bytes and raw RGBA into one 32-bit surface format behind shared
 * sprite data, finds which parts of a surface hold ink, and encodes sprites back to PNG or JPEG.
 * The second half is the process-wide cache, which maps resource paths to files under one root and
 * remembers sprites, fonts and slice borders by path. Loading by path goes from the sprite through
 * the cache and Resolve to MakeSpriteData, where decoding from memory also ends. Handles share one
 * data object, so a border change reaches everyone who shows the picture.
 */
#include <SDL_image.h>

#include <algorithm>
#include <map>

#include <filesystem>

#include "platform/scene/DebugLog.h"
#include "platform/scene/ResourceCache.h"
#include "platform/scene/SdlInternal.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Desktop.h"
#include "platform/system/Paths.h"

namespace quintaro {

// Takes ownership of the loaded surface and frees it even when conversion fails. Null input gives
// null, so a loader's failed result can be passed straight in.
std::shared_ptr<Sprite::Data> MakeSpriteData(SDL_Surface* loaded, std::string name) {
  if (!loaded) return nullptr;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, PIXEL_FORMAT, 0);
  SDL_FreeSurface(loaded);
  if (!s) return nullptr;
  auto d = std::make_shared<Sprite::Data>();
  d->surface = s;
  d->name = std::move(name);
  bool opaque = true;
  SDL_LockSurface(s);
  // One pixel whose top byte, the alpha, is below 0xff settles the answer, and both loops end
  // there.
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  d->opaque = opaque;
  // Opaque pictures are copied without blending, which gives the same pixels for less work.
  SDL_SetSurfaceBlendMode(s, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return d;
}

// Returns rectangles that together cover every pixel with non-zero alpha, or an empty list when
// there is none. A fully inked 40 x 20 surface has 3 x 2 tiles: the first tile row opens a run 48
// wide, the second grows it to 32 high, and clipping to the ink box leaves a single 40 x 20 piece.
std::vector<SDL_Rect> FindInked(SDL_Surface* s) {
  // Tiles of 16 x 16 pixels with any ink; runs of them in each row of tiles, and rows of tiles with
  // the same runs joined into one rectangle. Too many pieces would cost more blits than they save:
  // then the one box around all the ink.
  constexpr int TILE = 16;
  constexpr std::size_t MAX_PIECES = 12;
  std::vector<SDL_Rect> out;
  if (!s || s->w <= 0 || s->h <= 0) return out;
  // Rounded up, so a partial tile at the right or bottom edge counts too.
  const int cols = (s->w + TILE - 1) / TILE, rows = (s->h + TILE - 1) / TILE;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(cols) * rows, 0);
  // The box starts inside out. A right edge still at -1 after the scan means no ink was found.
  int boxL = s->w, boxT = s->h, boxR = -1, boxB = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int c = 0; c < cols; ++c) {
      const int x0 = c * TILE, x1 = std::min(s->w, x0 + TILE);
      // ORing a tile's slice of the pixel row tests all its alphas at once.
      Uint32 any = 0;
      for (int x = x0; x < x1; ++x) any |= row[x];
      if (!(any & 0xff000000u)) continue;
      tile[static_cast<std::size_t>(y / TILE) * cols + c] = 1;
      // The two scans need no bounds check: the test above proved that at least one pixel in this
      // slice has alpha.
      int first = x0, last = x1 - 1;
      while (!(row[first] >> 24)) ++first;
      while (!(row[last] >> 24)) --last;
      boxL = std::min(boxL, first);
      boxR = std::max(boxR, last);
      boxT = std::min(boxT, y);
      // No max is needed, as y only rises.
      boxB = y;
    }
  }
  SDL_UnlockSurface(s);
  if (boxR < 0) return out;
  const SDL_Rect box{boxL, boxT, boxR - boxL + 1, boxB - boxT + 1};
  std::vector<SDL_Rect> open;  // runs of the tile row above, still growing downwards
  auto runsOf = [&](int r) {
    std::vector<SDL_Rect> runs;
    for (int c = 0; c < cols; ++c) {
      if (!tile[static_cast<std::size_t>(r) * cols + c]) continue;
      int e = c;
      while (e + 1 < cols && tile[static_cast<std::size_t>(r) * cols + e + 1]) ++e;
      runs.push_back({c * TILE, r * TILE, (e + 1) * TILE - c * TILE, TILE});
      c = e;
    }
    return runs;
  };
  // Goes one step past the last tile row: its empty run list matches nothing that is open, so the
  // remaining rectangles are written out.
  for (int r = 0; r <= rows; ++r) {
    std::vector<SDL_Rect> runs = r < rows ? runsOf(r) : std::vector<SDL_Rect>{};
    // Runs are compared by position and width. A single difference closes all open rectangles,
    // including those that would have gone on.
    bool same = runs.size() == open.size();
    for (std::size_t i = 0; same && i < runs.size(); ++i) same = runs[i].x == open[i].x && runs[i].w == open[i].w;
    if (same && !open.empty()) {
      for (auto& o : open) o.h += TILE;
      continue;
    }
    for (const auto& o : open) {
      SDL_Rect cut;
      // Tile rectangles can reach past the ink or the surface edge, so each is cut to the box.
      if (SDL_IntersectRect(&o, &box, &cut)) out.push_back(cut);
    }
    open = std::move(runs);
    if (out.size() > MAX_PIECES) return {box};
  }
  return out;
}

Sprite Sprite::Load(std::string_view path) { return ResourceCache::LoadSprite(path); }

// The bytes are read in place and need to stay alive only during this call. The 1 makes the image
// library close the reader, whether or not decoding succeeds.
Sprite Sprite::Decode(std::span<const unsigned char> bytes, std::string name) {
  if (bytes.empty()) return {};
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return {};
  return Sprite(MakeSpriteData(IMG_Load_RW(rw, 1), std::move(name)));
}

Sprite Sprite::FromRgba(int width, int height, std::span<const std::uint8_t> rgba, std::string name) {
  // The product is computed as size_t so that large dimensions do not overflow int. Extra bytes at
  // the end are ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return {};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  // Copied row by row, because the surface's pitch may be larger than width * 4.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.data() + static_cast<std::size_t>(y) * width * 4, width * 4,
                static_cast<Uint8*>(s->pixels) + y * s->pitch);
  return Sprite(MakeSpriteData(s, std::move(name)));
}

int Sprite::Width() const { return data_ ? data_->surface->w : 0; }
int Sprite::Height() const { return data_ ? data_->surface->h : 0; }
const std::string& Sprite::Name() const {
  // Gives an empty handle something lasting to return a reference to.
  static const std::string empty;
  return data_ ? data_->name : empty;
}
SliceBorders Sprite::Borders() const { return data_ ? data_->borders : SliceBorders{}; }
void Sprite::SetBorders(SliceBorders b) {
  if (data_) data_->borders = b;
}

namespace {
struct GrowRW {
  std::vector<unsigned char>* out;
};

// Appends to the vector kept in data1. Returning num reports every item as written.
size_t SDLCALL GrowWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
  auto* v = static_cast<std::vector<unsigned char>*>(ctx->hidden.unknown.data1);
  const auto* p = static_cast<const unsigned char*>(ptr);
  v->insert(v->end(), p, p + size * num);
  return num;
}
Sint64 SDLCALL GrowSize(SDL_RWops* ctx) {
  return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(ctx->hidden.unknown.data1)->size());
}
// The stream only grows at its end, so the position reported is always the current length.
Sint64 SDLCALL GrowSeek(SDL_RWops* ctx, Sint64, int) { return GrowSize(ctx); }
size_t SDLCALL GrowRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Frees only the stream object; the vector belongs to the caller.
int SDLCALL GrowClose(SDL_RWops* ctx) {
  SDL_FreeRW(ctx);
  return 0;
}

// The vector must outlive the stream, which holds a plain pointer to it. Closing the stream is
// what frees it.
SDL_RWops* GrowingWriter(std::vector<unsigned char>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = GrowSize;
  rw->seek = GrowSeek;
  rw->read = GrowRead;
  rw->write = GrowWrite;
  rw->close = GrowClose;
  rw->hidden.unknown.data1 = &out;
  return rw;
}
}  // namespace

std::vector<unsigned char> Sprite::EncodePng() const {
  std::vector<unsigned char> out;
  if (!data_) return out;
  SDL_RWops* rw = GrowingWriter(out);
  // The 1 closes the writer on success and failure alike. Partial output is discarded, so callers
  // get a full file or nothing.
  if (!rw || IMG_SavePNG_RW(data_->surface, rw, 1) != 0) out.clear();
  return out;
}

std::vector<unsigned char> Sprite::EncodeJpeg(int quality) const {
  std::vector<unsigned char> out;
  if (!data_) return out;
  SDL_RWops* rw = GrowingWriter(out);
  if (!rw || IMG_SaveJPG_RW(data_->surface, rw, 1, std::clamp(quality, 1, 100)) != 0) out.clear();
  return out;
}

// With p = 0x80112233, the shift left gives 0x11223300 and the alpha moved down gives 0x80,
// together 0x11223380.
std::uint32_t Sprite::PixelRgba(int x, int y) const {
  if (!data_ || x < 0 || y < 0 || x >= data_->surface->w || y >= data_->surface->h) return 0;
  const SDL_Surface* s = data_->surface;
  const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  // ARGB -> RGBA
  return (p << 8) | (p >> 24);
}

// --- ResourceCache -------------------------------------------------------------------------------

namespace {
struct Cache {
  std::string root;
  // Font files found, by resource path: looking one up is a few file-system calls, and every
  // label asks when it is made. Missing fonts are looked for again (one may be written later).
  std::map<std::string, std::string, std::less<>> fonts;
  std::map<std::string, std::shared_ptr<Sprite::Data>, std::less<>> sprites;  // null: known missing
  // Kept apart from the sprites so that borders can be known before their picture is loaded.
  std::map<std::string, SliceBorders, std::less<>> borders;
};

// The runtime tree carries the 9-slice borders of its sliced pictures in one table beside them.
void LoadRootSlices(Cache& c) {
  const auto table = LoadSliceTable(PathFromText(c.root) / "slices.txt");
  if (!table) return;  // no table (a test tree): pictures without borders
  for (const auto& [path, b] : *table) c.borders[path] = SliceBorders{b.left, b.bottom, b.right, b.top};
}

// Built on first use. The slice table is read by a second static because it fills the cache the
// first one creates.
Cache& TheCache() {
  static Cache c = [] {
    Cache k;
    // Both trees are found from the program's own place, never through a path of the machine that
    // built it: an install's (QUINTARO_INSTALLED_ASSETS, relative to the program) and the build's,
    // which puts the program beside its tree.
    std::filesystem::path installed;
    std::filesystem::path buildTree = "assets";
    if (const std::filesystem::path exe = ExecutablePath(); !exe.empty()) {
#ifdef QUINTARO_INSTALLED_ASSETS
      installed = exe.parent_path() / QUINTARO_INSTALLED_ASSETS;
#endif
      buildTree = exe.parent_path() / "assets";
    }
#ifdef QUINTARO_WEB
    buildTree = "/assets";  // the page's tree, in its own file system
#endif
    k.root = PathText(ChooseResourceRoot(SystemEnv("QUINTARO_ASSETS"), installed, buildTree));
    return k;
  }();
  static const bool slicesLoaded = [] {
    LoadRootSlices(c);
    return true;
  }();
  (void)slicesLoaded;
  return c;
}

bool IsFile(const std::string& p) {
  // The error code overload makes an unreadable path count as no file instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(PathFromText(p), ec);
}
}  // namespace

// The new root's borders are laid over those already known. Cached sprites, remembered misses
// included, stay until Clear.
void ResourceCache::SetRoot(std::string dir) {
  Cache& c = TheCache();
  c.root = std::move(dir);
  c.fonts.clear();
  LoadRootSlices(c);
}
const std::string& ResourceCache::Root() { return TheCache().root; }

// Tries the path itself first, but only if it is absolute or contains a dot, then the root with
// each extension in the order given. With root "assets", "Images/bt_spin" and ".png" give
// "assets/Images/bt_spin.png". An empty extension lets a path that already carries its own match.
// Returns an empty string when nothing is found.
std::string ResourceCache::Resolve(std::string_view path, std::initializer_list<std::string_view> exts) {
  if (path.empty()) return {};
  std::string direct(path);
  if (IsFile(direct) && (direct.front() == '/' || direct.find('.') != std::string::npos)) return direct;
  std::string base = TheCache().root;
  if (!base.empty() && base.back() != '/') base += '/';
  base += path;
  for (auto ext : exts) {
    std::string p = base + std::string(ext);
    if (IsFile(p)) return p;
  }
  return {};
}

std::string ResourceCache::ResolveFont(std::string_view path) {
  Cache& c = TheCache();
  if (auto it = c.fonts.find(path); it != c.fonts.end()) return it->second;
  std::string file = Resolve(path, {".ttf", ".otf", ""});
  if (!file.empty()) c.fonts.emplace(std::string(path), file);
  return file;
}

// Failures are cached as null too, so a missing picture costs one search and one log line until
// Clear.
Sprite ResourceCache::LoadSprite(std::string_view path) {
  if (path.empty()) return {};
  Cache& c = TheCache();
  if (auto it = c.sprites.find(path); it != c.sprites.end()) return Sprite(it->second);
  std::shared_ptr<Sprite::Data> d;
  const std::string file = Resolve(path, {".png", ".jpg", ".jpeg", ""});
  if (!file.empty()) d = MakeSpriteData(IMG_Load(file.c_str()), std::string(path));
  if (!d) {
    if (LogEnabled()) DebugLog("picture not found or unreadable: " + std::string(path));
  } else if (auto b = c.borders.find(path); b != c.borders.end()) {
    d->borders = b->second;
  }
  c.sprites.emplace(std::string(path), d);
  return Sprite(d);
}

void ResourceCache::SetSliceBorders(std::string_view path, SliceBorders borders) {
  Cache& c = TheCache();
  c.borders[std::string(path)] = borders;
  // A picture already loaded is updated in place; the null check skips remembered misses.
  if (auto it = c.sprites.find(path); it != c.sprites.end() && it->second) it->second->borders = borders;
}

bool ResourceCache::LoadSliceBorders(const std::string& file, std::string* error) {
  const auto table = LoadSliceTable(file, error);
  if (!table) return false;
  // Goes through SetSliceBorders, unlike the root table, so pictures already loaded change as
  // well.
  for (const auto& [path, b] : *table) SetSliceBorders(path, SliceBorders{b.left, b.bottom, b.right, b.top});
  return true;
}

// Sprites handed out earlier keep their pixels through their own shared pointers. Borders come
// back only when a table is loaded or they are set again.
void ResourceCache::Clear() {
  Cache& c = TheCache();
  c.sprites.clear();
  c.fonts.clear();
  c.borders.clear();
}

}  // namespace quintaro
