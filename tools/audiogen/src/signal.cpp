/*
 * Works on float sample buffers in place: mixing adds into a destination, and the level, fade and
 * trim routines rewrite the signal they are given. Durations reach them as seconds and become
 * sample counts through samples_for. Scaling and tail trimming both start from the signal's peak,
 * so they adapt to its loudness.
 */
#include "signal.hpp"

#include <algorithm>
#include <cmath>

namespace audiogen {

std::size_t samples_for(double seconds) {
  // Negative durations count as zero, and the rest round to the nearest sample: 0.02 s gives 882.
  return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sample_rate));
}

void mix_into(Mono& dst, const Mono& src, std::size_t offset, float gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

void mix_into(Stereo& dst, const Mono& src, std::size_t offset, float gain, float pan) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size());
  // Pan -1..1 maps to an angle of 0..pi/2. At the centre it is pi/4, so both sides get 0.707 of
  // the gain and their squares still add up to gain squared.
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * pi * 0.25f;
  const float gl = gain * std::cos(angle);
  const float gr = gain * std::sin(angle);
  for (std::size_t i = 0; i < src.size(); ++i) {
    dst.left[offset + i] += src[i] * gl;
    dst.right[offset + i] += src[i] * gr;
  }
}

float peak(const Mono& signal) {
  float p = 0.0f;
  for (float s : signal) p = std::max(p, std::fabs(s));
  return p;
}

float peak(const Stereo& signal) { return std::max(peak(signal.left), peak(signal.right)); }

void normalize(Mono& signal, float target) {
  const float p = peak(signal);
  // An empty or silent signal has peak 0 and must not reach the division.
  if (p <= 0.0f) return;
  for (float& s : signal) s *= target / p;
}

void normalize(Stereo& signal, float target) {
  // One peak for both channels keeps the balance between left and right.
  const float p = peak(signal);
  if (p <= 0.0f) return;
  for (float& s : signal.left) s *= target / p;
  for (float& s : signal.right) s *= target / p;
}

void fade_in(Mono& signal, float seconds) {
  const std::size_t n = std::min(signal.size(), samples_for(seconds));
  for (std::size_t i = 0; i < n; ++i) signal[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void fade_out(Mono& signal, float seconds) {
  const std::size_t n = std::min(signal.size(), samples_for(seconds));
  const std::size_t start = signal.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    // Runs from 1 down to 1/n, so the last sample is small but not zero.
    signal[start + i] *= static_cast<float>(n - i) / static_cast<float>(n);
  }
}

void trim_tail(Mono& signal, float threshold) {
  // The threshold is relative to the peak, not an absolute level.
  const float limit = peak(signal) * threshold;
  std::size_t last = signal.size();
  while (last > 0 && std::fabs(signal[last - 1]) < limit) --last;
  // Keeps up to 882 samples past the last loud one, which the fade below then covers.
  signal.resize(std::min(signal.size(), last + samples_for(0.02)));
  fade_out(signal, 0.02f);
}

}  // namespace audiogen
