// The frame loop and the screen: owns the Scene, the drawing target (a window, or a software
// surface when headless), the audio and the input translation. The only place SDL is driven.
//
//   App app(AppOptions{});                       // window 640 x 1136 (or headless: no display)
//   Vec2 canvas = app.CanvasSize();              // W_WIDTH x W_HEIGHT, fixed from now on
//   app.SetTargetFrameRate(60);
//   app.GetScene().SetFixedStep(0.005);
//   Node* gameNode = Node::Create("Game");
//   gameNode->SetParent(&app.GetScene().Root());
//   gameNode->AddComponent<Game>(app);
//   app.SetPauseHandler([&](bool paused) { ... });
//   return app.Run();
//
// One frame: poll input (pointer and key events are dispatched into the scene at once), then
// Scene::Step (posted work and frame hooks, updates, fixed steps, sequences, destroys), the audio
// pump, drawing, present. A frame that changed nothing on screen is neither drawn nor presented; a
// hidden or minimised window is not drawn and its loop wakes only a few times a second.
//
// The design canvas is computed once at creation from the drawing target's shape so that it
// always contains the centred 640 x 1136 rectangle (wider screens widen it, taller ones heighten
// it). A later resize or fullscreen switch keeps that canvas and letterboxes it; drawing happens at
// the real pixel density (high-DPI sharp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/Audio.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Sprite.h"
#include "platform/system/Clock.h"

namespace quintaro {

inline constexpr float DESIGN_WIDTH = 640;
inline constexpr float DESIGN_HEIGHT = 1136;

// The canvas in design units for a screen of that many pixels: 1136 high and wider when the
// screen is relatively wider than 640 : 1136, else 640 wide and at least 1136 high.
Vec2 ComputeCanvas(float screenWidth, float screenHeight);

struct AppOptions {
  std::string title = "Quintaro";
  int width = 640;    // window (points) or headless surface (pixels)
  int height = 1136;
  bool headless = false;    // software renderer to a surface; needs no display and no sound card
  bool fullscreen = false;
  bool resizable = true;
  bool sound = true;        // false: recording audio (headless always records)
  const Clock* clock = nullptr;  // null: the system clock
  // Window only. The title bar's icon, a picture's resource path (empty: the desktop's default).
  std::string icon;
  // Where the window's size, position and fullscreen state are kept between runs (empty: not kept).
  // A stored fullscreen state is taken unless `fullscreen` asks for it anyway.
  std::filesystem::path placementFile;
};

// The smallest window that keeps the cabinet readable (points); wider windows letterbox it.
inline constexpr int MIN_WINDOW_WIDTH = 320;
inline constexpr int MIN_WINDOW_HEIGHT = 568;

struct RenderStats {
  int drawCalls = 0;     // textured or filled rectangles submitted in the last frame
  int culled = 0;        // elements skipped as outside their clip or the target
  int covered = 0;       // rectangles not drawn because a later opaque one hides them whole
  long damagedPixels = -1;  // pixels redrawn by damage drawing; -1 for a full redraw
  std::int64_t textRasters = 0;  // process-wide Label::RasterCount()
};

class App {
 public:
  // Throws std::runtime_error with one clear line when SDL or the window cannot start.
  explicit App(const AppOptions& options);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  Scene& GetScene();
  Audio& GetAudio();
  const Clock& GetClock() const;
  bool IsHeadless() const;

  Vec2 CanvasSize() const;   // design units, fixed at creation (or by the game's SetCanvas)
  // The camera shows exactly this canvas (design units) from now on: the game's own when it keeps
  // a part of the screen for something else.
  void SetCanvas(Vec2 canvas);
  Vec2 ScreenSize() const;   // drawing target in pixels at creation
  Vec2 DrawableSize() const;  // drawing target in pixels now
  float ScreenDpi() const;   // 0 when the display does not report it (headless: 0)
  // Pixels per design unit in the current letterbox.
  float PixelsPerUnit() const;

  void SetTargetFrameRate(int fps);
  int TargetFrameRate() const;

  // Called with true when the app goes to the background (the window minimised or closed) and
  // false when it comes back (platform/loop/WindowLifecycle.h says which window events count); the
  // headless script's `pause` and `resume` call it too.
  void SetPauseHandler(std::function<void(bool paused)> handler);
  void NotifyPause(bool paused);
  bool Paused() const;

  // One frame of the given duration (input, step, audio, draw, present). The real loop and the
  // headless driver both go through here.
  void Frame(std::int64_t frameNs);
  // Real-time loop at the target rate (vsync where there is one) until Quit(), the window closes or
  // the player presses Ctrl+Q or Ctrl+W. The window's placement is written on the way out.
  int Run();
  void Quit(int code = 0);
  bool QuitRequested() const;

  // Draws the scene into the target now (Frame does it too). Only what changed since the last Draw
  // is redrawn, and nothing when nothing did (the picture is the same as a full redraw); a window
  // keeps its frame in a texture for that where the renderer allows, else repaints a changed frame
  // whole. SetIncrementalDrawing(false) repaints everything every time.
  void Draw();
  // Frames a window has presented: only those that changed, and none while hidden or minimised.
  std::int64_t PresentedFrames() const;
  void SetIncrementalDrawing(bool on);
  // Writes the last drawn frame as PNG. False with a reason on failure.
  bool SaveScreenshot(const std::string& path, std::string* error);
  // The last drawn frame as a picture (empty on failure).
  Sprite Capture();
  RenderStats Stats() const;

  // Canvas point of a pixel of the drawing target (for tests of the letterbox).
  Vec2 PixelToCanvas(float px, float py) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quintaro
