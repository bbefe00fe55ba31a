#include "platform/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/scene/DebugLog.h"
#include "platform/scene/ResourceCache.h"
#include "platform/scene/SdlInternal.h"

namespace quintaro {

namespace {
std::int64_t g_rasters = 0;

struct Layout {
  TTF_Font* font = nullptr;
  TTF_Font* fallback = nullptr;  // same size, for glyphs `font` lacks
  int size = 0;  // design font size
  std::vector<std::string> lines;
  std::vector<int> widths;
  int height = 0;     // pixels of one line's glyph box
  float lineSkip = 0; // pixels from one line to the next, spacing applied
  int maxWidth = 0;
  float Total() const {
    return lines.empty() ? 0.f : static_cast<float>(height) + lineSkip * static_cast<float>(lines.size() - 1);
  }
};

// The face for glyphs the label's own font lacks (a locale's group separator in the digital font).
std::string g_fallbackFile;

// One piece of a line drawn with one face: the label's own, or the fallback where it lacks glyphs.
struct Run {
  std::string text;
  bool fallback = false;
};

// Splits a line where the glyph source changes. A line the face covers is one run (the usual case).
std::vector<Run> SplitRuns(TTF_Font* f, TTF_Font* fb, const std::string& s) {
  std::vector<Run> runs;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c0 = static_cast<unsigned char>(s[i]);
    const std::size_t n = c0 < 0x80 ? 1 : (c0 >> 5) == 0x6 ? 2 : (c0 >> 4) == 0xE ? 3 : (c0 >> 3) == 0x1E ? 4 : 1;
    Uint32 cp = n == 1 ? c0 : (c0 & (0x7F >> n));
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    const bool useFallback = fb && cp > 0x20 && !TTF_GlyphIsProvided32(f, cp) && TTF_GlyphIsProvided32(fb, cp);
    if (runs.empty() || runs.back().fallback != useFallback) runs.push_back({{}, useFallback});
    runs.back().text.append(s, i, std::min(n, s.size() - i));
    i += n;
  }
  return runs;
}

int RunWidth(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

int TextWidth(TTF_Font* f, TTF_Font* fb, const std::string& s) {
  int w = 0;
  for (const Run& r : SplitRuns(f, fb, s)) w += RunWidth(r.fallback ? fb : f, r.text);
  return w;
}

// The line as one white-on-clear surface, runs side by side on the label font's baseline.
SDL_Surface* RenderLine(TTF_Font* f, TTF_Font* fb, const std::string& s) {
  const SDL_Color white{255, 255, 255, 255};
  const std::vector<Run> runs = SplitRuns(f, fb, s);
  if (runs.size() == 1 && !runs[0].fallback) return TTF_RenderUTF8_Blended(f, s.c_str(), white);
  // The label font's baseline stays where it would be without the fallback (so the line does not
  // move); the surface grows downward when the fallback face reaches lower.
  const int ascent = TTF_FontAscent(f);
  const int height = std::max(TTF_FontHeight(f), ascent + TTF_FontHeight(fb) - TTF_FontAscent(fb));
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, TextWidth(f, fb, s)), height, 32, PIXEL_FORMAT);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  int x = 0;
  for (const Run& r : runs) {
    TTF_Font* face = r.fallback ? fb : f;
    const int w = RunWidth(face, r.text);
    if (SDL_Surface* g = r.text.empty() ? nullptr : TTF_RenderUTF8_Blended(face, r.text.c_str(), white)) {
      SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, ascent - TTF_FontAscent(face), g->w, g->h};
      SDL_BlitSurface(g, nullptr, out, &dst);
      SDL_FreeSurface(g);
    }
    x += w;
  }
  return out;
}

// Greedy word wrap at spaces; explicit newlines always break. A word wider than the line stays on a
// line of its own (and makes the layout not fit).
void Wrap(TTF_Font* f, TTF_Font* fb, const std::string& text, int maxW, Layout& out) {
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string cur;
    std::size_t p = 0;
    bool any = false;
    while (p <= para.size()) {
      std::size_t sp = para.find(' ', p);
      if (sp == std::string::npos) sp = para.size();
      const std::string word = para.substr(p, sp - p);
      p = sp + 1;
      const std::string candidate = any ? cur + " " + word : word;
      if (!any || TextWidth(f, fb, candidate) <= maxW) {
        cur = candidate;
      } else {
        out.lines.push_back(cur);
        cur = word;
      }
      any = true;
      if (sp >= para.size()) break;
    }
    out.lines.push_back(cur);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  for (auto& l : out.lines) {
    // Trailing spaces do not count for alignment.
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out.widths.push_back(TextWidth(f, fb, l));
    out.maxWidth = std::max(out.maxWidth, out.widths.back());
  }
}

Layout MakeLayout(const std::string& file, const std::string& text, int size, float ppu, float lineSpacing, int rectW) {
  Layout l;
  l.size = size;
  const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu)));
  l.font = GetFont(file, px);
  if (!l.font) return l;
  if (!g_fallbackFile.empty() && g_fallbackFile != file) l.fallback = GetFont(g_fallbackFile, px);
  l.height = TTF_FontHeight(l.font);
  l.lineSkip = static_cast<float>(TTF_FontLineSkip(l.font)) * lineSpacing;
  Wrap(l.font, l.fallback, text, rectW, l);
  // Wrapped lines are balanced: the narrowest width that needs no more lines, so the last line is
  // not left with one word (and every line still fits the rectangle).
  const std::size_t count = l.lines.size();
  if (count > 1 && l.maxWidth <= rectW) {
    int lo = l.maxWidth / static_cast<int>(count), hi = l.maxWidth;
    Layout best = l;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      Layout t = l;
      t.lines.clear();
      t.widths.clear();
      t.maxWidth = 0;
      Wrap(l.font, l.fallback, text, mid, t);
      if (t.lines.size() <= count && t.maxWidth <= mid) {
        best = std::move(t);
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    l = std::move(best);
  }
  return l;
}

// The colour of one text pixel from its coverage `t` and the outline's coverage `c` there (0..255):
// the text over its outline, straight alpha.
class Composer {
 public:
  Composer(Color text, Color outline, bool outlined) : outlined_(outlined) {
    auto clamp01 = [](float v) { return std::clamp(v, 0.f, 1.f); };
    tr_ = clamp01(text.r), tg_ = clamp01(text.g), tb_ = clamp01(text.b), ta_ = clamp01(text.a);
    or_ = clamp01(outline.r), og_ = clamp01(outline.g), ob_ = clamp01(outline.b), oa_ = clamp01(outline.a);
  }
  std::uint32_t Pixel(std::uint8_t tc, std::uint8_t cc) const {
    const float t = tc * (1.f / 255.f) * ta_;
    float a = t, R = tr_, G = tg_, B = tb_;
    if (outlined_) {
      const float c = cc * (1.f / 255.f) * oa_;
      a = t + c * (1.f - t);
      if (a > 0) {
        const float wo = c * (1.f - t) / a, wt = t / a;
        R = tr_ * wt + or_ * wo;
        G = tg_ * wt + og_ * wo;
        B = tb_ * wt + ob_ * wo;
      }
    }
    if (a <= 0) return 0;
    auto b8 = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return (b8(a) << 24) | (b8(R) << 16) | (b8(G) << 8) | b8(B);
  }

 private:
  bool outlined_;
  float tr_, tg_, tb_, ta_, or_, og_, ob_, oa_;
};

bool Fits(const Layout& l, int rectW, int rectH, int maxLines) {
  return l.font && l.maxWidth <= rectW && l.Total() <= static_cast<float>(rectH) + 0.5f &&
         (maxLines <= 0 || static_cast<int>(l.lines.size()) <= maxLines);
}
}  // namespace

bool EnsureTtf() {
  static const bool ok = TTF_WasInit() || TTF_Init() == 0;
  return ok;
}

namespace {
// Every face opened, by file and pixel size, kept for the life of the process and closed at its
// end (with the font library), so a leak check at exit finds nothing open.
struct FontCache {
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  ~FontCache() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
  }
};
}  // namespace

TTF_Font* GetFont(const std::string& file, int pixelSize) {
  if (file.empty() || !EnsureTtf()) return nullptr;
  static FontCache cache;
  auto& fonts = cache.fonts;
  auto key = std::make_pair(file, pixelSize);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f && LogEnabled()) DebugLog("font not usable: " + file);
  fonts.emplace(std::move(key), f);
  return f;
}

Label::Label() = default;
Label::~Label() = default;

void Label::Awake() {
  if (GetNode().Size() == Node::DEFAULT_SIZE) GetNode().SetSize(DEFAULT_SIZE);
}

void Label::SetFallbackFont(std::string_view path) { g_fallbackFile = ResourceCache::ResolveFont(path); }

void Label::SetFont(std::string_view path) {
  std::string file = ResourceCache::ResolveFont(path);
  if (file.empty() && !path.empty() && LogEnabled()) DebugLog("font not found: " + std::string(path));
  if (file != font_) {
    font_ = std::move(file);
    Dirty();
  }
}
void Label::SetText(std::string text) {
  if (text != text_) {
    text_ = std::move(text);
    Dirty();
  }
}
void Label::SetFontSize(int size) {
  if (size != fontSize_) {
    fontSize_ = size;
    Dirty();
  }
}
void Label::SetBestFit(bool on) {
  if (on != bestFit_) {
    bestFit_ = on;
    Dirty();
  }
}
void Label::SetBestFitMinSize(int size) {
  if (size != minSize_) {
    minSize_ = size;
    Dirty();
  }
}
void Label::SetBestFitMaxSize(int size) {
  if (size != maxSize_) {
    maxSize_ = size;
    Dirty();
  }
}
void Label::SetAlignment(Align a) {
  if (a != align_) {
    align_ = a;
    Dirty();
  }
}
void Label::SetAlignment(int a) { SetAlignment(a >= 0 && a <= 8 ? static_cast<Align>(a) : Align::UpperLeft); }
void Label::SetMaxLines(int lines) {
  if (lines != maxLines_) {
    maxLines_ = lines;
    Dirty();
  }
}
void Label::SetLineSpacing(float spacing) {
  if (spacing != lineSpacing_) {
    lineSpacing_ = spacing;
    Dirty();
  }
}
void Label::SetColor(Color c) {
  if (!(c == color_)) {
    color_ = c;
    Dirty();
  }
}
void Label::SetOutline(Color color, Vec2 distance) {
  if (!outline_ || !(color == outlineColor_) || !(distance == outlineDistance_)) {
    outline_ = true;
    outlineColor_ = color;
    outlineDistance_ = distance;
    Dirty();
  }
}
void Label::RemoveOutline() {
  if (outline_) {
    outline_ = false;
    Dirty();
  }
}

std::int64_t Label::RasterCount() { return g_rasters; }

Rect Label::InkBounds() {
  const Raster* r = EnsureRaster();
  if (!r || !r->surface || r->inked.empty() || r->pixelsPerUnit <= 0) return {};
  const SDL_Rect& ink = r->inked.front();
  const float ppu = r->pixelsPerUnit;
  // The surface is centred on the node; its rows run downward.
  const float left = (static_cast<float>(ink.x) - static_cast<float>(r->surface->w) * 0.5f) / ppu;
  const float top = (static_cast<float>(r->surface->h) * 0.5f - static_cast<float>(ink.y)) / ppu;
  return {left, top - static_cast<float>(ink.h) / ppu, static_cast<float>(ink.w) / ppu, static_cast<float>(ink.h) / ppu};
}

int Label::DrawnFontSize() {
  const Raster* r = EnsureRaster();
  return r ? r->drawnSize : 0;
}

namespace {
// The phases of rasterising a label, in order: the layout at its size, the lines that fit, the
// coverage they leave, and the coloured (and outlined) pixels composed from it.

// Chooses the size: the largest in [min, max] whose wrapped text fits the rectangle, else the
// smallest; without best fit, the label's own size.
Layout ChooseLayout(const Label& label, float ppu, int rectW, int rectH) {
  const std::string& font = label.Font();
  const std::string& text = label.Text();
  const float spacing = label.LineSpacing();
  const int maxLines = label.MaxLines();
  if (!label.BestFit()) return MakeLayout(font, text, std::max(1, label.FontSize()), ppu, spacing, rectW);
  const int largest = std::max(1, label.BestFitMaxSize());
  const int smallest = std::max(1, std::min(label.BestFitMinSize(), largest));
  // Most texts fit at the largest size: one layout then.
  Layout lay = MakeLayout(font, text, largest, ppu, spacing, rectW);
  if (lay.font && !Fits(lay, rectW, rectH, maxLines) && smallest < largest) {
    lay = MakeLayout(font, text, smallest, ppu, spacing, rectW);
    if (lay.font && Fits(lay, rectW, rectH, maxLines)) {
      // Binary search between them: lo always fits.
      int lo = smallest, hi = largest - 1;
      while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        Layout m = MakeLayout(font, text, mid, ppu, spacing, rectW);
        if (Fits(m, rectW, rectH, maxLines)) {
          lo = mid;
          lay = std::move(m);
        } else {
          hi = mid - 1;
        }
      }
    }
  }
  return lay;
}

// Lines that do not fit the height are dropped (the first one always stays). Whether any of the
// lines kept has text.
bool KeepLinesThatFit(Layout& lay, int rectH) {
  std::size_t keep = lay.lines.size();
  while (keep > 1 && static_cast<float>(lay.height) + lay.lineSkip * static_cast<float>(keep - 1) >
                         static_cast<float>(rectH) + 0.5f)
    --keep;
  lay.lines.resize(keep);
  lay.widths.resize(keep);
  bool anyText = false;
  for (auto& l : lay.lines) anyText |= !l.empty();
  return anyText;
}

// The glyphs' coverage, one byte a pixel, on the rectangle grown by `pad` on each side.
struct Coverage {
  int W = 0, H = 0;
  std::vector<std::uint8_t> cov;
  int covL = 0, covT = 0, covR = 0, covB = 0;  // where the lines landed (right and bottom exclusive)
};

// Draws each line at its place for the alignment, keeping the largest coverage where glyphs meet.
Coverage DrawCoverage(const Layout& lay, Label::Align align, int rectW, int rectH, int pad) {
  Coverage c;
  const int W = rectW + 2 * pad, H = rectH + 2 * pad;
  c.W = W;
  c.H = H;
  c.cov.assign(static_cast<std::size_t>(W) * H, 0);
  std::vector<std::uint8_t>& cov = c.cov;

  const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  const float total = lay.Total();
  float y0 = row == 0 ? 0.f : row == 1 ? (static_cast<float>(rectH) - total) * 0.5f : static_cast<float>(rectH) - total;
  int covL = W, covT = H, covR = 0, covB = 0;
  for (std::size_t i = 0; i < lay.lines.size(); ++i) {
    const std::string& line = lay.lines[i];
    if (line.empty()) continue;
    SDL_Surface* g = RenderLine(lay.font, lay.fallback, line);
    if (!g) continue;
    if (g->format->format != PIXEL_FORMAT) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(g, PIXEL_FORMAT, 0);
      SDL_FreeSurface(g);
      g = converted;
      if (!g) continue;
    }
    const int w = g->w;
    const int x0 = col == 0 ? 0 : col == 1 ? (rectW - w) / 2 : rectW - w;
    const int yTop = static_cast<int>(std::lround(y0 + lay.lineSkip * static_cast<float>(i)));
    covL = std::min(covL, std::max(0, x0 + pad));
    covR = std::max(covR, std::min(W, x0 + pad + g->w));
    covT = std::min(covT, std::max(0, yTop + pad));
    covB = std::max(covB, std::min(H, yTop + pad + g->h));
    SDL_LockSurface(g);
    for (int y = 0; y < g->h; ++y) {
      const int ty = yTop + y + pad;
      if (ty < 0 || ty >= H) continue;
      const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(g->pixels) + y * g->pitch);
      for (int x = 0; x < g->w; ++x) {
        const int tx = x0 + x + pad;
        if (tx < 0 || tx >= W) continue;
        auto& d = cov[static_cast<std::size_t>(ty) * W + tx];
        d = std::max<std::uint8_t>(d, static_cast<std::uint8_t>(src[x] >> 24));
      }
    }
    SDL_UnlockSurface(g);
    SDL_FreeSurface(g);
  }
  c.covL = covL;
  c.covT = covT;
  c.covR = covR;
  c.covB = covB;
  return c;
}

// Composes the label's colour, and its outline reaching `odx`, `ody` pixels, from the coverage into
// a new surface; `inked` gets the box of its pixels that are not fully transparent (none: empty).
// Null when no surface can be made.
SDL_Surface* Compose(const Coverage& coverage, const Label& label, int odx, int ody, std::vector<SDL_Rect>& inked) {
  const int W = coverage.W, H = coverage.H;
  const std::vector<std::uint8_t>& cov = coverage.cov;
  const bool outline = label.HasOutline();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, PIXEL_FORMAT);
  if (!out) return nullptr;
  SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
  const Composer mix(label.GetColor(), outline ? label.OutlineColor() : Color{0, 0, 0, 0}, outline);
  // A pixel depends only on its own coverage and (outlined) the largest coverage of its four
  // diagonal neighbours, so each pair that occurs is worked out once; most pixels are empty.
  const std::uint32_t blank = mix.Pixel(0, 0);
  // The table of worked-out pairs is kept between rasterisations (only the drawing thread makes
  // them); a new stamp forgets its contents without clearing it.
  thread_local std::vector<std::uint32_t> memo(65536);
  thread_local std::vector<std::uint16_t> stamps(65536, 0);
  thread_local std::uint16_t stamp = 0;
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  // The new surface is all zeros: with the usual blank pixel only the lines' boxes, grown by the
  // outline's reach, need composing.
  int left = 0, top = 0, right = W, bottom = H;
  if (blank == 0) {
    left = std::max(0, coverage.covL - odx);
    right = std::min(W, coverage.covR + odx);
    top = std::max(0, coverage.covT - ody);
    bottom = std::min(H, coverage.covB + ody);
  }
  int inkL = W, inkT = H, inkR = -1, inkB = -1;
  SDL_LockSurface(out);
  for (int y = top; y < bottom; ++y) {
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    const std::uint8_t* own = &cov[static_cast<std::size_t>(y) * W];
    const std::uint8_t* above = y - ody >= 0 ? &cov[static_cast<std::size_t>(y - ody) * W] : nullptr;
    const std::uint8_t* below = y + ody < H ? &cov[static_cast<std::size_t>(y + ody) * W] : nullptr;
    for (int x = left; x < right; ++x) {
      std::uint32_t key = own[x];
      if (outline) {
        // The outline is the text drawn under itself at the four diagonal offsets.
        std::uint8_t c = 0;
        for (const std::uint8_t* near : {above, below}) {
          if (!near) continue;
          if (x - odx >= 0) c = std::max(c, near[x - odx]);
          if (x + odx < W) c = std::max(c, near[x + odx]);
        }
        key = key << 8 | c;
      }
      std::uint32_t p = blank;
      if (key != 0) {
        if (stamps[key] != stamp) {
          memo[key] = outline ? mix.Pixel(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key & 255))
                               : mix.Pixel(static_cast<std::uint8_t>(key), 0);
          stamps[key] = stamp;
        }
        p = memo[key];
      }
      dst[x] = p;
      if (p >> 24) {
        inkL = std::min(inkL, x);
        inkR = std::max(inkR, x);
        inkT = std::min(inkT, y);
        inkB = y;
      }
    }
  }
  SDL_UnlockSurface(out);
  inked.clear();
  if (inkR >= 0) inked.push_back(SDL_Rect{inkL, inkT, inkR - inkL + 1, inkB - inkT + 1});
  return out;
}
}  // namespace

const Label::Raster* Label::EnsureRaster() {
  const float ppu = GetScene().PixelsPerUnit();
  const Vec2 size = GetNode().Size();
  if (!dirty_ && raster_ && raster_->pixelsPerUnit == ppu && raster_->size == size) return raster_.get();
  dirty_ = false;
  if (!raster_) raster_ = std::make_unique<Raster>();
  Raster& r = *raster_;
  if (r.surface) {
    SDL_FreeSurface(r.surface);
    r.surface = nullptr;
  }
  r.pixelsPerUnit = ppu;
  r.size = size;
  r.drawnSize = 0;
  ++r.version;

  const int rectW = std::max(0, static_cast<int>(std::lround(size.x * ppu)));
  const int rectH = std::max(0, static_cast<int>(std::lround(size.y * ppu)));

  Layout lay = ChooseLayout(*this, ppu, rectW, rectH);
  if (!lay.font) return &r;
  r.drawnSize = lay.size;
  if (!KeepLinesThatFit(lay, rectH) || rectW == 0 || rectH == 0) return &r;

  const int odx = outline_ ? static_cast<int>(std::lround(std::fabs(outlineDistance_.x) * ppu)) : 0;
  const int ody = outline_ ? static_cast<int>(std::lround(std::fabs(outlineDistance_.y) * ppu)) : 0;
  const int pad = std::max(odx, ody) + 1;
  const Coverage cov = DrawCoverage(lay, align_, rectW, rectH, pad);
  std::vector<SDL_Rect> inked;
  SDL_Surface* out = Compose(cov, *this, odx, ody, inked);
  if (!out) return &r;
  r.surface = out;
  r.padPx = pad;
  r.inked = std::move(inked);
  ++g_rasters;
  return &r;
}

}  // namespace quintaro
