/*
 * Joins the game to the web page in both directions. EM_JS functions call handlers on the page's
 * Module object, and the exported C functions let the page call into the game. Those exports work
 * on file-level pointers that InstallTestHook fills, so until then they answer with null, empty
 * text or a message. Saving hangs on SQLite's file layer: a wrapped delete tells the page to copy
 * the store. Options, trace lines and the clock are served by the functions in the web namespace.
 */
#include "platform/loop/PageWeb.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "platform/loop/Headless.h"

namespace {

using Text = std::unique_ptr<char, decltype(&std::free)>;

Text Owned(char* p) { return Text(p, &std::free); }

// The terminating zero is copied too, as the page reads these as C strings. A failed malloc gives
// null, which from run() reads the same as success.
char* Copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// "seed\nnow\ntrace" from the address, in memory from malloc.
EM_JS(char*, quintaro_page_query, (), {
  const q = new URLSearchParams(location.search);
  const out = (q.get("seed") || "") + "\n" + (q.get("now") || "") + "\n" + (q.get("trace") || "");
  const size = lengthBytesUTF8(out) + 1;
  const ptr = _malloc(size);
  stringToUTF8(out, ptr, size);
  return ptr;
});

EM_JS(int, quintaro_store_mounted, (), { return Module.quintaroStoreMounted ? 1 : 0; });
EM_JS(void, quintaro_store_sync, (), { Module.quintaroSyncStore("commit"); });
EM_JS(void, quintaro_notice, (const char* text), { Module.quintaroNotice(UTF8ToString(text)); });
EM_JS(void, quintaro_first_frame, (), { Module.quintaroFirstFrame(); });
EM_JS(void, quintaro_hook_ready, (), { Module.quintaroHookReady(); });

// Doubles as the installed flag: non-null means the wrapper has been set up.
sqlite3_vfs* g_baseVfs = nullptr;
sqlite3_vfs g_pageVfs;

// A commit in a rollback journal is complete when the journal goes.
int DeleteThenSync(sqlite3_vfs*, const char* name, int syncDir) {
  // The copy must start after the delete, or it could still contain the journal. A failed delete
  // starts none, and SQLite gets the original result code.
  const int rc = g_baseVfs->xDelete(g_baseVfs, name, syncDir);
  if (rc == SQLITE_OK) quintaro_store_sync();
  return rc;
}

quintaro::App* g_app = nullptr;
const quintaro::web::RingTrace* g_ring = nullptr;
std::function<std::string(const std::string&)> g_read;

}  // namespace

// The hook's entry points (web/page.js wraps them as window.quintaro). Strings come back in
// memory from malloc; run() answers null when the line was played.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* quintaro_hook_run(const char* line) {
  if (!g_app) return Copy("the game has not started");
  std::string error;
  if (quintaro::ExecuteInputLine(g_app->GetScene(), line, error)) return nullptr;
  return Copy(error);
}
// "x y": the centre of the button registered under NAME in canvas pixels, "" when there is none.
EMSCRIPTEN_KEEPALIVE char* quintaro_hook_where(const char* name) {
  if (!g_app) return nullptr;
  quintaro::Node* n = g_app->GetScene().Taps().Find(name);
  if (!n) return nullptr;
  const quintaro::Vec2 p = n->WorldPosition(), canvas = g_app->CanvasSize(), screen = g_app->DrawableSize();
  const float ppu = g_app->PixelsPerUnit();
  // Scene coordinates have their origin mid-canvas with y up, pixels theirs at the top left with y
  // down. On a 640x1136 canvas at 1 pixel per unit in a 700x1136 drawable, a button at (0, 100)
  // gives x = 30 + 320 = 350 and y = 568 - 100 = 468.
  const float x = (screen.x - canvas.x * ppu) * 0.5f + (p.x + canvas.x * 0.5f) * ppu;
  const float y = (screen.y - canvas.y * ppu) * 0.5f + (canvas.y * 0.5f - p.y) * ppu;
  return Copy(std::to_string(x) + " " + std::to_string(y));
}
EMSCRIPTEN_KEEPALIVE char* quintaro_hook_trace() { return Copy(g_ring ? g_ring->Text() : std::string()); }
EMSCRIPTEN_KEEPALIVE char* quintaro_hook_stored(const char* key) { return Copy(g_read ? g_read(key) : std::string()); }
// The number of pixels in which the picture on the canvas (drawn frame by frame over the last one)
// differs from the same frame drawn whole, which is then left on the canvas; "" before the start.
EMSCRIPTEN_KEEPALIVE char* quintaro_hook_check_frame() {
  if (!g_app) return nullptr;
  // Must be captured before the full redraw below replaces the picture being checked.
  const quintaro::Sprite shown = g_app->Capture();
  g_app->SetIncrementalDrawing(false);
  g_app->Draw();
  const quintaro::Sprite whole = g_app->Capture();
  g_app->SetIncrementalDrawing(true);
  if (shown.Width() != whole.Width() || shown.Height() != whole.Height() || shown.Width() == 0)
    return Copy("the canvas could not be read");
  long differ = 0;
  for (int y = 0; y < whole.Height(); ++y)
    for (int x = 0; x < whole.Width(); ++x) differ += shown.PixelRgba(x, y) != whole.PixelRgba(x, y);
  return Copy(std::to_string(differ));
}
}

namespace quintaro::web {

PageOptions ReadPageOptions(std::vector<std::string>& notes) {
  PageOptions o;
  const Text raw = Owned(quintaro_page_query());
  const std::string all = raw ? raw.get() : "\n\n";
  const auto a = all.find('\n');
  const auto b = all.find('\n', a + 1);
  // For "7\n\n1" a is 1 and b is 2, so seed is "7", now is empty and trace is "1". The "\n\n"
  // fallback yields three empty fields.
  const std::string seed = all.substr(0, a), now = all.substr(a + 1, b - a - 1), trace = all.substr(b + 1);
  if (!seed.empty()) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(seed.data(), seed.data() + seed.size(), v);
    // The whole text must be used up, so "12x" is refused, as are "-1" and a number beyond 64
    // bits.
    if (r.ec == std::errc{} && r.ptr == seed.data() + seed.size())
      o.seed = v;
    else
      notes.push_back("seed wants a non-negative integer, not '" + seed + "'");
  }
  if (!now.empty()) {
    if (auto t = ParseDateTime(now))
      o.now = *t;
    else
      notes.push_back("now wants a UTC time like 2026-12-23T10:00:00Z, not '" + now + "'");
  }
  o.trace = trace == "1";
  return o;
}

bool StoreMounted() { return quintaro_store_mounted() != 0; }

void SyncStoreAfterCommits() {
  if (g_baseVfs) return;
  g_baseVfs = sqlite3_vfs_find(nullptr);
  if (!g_baseVfs) return;
  // Starting from a full copy keeps every other file operation as it was; only the name, the list
  // link and the delete change.
  g_pageVfs = *g_baseVfs;
  g_pageVfs.zName = "quintaro-page";
  g_pageVfs.pNext = nullptr;
  g_pageVfs.xDelete = &DeleteThenSync;
  // The 1 makes this the default VFS, so only databases opened after this call without naming
  // another one go through it.
  sqlite3_vfs_register(&g_pageVfs, 1);
}

void SyncStoreNow() { quintaro_store_sync(); }

void ShowNotice(const std::string& text) { quintaro_notice(text.c_str()); }

void RingTrace::WriteLine(std::string_view line) {
  // At the default capacity, the 10,001st line pushes out the first.
  if (lines_.size() >= capacity_) lines_.pop_front();
  lines_.emplace_back(line);
}

std::string RingTrace::Text() const {
  std::string out;
  for (const auto& l : lines_) out.append(l).append("\n");
  return out;
}

PageClock::PageClock(UtcTime start) : start_(start), startMs_(emscripten_get_now()) {}

UtcTime PageClock::UtcNow() const {
  const double ms = emscripten_get_now() - startMs_;
  // One millisecond is 10,000 ticks, so 1.5 ms adds 15,000; fractions of a tick are cut off.
  return start_ + Ticks(static_cast<std::int64_t>(ms * 10'000.0));
}
LocalTime PageClock::ToLocal(UtcTime t) const { return LocalTime(t.time_since_epoch()); }
UtcTime PageClock::ToUtc(LocalTime t) const { return UtcTime(t.time_since_epoch()); }

// The page is told last, once the pointers its calls rely on are set. Both `app` and `ring` are
// kept as plain pointers and must outlive the hook; a null `ring` makes trace() empty.
void InstallTestHook(App& app, const RingTrace* ring, std::function<std::string(const std::string&)> read) {
  g_app = &app;
  g_ring = ring;
  g_read = std::move(read);
  quintaro_hook_ready();
}

void FirstFrameShown() { quintaro_first_frame(); }

}  // namespace quintaro::web
