#include "platform/media/Audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/scene/ResourceCache.h"
#include "platform/scene/Trace.h"
#include "support/Env.h"
#include "support/TempDir.h"
#include "ui/Resources.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

// A long session plays thousands of sounds: only the latest are kept, the trace gets every one.
TEST(RecordingAudio, KeepsOnlyTheLatestPlaysWhileTheTraceGetsAll) {
  auto audio = CreateRecordingAudio();
  MemoryTrace trace;
  audio->SetTrace(&trace);
  auto source = audio->CreateSource();
  const std::size_t plays = Audio::PLAYED_KEPT * 3 + 5;
  for (std::size_t i = 0; i < plays; ++i) source->PlayOneShot(audio->LoadClip("Sounds/credit"), 0.001f * i);
  ASSERT_EQ(audio->Played().size(), Audio::PLAYED_KEPT);
  EXPECT_FLOAT_EQ(audio->Played().front().volume, 0.001f * (plays - Audio::PLAYED_KEPT));
  EXPECT_FLOAT_EQ(audio->Played().back().volume, 0.001f * (plays - 1));
  EXPECT_EQ(trace.lines.size(), plays);
  audio->SetTrace(nullptr);
}

TEST(RecordingAudio, OneShotsMixAtTheirOwnVolumeAndDelayedPlayReplacesTheClip) {
  auto audio = CreateRecordingAudio();
  MemoryTrace trace;
  audio->SetTrace(&trace);
  auto source = audio->CreateSource();
  const AudioClip tick = audio->LoadClip("Sounds/credit");
  const AudioClip win = audio->LoadClip("Sounds/win");
  source->PlayOneShot(tick, 0.5f);
  source->PlayOneShot(win, 0.3f);
  EXPECT_FALSE(source->IsPlaying());  // one-shots are not the source's own clip
  source->SetClip(tick);
  source->PlayDelayed(0.1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Clip(), tick);
  ASSERT_EQ(audio->Played().size(), 3u);
  EXPECT_EQ(audio->Played()[0].clip, "Sounds/credit");
  EXPECT_FLOAT_EQ(audio->Played()[0].volume, 0.5f);
  EXPECT_TRUE(audio->Played()[0].oneShot);
  EXPECT_FLOAT_EQ(audio->Played()[1].volume, 0.3f);
  EXPECT_DOUBLE_EQ(audio->Played()[2].delay, 0.1);
  EXPECT_FLOAT_EQ(audio->Played()[2].volume, 1.f);  // the source's own volume
  EXPECT_EQ(trace.lines[0], R"({"t": 0, "event": "sound", "clip": "Sounds/credit", "volume": 0.5, "delay": 0})");
  EXPECT_EQ(trace.lines[2], R"({"t": 0, "event": "sound", "clip": "Sounds/credit", "volume": 1, "delay": 0.1})");
  audio->Update(0.05);
  EXPECT_TRUE(source->IsPlaying());
  audio->Update(0.1);
  EXPECT_FALSE(source->IsPlaying());  // a clip without samples is over as soon as it starts
  source.reset();
  audio->SetTrace(nullptr);
}

TEST(RecordingAudio, LoopPlaysUntilStopped) {
  auto audio = CreateRecordingAudio();
  MemoryTrace trace;
  audio->SetTrace(&trace);
  auto reel = audio->CreateSource();
  reel->SetClip(audio->LoadClip("Sounds/reel_0"));
  reel->SetLoop(true);
  reel->SetVolume(1);
  EXPECT_FALSE(reel->IsPlaying());
  reel->Play();
  audio->Update(10);
  EXPECT_TRUE(reel->IsPlaying());
  reel->Stop();
  EXPECT_FALSE(reel->IsPlaying());
  reel->Stop();  // stopping a stopped source is quiet
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_NE(trace.lines[0].find(R"("loop": true)"), std::string::npos);
  EXPECT_NE(trace.lines[1].find(R"("event": "sound_stop")"), std::string::npos);
  reel.reset();
  audio->SetTrace(nullptr);
}

// A short mono 16-bit WAV of silence.
void WriteWav(const fs::path& file) {
  const int rate = 22050, samples = 2205;
  std::ofstream o(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  o << "RIFF";
  u32(36 + samples * 2);
  o << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  o << "data";
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(0);
}

TEST(MixerAudio, WorksOrStaysSilentWithoutADeviceAndToleratesMissingClips) {
  const testing_support::TempDir temp;
  const fs::path dir = temp.path();
  fs::create_directories(dir / "Sounds");
  WriteWav(dir / "Sounds/stop.wav");
  std::ofstream(dir / "Sounds/broken.ogg") << "not a sound";
  ResourceCache::SetRoot(dir.string());
  {
    auto audio = CreateMixerAudio();
    const AudioClip stop = audio->LoadClip("Sounds/stop");        // .ogg missing: the .wav
    const AudioClip missing = audio->LoadClip("Sounds/nothing");
    const AudioClip broken = audio->LoadClip("Sounds/broken");
    audio->WaitForDevice();  // clips loaded while the device was opening get their samples now
    EXPECT_EQ(stop.HasSamples(), audio->HasDevice());
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::string(driver) == "dummy") {
      EXPECT_TRUE(audio->HasDevice());  // always opens
    }
    EXPECT_FALSE(missing.HasSamples());
    EXPECT_FALSE(broken.HasSamples());
    EXPECT_EQ(missing.Name(), "Sounds/nothing");
    auto source = audio->CreateSource();
    source->PlayOneShot(stop, 1);
    source->PlayOneShot(missing, 1);
    source->SetClip(broken);
    source->SetLoop(true);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->Played().size(), 3u);
  }
  ResourceCache::SetRoot(QUINTARO_ASSET_DIR);
}

// SDL's disk driver writes exactly what the mixer outputs. The loudest moment of play, bet max,
// starts two button sounds over the reel loop at once; none of its samples may reach full scale,
// while the volumes asked for stay those of the trace.
TEST(MixerAudio, BetMaxLeavesHeadroomAtTheOutput) {
#ifdef _WIN32
  // SDL's disk driver reads its file and delay variables through one shared buffer there.
  GTEST_SKIP() << "SDL's disk audio driver cannot take both its file and its delay on Windows";
#endif
  test::TempDir dir;
  const fs::path raw = dir / "out.raw";
  const char* was = std::getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> before = was ? std::optional<std::string>(was) : std::nullopt;
  quintaro::testing_support::SetEnv("SDL_AUDIODRIVER", "disk");
  quintaro::testing_support::SetEnv("SDL_DISKAUDIOFILE", raw.string());
  quintaro::testing_support::SetEnv("SDL_DISKAUDIODELAY", "0");  // no pacing: a second of sound in a moment
  ResourceCache::SetRoot(QUINTARO_ASSET_DIR);
  {
    auto audio = CreateMixerAudio();
    audio->WaitForDevice();
    ASSERT_TRUE(audio->HasDevice());
    const AudioClip button = audio->LoadClip(res::BUTTON_SOUND);
    const AudioClip reel = audio->LoadClip(res::REEL_SOUNDS[0]);
    ASSERT_TRUE(button.HasSamples() && reel.HasSamples());
    auto oneShot = audio->CreateSource();
    auto reelSource = audio->CreateSource();
    reelSource->SetClip(reel);
    reelSource->SetLoop(true);
    oneShot->PlayOneShot(button, 1);
    oneShot->PlayOneShot(button, 1);
    reelSource->Play();
    // The unpaced driver writes silence as fast as it can until the clips play, however long
    // loading them took: the second to wait for is the one written after they were started.
    std::error_code sizeError;
    const std::uintmax_t started = fs::file_size(raw, sizeError);
    for (const PlayRecord& r : audio->Played()) EXPECT_EQ(r.volume, 1) << r.clip;
    // 44.1 kHz, 16-bit stereo: wait for a second of output after that (it must come; the bound only
    // keeps a broken driver from hanging the run).
    constexpr std::uintmax_t SECOND = 44100 * 2 * 2;
    for (int i = 0; i < 30'000; ++i) {
      std::error_code ec;
      if (fs::file_size(raw, ec) >= (sizeError ? 0 : started) + SECOND && !ec) break;
      SDL_Delay(1);
    }
  }
  if (before)
    quintaro::testing_support::SetEnv("SDL_AUDIODRIVER", before->c_str());
  else
    quintaro::testing_support::UnsetEnv("SDL_AUDIODRIVER");
  quintaro::testing_support::UnsetEnv("SDL_DISKAUDIOFILE");
  quintaro::testing_support::UnsetEnv("SDL_DISKAUDIODELAY");
  const std::string bytes = testing_support::ReadFile(raw);
  ASSERT_GE(bytes.size(), 44100u * 4);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  int peak = 0, fullScale = 0;
  for (std::int16_t v : samples) {
    peak = std::max(peak, std::abs(static_cast<int>(v)));
    if (v == 32767 || v == -32768) ++fullScale;
  }
  EXPECT_EQ(fullScale, 0);
  EXPECT_GT(peak, 32767 / 4);  // it did play, loud enough to be heard
}

// The loudest sample of the win sound played once through the mixer, with SDL's disk driver
// writing the output, at the given output volume.
int WinSoundPeak(float outputVolume) {
  test::TempDir dir;
  const fs::path raw = dir / "out.raw";
  {
    testing_support::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    testing_support::ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    testing_support::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    ResourceCache::SetRoot(QUINTARO_ASSET_DIR);
    auto audio = CreateMixerAudio();
    audio->WaitForDevice();
    if (!audio->HasDevice()) {
      ADD_FAILURE() << "the disk audio driver did not open";
      return -1;
    }
    audio->SetOutputVolume(outputVolume);
    const AudioClip win = audio->LoadClip(res::WIN_SOUND);
    if (!win.HasSamples()) {
      ADD_FAILURE() << "no win sound";
      return -1;
    }
    auto source = audio->CreateSource();
    std::error_code ec;
    const std::uintmax_t before = fs::file_size(raw, ec);
    source->PlayOneShot(win, 1);
    // Three seconds of 44.1 kHz 16-bit stereo after the play, longer than the clip (the bound only
    // keeps a broken driver from hanging the run).
    constexpr std::uintmax_t AFTER = 3 * 44100 * 2 * 2;
    for (int i = 0; i < 30'000; ++i) {
      if (fs::file_size(raw, ec) >= before + AFTER && !ec) break;
      SDL_Delay(1);
    }
  }
  const std::string bytes = testing_support::ReadFile(raw);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  int peak = 0;
  for (std::int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// The player's volume is applied at the output: at 50 the same clip peaks at half of what it does
// at 100 (within 5 %), at 0 nothing is heard.
TEST(MixerAudio, TheOutputVolumeScalesWhatIsHeard) {
#ifdef _WIN32
  GTEST_SKIP() << "SDL's disk audio driver cannot take both its file and its delay on Windows";
#endif
  const int full = WinSoundPeak(1.0f);
  const int half = WinSoundPeak(0.5f);
  const int none = WinSoundPeak(0.0f);
  std::printf("win sound peak: volume 100 %d, volume 50 %d (%.3f of it), volume 0 %d\n", full, half,
              static_cast<double>(half) / full, none);
  ASSERT_GT(full, 32767 / 8);
  EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.5 * 0.05);
  EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace quintaro
