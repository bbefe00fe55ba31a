// Sound: clips loaded by resource path and sources that play them.
//
//   Audio& audio = app.GetAudio();
//   AudioClip stop = audio.LoadClip("Sounds/stopSound"); // tries .ogg, then .wav
//   auto oneShot = audio.CreateSource();
//   oneShot->PlayOneShot(stop, 0.5f);                   // mixed with other one-shots, own volume
//   oneShot->SetClip(win); oneShot->PlayDelayed(0.1);   // replaces the source's current clip;
//                                                       // plays at the source's volume
//   auto reel = audio.CreateSource();
//   reel->SetClip(reelClip); reel->SetLoop(true); reel->SetVolume(1); reel->Play(); ... reel->Stop();
//
// Without a sound device (or with a clip that failed to load, or before the device has opened)
// everything goes on silently: the
// sources keep their state (IsPlaying still tells the truth about what was asked), nothing is shown
// to the player. Delays run on game time, pumped by the App once per frame, so headless runs are
// exact. Both implementations write a "sound" trace event per play: clip, volume, delay (and
// "loop": true for a looping play), and "sound_stop" when a playing source is stopped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <deque>

namespace quintaro {

class TraceSink;

// A loaded clip (possibly silent: a name without samples). Cheap to copy.
class AudioClip {
 public:
  AudioClip() = default;
  const std::string& Name() const;
  explicit operator bool() const { return data_ != nullptr; }
  bool HasSamples() const;
  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

  struct Data;
  explicit AudioClip(std::shared_ptr<Data> d) : data_(std::move(d)) {}
  const std::shared_ptr<Data>& GetData() const { return data_; }

 private:
  std::shared_ptr<Data> data_;
};

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual void SetClip(AudioClip clip) = 0;
  virtual const AudioClip& Clip() const = 0;
  virtual void SetVolume(float volume) = 0;  // 0..1, clamped
  virtual float Volume() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;
  // Plays the current clip from the start (stopping what the source itself was playing).
  virtual void Play() = 0;
  // Same after `seconds` of game time; what the source played stops now.
  virtual void PlayDelayed(double seconds) = 0;
  virtual void Stop() = 0;
  // Playing or waiting to start (a loop plays until stopped; a clip until its end).
  virtual bool IsPlaying() const = 0;
  // Plays `clip` once at `volume` x the source's volume, mixed with the source's other sounds.
  virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
};

// What a recording or mixing backend was asked to play, for tests and the trace.
struct PlayRecord {
  std::string clip;
  float volume = 1;
  double delay = 0;
  bool loop = false;
  bool oneShot = false;
  double at = 0;  // game time of the request
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual AudioClip LoadClip(std::string_view path) = 0;
  virtual std::unique_ptr<SoundSource> CreateSource() = 0;
  // A real device is open (false: silent). The mixer opens its device on a thread of its own
  // while the game starts and takes it up at the first Update after; until then it is silent.
  virtual bool HasDevice() const = 0;
  // Waits until the device has opened or failed and takes it up (tests); clips loaded before it
  // opened get their samples then.
  virtual void WaitForDevice() {}
  // Once per frame with the game time: starts delayed plays that are due.
  virtual void Update(double gameTime) = 0;
  void SetTrace(TraceSink* trace) { trace_ = trace; }
  // The last PLAYED_KEPT plays, oldest first. The trace has them all; a session keeps only
  // these, so its memory does not grow with every sound.
  static constexpr std::size_t PLAYED_KEPT = 64;
  const std::deque<PlayRecord>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // Backends note every play and stop here (the list above and the trace).
  void Record(PlayRecord r);
  void RecordStop(const std::string& clip);

 protected:
  TraceSink* trace_ = nullptr;
  double now_ = 0;

 private:
  std::deque<PlayRecord> played_;
};

// SDL_mixer output; falls back to silence when no device opens.
std::unique_ptr<Audio> CreateMixerAudio();
// Never opens a device; clips are names only (a clip whose file is missing still gets its name).
std::unique_ptr<Audio> CreateRecordingAudio();

}  // namespace quintaro
