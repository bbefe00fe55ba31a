// Text element: a font resource at a size, laid out in the node's rectangle with one of nine
// alignments, wrapped at word boundaries into balanced lines, optionally shrunk to fit (best fit,
// within a number of lines when one is set), with an optional outline. Transparent to the pointer
// only when told (the factory tells it).
//
//   auto* n = Node::Create();
//   auto* t = n->AddComponent<Label>();
//   t->SetFont("Fonts/Digital-7MonoA");
//   t->SetText("1,500");
//   t->SetFontSize(45); t->SetBestFitMaxSize(45); t->SetBestFit(true);
//   t->SetAlignment(Label::Align::MiddleRight);
//   n->SetSize({210, 100});
//   t->SetColor({1, 0, 0, 1});
//   t->SetOutline({0.588f, 0, 0, 1});       // distance (1, -1) unless given
//
// Rasterising is the expensive part: it happens only when the text, the font, a size, the
// colours, the alignment, the line spacing, the rectangle or the drawing density changes, never
// in a frame in which none of these changed. RasterCount() counts them for the benchmark.
// A missing or corrupt font leaves the label drawing nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Scene.h"

namespace quintaro {

class Label : public Component {
 public:
  // The element factory's numbering: rows from the top, columns from the left.
  enum class Align {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
  };
  static constexpr int DEFAULT_FONT_SIZE = 14;
  static constexpr int DEFAULT_BEST_FIT_MIN = 10;
  static constexpr int DEFAULT_BEST_FIT_MAX = 40;
  static constexpr Vec2 DEFAULT_SIZE{160, 30};  // a new label's rectangle
  static constexpr Vec2 DEFAULT_OUTLINE_DISTANCE{1, -1};

  Label();
  ~Label() override;
  void Awake() override;  // gives a node of the default node size the default label rectangle

  void SetFont(std::string_view path);
  const std::string& Font() const { return font_; }
  void SetText(std::string text);
  const std::string& Text() const { return text_; }
  void SetFontSize(int size);
  int FontSize() const { return fontSize_; }
  void SetBestFit(bool on);
  bool BestFit() const { return bestFit_; }
  void SetBestFitMinSize(int size);
  void SetBestFitMaxSize(int size);
  int BestFitMinSize() const { return minSize_; }
  int BestFitMaxSize() const { return maxSize_; }
  void SetAlignment(Align a);
  void SetAlignment(int a);
  Align Alignment() const { return align_; }
  // With best fit, a text that would need more lines than this is drawn smaller instead (0: any
  // number). Captions on buttons and plates use 1: they shrink rather than wrap out of their place.
  void SetMaxLines(int lines);
  int MaxLines() const { return maxLines_; }
  void SetLineSpacing(float spacing);
  float LineSpacing() const { return lineSpacing_; }
  void SetColor(Color c);
  Color GetColor() const { return color_; }
  void SetOutline(Color color, Vec2 distance = DEFAULT_OUTLINE_DISTANCE);
  void RemoveOutline();
  bool HasOutline() const { return outline_; }
  Color OutlineColor() const { return outlineColor_; }

  void SetRaycastTarget(bool on) { raycast_ = on; }
  bool RaycastTarget() const { return raycast_; }
  bool CatchesPointer() const override { return raycast_ && IsEnabled(); }

  // The font size the text is drawn at after best fit (lays the text out if needed; 0 without a
  // usable font).
  int DrawnFontSize();
  // Where the text's ink lands, in the node's own design units around its centre (y up); empty
  // when nothing is drawn. For layout checks: what the player sees, not the rectangle.
  Rect InkBounds();
  // Process-wide count of text rasterisations.
  static std::int64_t RasterCount();
  // The face that draws the glyphs a label's own font lacks (for every label; empty: none).
  static void SetFallbackFont(std::string_view path);

  struct Raster;  // the platform's cached rendering of the text
  // Brings the cached rendering up to date for the scene's density and returns it (renderer use).
  const Raster* EnsureRaster();

 private:
  void Dirty() { dirty_ = true; }

  std::string font_;
  std::string text_;
  int fontSize_ = DEFAULT_FONT_SIZE;
  int minSize_ = DEFAULT_BEST_FIT_MIN;
  int maxSize_ = DEFAULT_BEST_FIT_MAX;
  bool bestFit_ = false;
  Align align_ = Align::UpperLeft;
  float lineSpacing_ = 1;
  int maxLines_ = 0;
  Color color_ = Color::White();
  bool outline_ = false;
  Color outlineColor_{0, 0, 0, 0.5f};
  Vec2 outlineDistance_ = DEFAULT_OUTLINE_DISTANCE;
  bool raycast_ = true;
  bool dirty_ = true;
  std::unique_ptr<Raster> raster_;
};

}  // namespace quintaro
