#include "platform/media/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <system_error>
#include <thread>

#include "platform/scene/DebugLog.h"
#include "platform/scene/ResourceCache.h"
#include "platform/scene/Trace.h"

namespace quintaro {

namespace {
bool g_mixerOpen = false;
}

struct AudioClip::Data {
  std::string name;
  Mix_Chunk* chunk = nullptr;
  ~Data() {
    if (chunk && g_mixerOpen) Mix_FreeChunk(chunk);
  }
};

const std::string& AudioClip::Name() const {
  static const std::string empty;
  return data_ ? data_->name : empty;
}
bool AudioClip::HasSamples() const { return data_ && data_->chunk; }

void Audio::Record(PlayRecord r) {
  r.at = now_;
  if (trace_ && trace_->Enabled()) {
    auto e = trace_->Event("sound");
    e.Str("clip", r.clip).Double("volume", std::round(r.volume * 1e4) / 1e4).Double("delay", r.delay);
    if (r.loop) e.Bool("loop", true);
  }
  if (played_.size() == PLAYED_KEPT) played_.pop_front();
  played_.push_back(std::move(r));
}

void Audio::RecordStop(const std::string& clip) {
  if (trace_ && trace_->Enabled()) trace_->Event("sound_stop").Str("clip", clip);
}

namespace {

// The logic both backends share: the source's own clip (played now, delayed or looping) and its
// one-shots. `Backend` does the actual output, or nothing.
class Source : public SoundSource {
 public:
  struct Backend {
    virtual ~Backend() = default;
    virtual int PlayMain(int channel, const AudioClip& clip, float volume, bool loop) = 0;  // -> channel
    virtual void StopMain(int channel) = 0;
    virtual bool MainPlaying(int channel) const = 0;
    virtual void SetMainVolume(int channel, float volume) = 0;
    virtual void OneShot(const AudioClip& clip, float volume) = 0;
  };

  Source(Audio& audio, Backend& backend, int channel, std::vector<Source*>& registry)
      : audio_(audio), backend_(backend), channel_(channel), registry_(registry) {
    registry_.push_back(this);
  }
  ~Source() override {
    Stop();
    std::erase(registry_, this);
  }

  void SetClip(AudioClip clip) override { clip_ = std::move(clip); }
  const AudioClip& Clip() const override { return clip_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.f, 1.f);
    backend_.SetMainVolume(mainOn_ ? playingCh_ : channel_, volume_);
  }
  float Volume() const override { return volume_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool Loop() const override { return loop_; }

  void Play() override {
    StopSilently();
    StartMain(0);
  }
  void PlayDelayed(double seconds) override {
    StopSilently();
    if (seconds <= 0) {
      StartMain(0);
      return;
    }
    pending_ = true;
    pendingAt_ = now_ + seconds;
    Record(seconds);
  }
  void Stop() override {
    if (IsPlaying() && clip_) audioRecordStop();
    StopSilently();
  }
  bool IsPlaying() const override {
    if (pending_) return true;
    if (!mainOn_) return false;
    if (loop_) return true;  // until stopped (also when silent)
    return backend_.MainPlaying(playingCh_);
  }
  void PlayOneShot(const AudioClip& clip, float volume) override {
    if (!clip) return;
    const float v = std::clamp(volume, 0.f, 1.f) * volume_;
    PlayRecord r;
    r.clip = clip.Name();
    r.volume = v;
    r.oneShot = true;
    Audio_Record(std::move(r));
    backend_.OneShot(clip, v);
  }

  void Update(double now) {
    now_ = now;
    if (pending_ && now >= pendingAt_ - 1e-9) {
      pending_ = false;
      if (clip_) {
        backend_.StopMain(playingCh_);
        playingCh_ = backend_.PlayMain(channel_, clip_, volume_, loop_);
        mainOn_ = true;
      }
    }
  }

 private:
  void StartMain(double delay) {
    if (!clip_) return;
    Record(delay);
    playingCh_ = backend_.PlayMain(channel_, clip_, volume_, loop_);
    mainOn_ = true;
  }
  void Record(double delay) {
    PlayRecord r;
    r.clip = clip_ ? clip_.Name() : std::string();
    r.volume = volume_;
    r.delay = delay;
    r.loop = loop_;
    Audio_Record(std::move(r));
  }
  void StopSilently() {
    pending_ = false;
    if (mainOn_) backend_.StopMain(playingCh_);
    mainOn_ = false;
  }
  void audioRecordStop();
  void Audio_Record(PlayRecord r);

  Audio& audio_;
  Backend& backend_;
  int channel_;     // reserved for this source, or -1
  int playingCh_ = -1;  // where its own clip plays now
  std::vector<Source*>& registry_;
  AudioClip clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool mainOn_ = false;
  bool pending_ = false;
  double pendingAt_ = 0;
  double now_ = 0;
};

void Source::Audio_Record(PlayRecord r) { audio_.Record(std::move(r)); }
void Source::audioRecordStop() { audio_.RecordStop(clip_.Name()); }

// --- recording -----------------------------------------------------------------------------------

class RecordingAudio final : public Audio, public Source::Backend {
 public:
  AudioClip LoadClip(std::string_view path) override {
    auto d = std::make_shared<AudioClip::Data>();
    d->name = std::string(path);
    return AudioClip(d);
  }
  std::unique_ptr<SoundSource> CreateSource() override {
    return std::make_unique<Source>(*this, *this, -1, sources_);
  }
  bool HasDevice() const override { return false; }
  void Update(double gameTime) override {
    now_ = gameTime;
    for (Source* s : std::vector<Source*>(sources_)) s->Update(gameTime);
  }

 private:
  int PlayMain(int channel, const AudioClip&, float, bool) override { return channel; }
  void StopMain(int) override {}
  bool MainPlaying(int) const override { return false; }
  void SetMainVolume(int, float) override {}
  void OneShot(const AudioClip&, float) override {}

  std::vector<Source*> sources_;
};

// --- SDL_mixer -----------------------------------------------------------------------------------

class MixerAudio final : public Audio, public Source::Backend {
 public:
  static constexpr int RESERVED = 8;    // one channel per source for its own clip
  static constexpr int CHANNELS = 40;   // the rest mix one-shots
  // Headroom at the output: the clips are mastered loud, and a bet max plays two button sounds over
  // the reel loop at once, which at full gain sums past full scale and clips. Half gain (-6 dB)
  // keeps the loudest moments of the game clean. Applied as the mixer's master volume, after every
  // source's own volume, so what the game asks for (and the trace records) stays as it is.
  static constexpr int OUTPUT_VOLUME = MIX_MAX_VOLUME / 2;

  // Opening the device can take a tenth of a second (a sound server that is not there, a card
  // that is slow to answer), and nothing of the first frame needs it: it opens on a thread of its
  // own while the game starts. Until the first Update that sees it open, the mixer is left alone
  // and plays are silent; clips loaded before are filled in then. Where there are no threads (the
  // web page) it opens here and now.
  MixerAudio() {
    try {
      opener_ = std::thread([this] {
        opened_ = Open();
        // SDL keeps per-thread data (its error text) for a thread it did not start until told.
        SDL_TLSCleanup();
        ready_.store(true, std::memory_order_release);
      });
    } catch (const std::system_error&) {
      opened_ = Open();
      ready_.store(true, std::memory_order_release);
    }
  }
  ~MixerAudio() override {
    if (opener_.joinable()) opener_.join();
    if (!opened_) return;
    if (open_) {
      Mix_HaltChannel(-1);
      for (auto& [k, d] : clips_)
        if (auto p = d.lock(); p && p->chunk) {
          Mix_FreeChunk(p->chunk);
          p->chunk = nullptr;
        }
    }
    Mix_CloseAudio();
    g_mixerOpen = false;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  AudioClip LoadClip(std::string_view path) override {
    auto d = std::make_shared<AudioClip::Data>();
    d->name = std::string(path);
    if (open_ || !settled_) clips_.emplace(d.get(), d);
    if (open_) Fill(*d);
    return AudioClip(d);
  }
  std::unique_ptr<SoundSource> CreateSource() override {
    int ch = -1;
    for (int i = 0; i < RESERVED; ++i)
      if (!used_[i]) {
        used_[i] = true;
        ch = i;
        break;
      }
    return std::make_unique<Source>(*this, *this, ch, sources_);
  }
  bool HasDevice() const override { return open_; }
  void Update(double gameTime) override {
    if (!open_ && !settled_ && ready_.load(std::memory_order_acquire)) {
      settled_ = true;
      open_ = opened_;
      g_mixerOpen = open_;
      if (open_) {
        Mix_AllocateChannels(CHANNELS);
        Mix_ReserveChannels(RESERVED);
        Mix_MasterVolume(OUTPUT_VOLUME);
      }
      for (auto it = clips_.begin(); it != clips_.end();) {
        auto p = it->second.lock();
        if (!p) {
          it = clips_.erase(it);
          continue;
        }
        if (open_) Fill(*p);
        ++it;
      }
      if (!open_) clips_.clear();
    }
    now_ = gameTime;
    for (Source* s : std::vector<Source*>(sources_)) s->Update(gameTime);
  }
  void WaitForDevice() override {
    while (!ready_.load(std::memory_order_acquire)) std::this_thread::yield();
    Update(now_);
  }

 private:
  static bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      // No sound card: the game runs silently.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }
  void Fill(AudioClip::Data& d) {
    const std::string file = ResourceCache::Resolve(d.name, {".ogg", ".wav", ""});
    // The file is closed here rather than by the mixer: this SDL_mixer leaves it open when the
    // contents are no sound it knows.
    if (SDL_RWops* rw = file.empty() ? nullptr : SDL_RWFromFile(file.c_str(), "rb")) {
      d.chunk = Mix_LoadWAV_RW(rw, 0);
      SDL_RWclose(rw);
    }
    if (!d.chunk && LogEnabled()) DebugLog("sound not found or unreadable: " + d.name);
  }
  static int Vol(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
  int PlayMain(int channel, const AudioClip& clip, float volume, bool loop) override {
    if (!open_ || !clip.HasSamples()) return channel;
    int ch = channel;
    if (ch < 0) {
      // More sources than reserved channels: borrow a free one.
      ch = Mix_PlayChannel(-1, clip.GetData()->chunk, loop ? -1 : 0);
      if (ch >= 0) Mix_Volume(ch, Vol(volume));
      return ch;
    }
    Mix_Volume(ch, Vol(volume));
    Mix_PlayChannel(ch, clip.GetData()->chunk, loop ? -1 : 0);
    return ch;
  }
  void StopMain(int channel) override {
    if (open_ && channel >= 0) Mix_HaltChannel(channel);
  }
  bool MainPlaying(int channel) const override { return open_ && channel >= 0 && Mix_Playing(channel) != 0; }
  void SetMainVolume(int channel, float volume) override {
    if (open_ && channel >= 0) Mix_Volume(channel, Vol(volume));
  }
  void OneShot(const AudioClip& clip, float volume) override {
    if (!open_ || !clip.HasSamples()) return;
    const int ch = Mix_PlayChannel(-1, clip.GetData()->chunk, 0);
    if (ch >= 0) Mix_Volume(ch, Vol(volume));
  }

  bool open_ = false;     // the mixer is ours to use (main thread)
  bool settled_ = false;  // the opener's result has been taken up
  bool opened_ = false;   // the opener's result, read once ready_ is set
  std::atomic<bool> ready_{false};
  bool used_[RESERVED] = {};
  std::vector<Source*> sources_;
  std::map<const void*, std::weak_ptr<AudioClip::Data>> clips_;
  std::thread opener_;  // last: it starts once everything it touches is made
};

}  // namespace

std::unique_ptr<Audio> CreateMixerAudio() { return std::make_unique<MixerAudio>(); }
std::unique_ptr<Audio> CreateRecordingAudio() { return std::make_unique<RecordingAudio>(); }

}  // namespace quintaro
