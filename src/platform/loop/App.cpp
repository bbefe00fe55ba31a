#include "platform/loop/App.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/loop/SceneRenderer.h"
#include "platform/loop/WindowLifecycle.h"
#include "platform/loop/WindowPlacement.h"
#include "platform/scene/ResourceCache.h"
#include "platform/scene/SdlInternal.h"

namespace quintaro {

namespace {
constexpr int HIDDEN_WAKE_MS = 200;
}  // namespace

Vec2 ComputeCanvas(float screenWidth, float screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return {DESIGN_WIDTH, DESIGN_HEIGHT};
  const float ratio = screenWidth / screenHeight;
  constexpr float DESIGN_RATIO = 0.5633803f;  // 640 / 1136 as a float
  if (ratio > DESIGN_RATIO) return {ratio * DESIGN_HEIGHT, DESIGN_HEIGHT};
  return {DESIGN_WIDTH, screenHeight / screenWidth * DESIGN_WIDTH};
}

namespace {

// The window's first size and place: the stored one when it fits on a display, else `w` x `h`
// centred, shrunk with its shape when the display is smaller. Never below the minimum size.
WindowPlacement FitOnDisplay(const std::optional<WindowPlacement>& stored, int w, int h) {
  WindowPlacement p;
  p.width = w;
  p.height = h;
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0;
  if (stored) {
    p.width = stored->width;
    p.height = stored->height;
    // A place is kept only when the window's top-left corner lies on one of the displays now there.
    for (int i = 0; stored->x && i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b{};
      const SDL_Point corner{*stored->x, *stored->y};
      if (SDL_GetDisplayUsableBounds(i, &b) == 0 && SDL_PointInRect(&corner, &b)) {
        p.x = stored->x;
        p.y = stored->y;
        break;
      }
    }
  } else if (known) {
    const float f = std::min({1.f, usable.w * 0.95f / w, usable.h * 0.92f / h});
    p.width = static_cast<int>(w * f);
    p.height = static_cast<int>(h * f);
  }
  if (known) {
    p.width = std::min(p.width, usable.w);
    p.height = std::min(p.height, usable.h);
  }
  p.width = std::max(p.width, MIN_WINDOW_WIDTH);
  p.height = std::max(p.height, MIN_WINDOW_HEIGHT);
  return p;
}

void SetWindowIcon(SDL_Window* window, const std::string& icon) {
  if (icon.empty()) return;
  const std::string file = ResourceCache::Resolve(icon, {".png", ""});
  if (file.empty()) return;  // no icon: the desktop shows its own
  if (SDL_Surface* picture = IMG_Load(file.c_str())) {
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
  }
}

}  // namespace

struct App::Impl {
  AppOptions options;
  SystemClock systemClock;
  const Clock* clock = nullptr;
  bool headless = false;
  bool videoInit = false;
  SDL_Window* window = nullptr;
  SDL_Surface* target = nullptr;  // headless drawing surface
  SDL_Renderer* renderer = nullptr;
  // Declared before the scene: the game's sound sources (in the scene) go first.
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  Vec2 canvas;
  Vec2 screen;
  float dpi = 0;
  Viewport viewport;
  int fps = 60;
  bool vsync = false;
  bool quit = false;
  int exitCode = 0;
  bool paused = false;
  bool drawn = false;
  std::int64_t presented = 0;
  std::function<void(bool)> pauseHandler;
  WindowLifecycle lifecycle;
  WindowPlacement placement;  // the window's last size and place while not fullscreen

  void UpdateViewport() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const float ppu = std::min(w / canvas.x, h / canvas.y);
    viewport.ppu = ppu > 0 ? ppu : 1;
    viewport.canvas = canvas;
    viewport.originX = (static_cast<float>(w) - canvas.x * viewport.ppu) * 0.5f;
    viewport.originY = (static_cast<float>(h) - canvas.y * viewport.ppu) * 0.5f;
    scene->SetPixelsPerUnit(viewport.ppu);
  }

  // A window that is hidden or minimised shows nothing: drawing it would be wasted.
  bool Shown() const {
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
  }

  // Window coordinates (points) to drawable pixels.
  Vec2 WindowToPixel(float x, float y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return {ww > 0 ? x * pw / ww : x, wh > 0 ? y * ph / wh : y};
  }

  Vec2 PixelToCanvas(float px, float py) const {
    return {(px - viewport.originX) / viewport.ppu - canvas.x * 0.5f,
            canvas.y * 0.5f - (py - viewport.originY) / viewport.ppu};
  }

  // True when something was drawn.
  bool Draw() {
    const bool changed = sceneRenderer->Draw(*scene, viewport);
    if (headless) SDL_RenderFlush(renderer);
    drawn = true;
    return changed;
  }

  void SetPaused(bool p) {
    if (p == paused) return;
    paused = p;
    if (pauseHandler) pauseHandler(p);
  }

  void OnWindowSignal(WindowSignal signal) {
    if (const std::optional<bool> pause = lifecycle.Feed(signal)) SetPaused(*pause);
  }

  // Size and place are remembered only while the window is in its ordinary state, so they are
  // what it comes back to.
  void NoteWindowPlacement() {
    if (!window) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
      return;
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &placement.width, &placement.height);
    // A window is placed by its frame, but reports where its inside is: keep the frame's corner, or
    // the window would creep down by a title bar at every start.
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
      x -= left;
      y -= top;
    }
    placement.x = x;
    placement.y = y;
  }

  void SavePlacement() {
    if (!window || options.placementFile.empty()) return;
    NoteWindowPlacement();
    placement.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SaveWindowPlacement(options.placementFile, placement);
  }

  void PollEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          OnWindowSignal(WindowSignal::Closed);
          quit = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
          const Vec2 px = WindowToPixel(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
          const PointerEvent pe{0, PixelToCanvas(px.x, px.y)};
          if (ev.type == SDL_MOUSEBUTTONDOWN)
            scene->PointerDown(pe);
          else
            scene->PointerUp(pe);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
          int pw = 0, ph = 0;
          SDL_GetRendererOutputSize(renderer, &pw, &ph);
          // Finger ids are never 0 here: the mouse keeps 0.
          const PointerEvent pe{static_cast<std::int64_t>(ev.tfinger.fingerId) + 1,
                                PixelToCanvas(ev.tfinger.x * pw, ev.tfinger.y * ph)};
          if (ev.type == SDL_FINGERDOWN)
            scene->PointerDown(pe);
          else
            scene->PointerUp(pe);
          break;
        }
        case SDL_KEYDOWN: {
          if (ev.key.repeat) break;
          if ((ev.key.keysym.mod & KMOD_CTRL) && (ev.key.keysym.sym == SDLK_q || ev.key.keysym.sym == SDLK_w)) {
            OnWindowSignal(WindowSignal::Closed);
            quit = true;
            break;
          }
          if (ev.key.keysym.sym == SDLK_F11 && window) {
            // Fullscreen is the window's business: the canvas stays as made and is letterboxed.
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            UpdateViewport();
            break;
          }
          std::string name = SDL_GetKeyName(ev.key.keysym.sym);
          for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          scene->Key(KeyEvent{std::move(name)});
          break;
        }
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              UpdateViewport();
              sceneRenderer->Invalidate();
              NoteWindowPlacement();
              break;
            case SDL_WINDOWEVENT_MOVED: NoteWindowPlacement(); break;
            case SDL_WINDOWEVENT_EXPOSED: sceneRenderer->Invalidate(); break;  // the window lost its pixels
            case SDL_WINDOWEVENT_SHOWN: OnWindowSignal(WindowSignal::Shown); break;
            case SDL_WINDOWEVENT_HIDDEN: OnWindowSignal(WindowSignal::Hidden); break;
            case SDL_WINDOWEVENT_MINIMIZED: OnWindowSignal(WindowSignal::Minimized); break;
            case SDL_WINDOWEVENT_MAXIMIZED: OnWindowSignal(WindowSignal::Maximized); break;
            case SDL_WINDOWEVENT_RESTORED: OnWindowSignal(WindowSignal::Restored); break;
            case SDL_WINDOWEVENT_CLOSE: OnWindowSignal(WindowSignal::Closed); break;
            default: break;
          }
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: sceneRenderer->Invalidate(); break;
        case SDL_APP_WILLENTERBACKGROUND: OnWindowSignal(WindowSignal::Background); break;
        case SDL_APP_DIDENTERFOREGROUND: OnWindowSignal(WindowSignal::Foreground); break;
        default: break;
      }
    }
  }
};

App::App(const AppOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = options;
  m.headless = options.headless;
  m.clock = options.clock ? options.clock : &m.systemClock;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  const int w = std::max(1, options.width), h = std::max(1, options.height);

  if (m.headless) {
    // No display, no window: the software renderer draws into a plain surface.
    m.target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, PIXEL_FORMAT);
    if (!m.target) throw std::runtime_error(std::string("cannot make the drawing surface: ") + SDL_GetError());
    m.renderer = SDL_CreateSoftwareRenderer(m.target);
    if (!m.renderer) throw std::runtime_error(std::string("cannot start the software renderer: ") + SDL_GetError());
    m.audio = CreateRecordingAudio();
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
    m.videoInit = true;
    const std::optional<WindowPlacement> stored =
        options.placementFile.empty() ? std::nullopt : LoadWindowPlacement(options.placementFile);
    const WindowPlacement place = FitOnDisplay(stored, w, h);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen || (stored && stored->fullscreen)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow(options.title.c_str(), place.x.value_or(SDL_WINDOWPOS_CENTERED),
                                place.y.value_or(SDL_WINDOWPOS_CENTERED), place.width, place.height, flags);
    if (!m.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    m.placement = place;
    SetWindowIcon(m.window, options.icon);
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (m.renderer) {
      m.vsync = true;
    } else {
      m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m.renderer) throw std::runtime_error(std::string("cannot start a renderer: ") + SDL_GetError());
    // After the renderer: making it may re-create the window, which forgets its size limits.
    SDL_SetWindowMinimumSize(m.window, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m.renderer, &info) == 0) m.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    m.dpi = WindowScreenDpi(m.window);
    m.audio = options.sound ? CreateMixerAudio() : CreateRecordingAudio();
  }
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);

  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(m.renderer, &pw, &ph);
  m.screen = {static_cast<float>(pw), static_cast<float>(ph)};
  m.canvas = ComputeCanvas(m.screen.x, m.screen.y);

  m.scene = std::make_unique<Scene>(m.clock);
  m.scene->MakeCurrent();
  m.scene->Root().SetSize(m.canvas);
  // Only the headless surface keeps its pixels between frames; a window's back buffer does not.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(m.renderer, &info);
  m.sceneRenderer = std::make_unique<SceneRenderer>(m.renderer, m.headless ? m.target : nullptr,
                                                    (info.flags & SDL_RENDERER_SOFTWARE) != 0);
  if (!m.headless) m.sceneRenderer->KeepFrame();
  m.UpdateViewport();
}

App::~App() {
  Impl& m = *impl_;
  m.sceneRenderer.reset();  // textures before their renderer
  m.scene.reset();          // the game (and its sound sources) before the audio
  m.audio.reset();
  if (m.renderer) SDL_DestroyRenderer(m.renderer);
  if (m.target) SDL_FreeSurface(m.target);
  if (m.window) SDL_DestroyWindow(m.window);
  if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Scene& App::GetScene() { return *impl_->scene; }
Audio& App::GetAudio() { return *impl_->audio; }
const Clock& App::GetClock() const { return *impl_->clock; }
bool App::IsHeadless() const { return impl_->headless; }
Vec2 App::CanvasSize() const { return impl_->canvas; }
Vec2 App::ScreenSize() const { return impl_->screen; }
Vec2 App::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void App::SetCanvas(Vec2 canvas) {
  if (canvas.x <= 0 || canvas.y <= 0) return;
  impl_->canvas = canvas;
  impl_->UpdateViewport();
}
float App::ScreenDpi() const { return impl_->dpi; }
float App::PixelsPerUnit() const { return impl_->viewport.ppu; }
void App::SetTargetFrameRate(int fps) { impl_->fps = std::clamp(fps, 1, 1000); }
int App::TargetFrameRate() const { return impl_->fps; }
void App::SetPauseHandler(std::function<void(bool)> handler) { impl_->pauseHandler = std::move(handler); }
bool App::Paused() const { return impl_->paused; }
void App::NotifyPause(bool paused) {
  impl_->paused = paused;
  if (impl_->pauseHandler) impl_->pauseHandler(paused);
}
void App::Quit(int code) {
  impl_->quit = true;
  impl_->exitCode = code;
}
bool App::QuitRequested() const { return impl_->quit; }
Vec2 App::PixelToCanvas(float px, float py) const { return impl_->PixelToCanvas(px, py); }
RenderStats App::Stats() const { return impl_->sceneRenderer->Stats(); }
void App::SetIncrementalDrawing(bool on) { impl_->sceneRenderer->SetIncremental(on); }

void App::Frame(std::int64_t frameNs) {
  Impl& m = *impl_;
  if (!m.headless) m.PollEvents();
  m.scene->Step(frameNs);
  m.audio->Update(m.scene->GameTime());
  // Headless sessions draw only when a picture is wanted (screenshots, benchmarks): drawing has no
  // effect on the game, and skipping it is what lets a session run far faster than real time. A
  // window that shows nothing is not drawn, and one that looks as it did is not presented again.
  if (!m.headless && m.Shown() && m.Draw()) {
    SDL_RenderPresent(m.renderer);
    ++m.presented;
  }
}

void App::Draw() { impl_->Draw(); }

std::int64_t App::PresentedFrames() const { return impl_->presented; }

namespace {
// A copy of what was drawn last, or null with SDL's reason.
SDL_Surface* ReadBack(App::Impl& m);
}  // namespace

bool App::SaveScreenshot(const std::string& path, std::string* error) {
  SDL_Surface* shot = ReadBack(*impl_);
  if (!shot) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok && error) *error = std::string("cannot write ") + path + ": " + IMG_GetError();
  SDL_FreeSurface(shot);
  return ok;
}

Sprite App::Capture() {
  SDL_Surface* shot = ReadBack(*impl_);
  return shot ? Sprite(MakeSpriteData(shot, "screenshot")) : Sprite();
}

namespace {
SDL_Surface* ReadBack(App::Impl& m) {
  SDL_RenderFlush(m.renderer);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(m.renderer, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, PIXEL_FORMAT);
  if (!shot) return nullptr;
  if (m.headless) {
    SDL_SetSurfaceBlendMode(m.target, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(m.target, nullptr, shot, nullptr);
  } else if (!m.sceneRenderer->ReadPixels(shot)) {
    SDL_FreeSurface(shot);
    return nullptr;
  }
  return shot;
}
}  // namespace

int App::Run() {
  Impl& m = *impl_;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  Frame(0);  // the first frame: start-up before anything has taken time
  while (!m.quit) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const auto elapsedNs = static_cast<std::int64_t>(static_cast<double>(now - last) * 1e9 / static_cast<double>(freq));
    last = now;
    Frame(elapsedNs);
    if (!m.headless && !m.Shown()) {
      // Nothing to draw: wake for the next event, or a few times a second so game time and the
      // countdowns keep up with the real clock (each wake is one frame of the elapsed time,
      // under the scene's longest frame).
      SDL_WaitEventTimeout(nullptr, HIDDEN_WAKE_MS);
      continue;
    }
    // Vsync paces us on a 60 Hz display when we present; elsewhere (no vsync, faster displays,
    // frames that changed nothing) we wait out the rest of the frame ourselves.
    const double frameSec = 1.0 / m.fps;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
    if (spent < frameSec - 0.001) SDL_Delay(static_cast<Uint32>((frameSec - spent) * 1000.0));
  }
  // Closing the window is how a desktop player leaves: the game hears it as going to the
  // background, as a phone app would, so whatever it does then (the reminders) still happens.
  m.OnWindowSignal(WindowSignal::Closed);
  m.SavePlacement();
  return m.exitCode;
}

}  // namespace quintaro
