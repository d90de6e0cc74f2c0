#pragma once

#include <cstddef>
#include <numbers>
#include <vector>

namespace audiogen {

constexpr int sample_rate = 44100;
constexpr float pi = std::numbers::pi_v<float>;
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

using Mono = std::vector<float>;

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;

  std::size_t size() const { return left.size(); }
  void resize(std::size_t n) {
    left.resize(n, 0.0f);
    right.resize(n, 0.0f);
  }
};

std::size_t samples_for(double seconds);
inline float seconds_at(std::size_t index) { return static_cast<float>(index) / sample_rate; }

// Adds src x gain into dst from offset on, growing dst when src runs past its end.
void mix_into(Mono& dst, const Mono& src, std::size_t offset, float gain = 1.0f);
// Pans a mono signal into a stereo mix (pan -1 left .. 1 right, equal power).
void mix_into(Stereo& dst, const Mono& src, std::size_t offset, float gain, float pan);

float peak(const Mono& signal);
float peak(const Stereo& signal);
// Scales so that the largest magnitude equals target; silence stays silence.
void normalize(Mono& signal, float target);
void normalize(Stereo& signal, float target);

void fade_in(Mono& signal, float seconds);
void fade_out(Mono& signal, float seconds);
// Drops the tail once it stays below threshold, keeping a short fade so the end is clean.
void trim_tail(Mono& signal, float threshold);

}  // namespace audiogen
