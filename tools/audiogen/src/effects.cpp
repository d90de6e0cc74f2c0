/*
 * Processes mono signals sample by sample through delay lines: a damped echo, a reverb and a soft
 * clipper. The reverb sums parallel combs and then runs the result through allpasses in series,
 * for left and right separately. Its lines keep their contents between process() calls, so one
 * instance should serve one continuous signal, and silence must be fed in after the input to hear
 * the tail.
 */
#include "effects.hpp"

#include <array>
#include <cmath>

#include "filters.hpp"

namespace audiogen {

void add_echo(Mono& signal, float delay_seconds, float feedback, float mix, float damp_hz) {
  const std::size_t delay = std::max<std::size_t>(1, samples_for(delay_seconds));
  // Enough room for the echoes to fall 60 dB.
  const float repeats = std::log(0.001f) / std::log(std::max(feedback, 0.01f));
  // Feedback 0.5 gives 9.97, cut to 9 delays of tail. Feedback must stay below 1, where the
  // logarithm reaches 0.
  const std::size_t tail = static_cast<std::size_t>(repeats) * delay;
  const std::size_t dry_length = signal.size();
  signal.resize(dry_length + tail, 0.0f);
  std::vector<float> line(delay, 0.0f);
  OnePole damp(damp_hz);
  std::size_t index = 0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const float delayed = line[index];
    const float in = i < dry_length ? signal[i] : 0.0f;
    // The filter sits inside the loop, so each repeat comes back duller than the last.
    line[index] = in + damp.lowpass(delayed) * feedback;
    if (++index == delay) index = 0;
    signal[i] = in + delayed * mix;
  }
}

namespace {

constexpr std::array<int, 8> comb_lengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> allpass_lengths = {556, 441, 341, 225};
constexpr int stereo_spread = 23;

}  // namespace

// Room 0 to 1 maps to a feedback of 0.70 to 0.98; it has to stay below 1 for the combs to die
// away.
Reverb::Reverb(float room, float damp) : feedback_(0.7f + 0.28f * room), damp_(damp) {
  for (int length : comb_lengths) {
    combs_left_.push_back({std::vector<float>(static_cast<std::size_t>(length), 0.0f)});
    // The longer right-hand lines make the two sides differ even though both get the same input.
    combs_right_.push_back({std::vector<float>(static_cast<std::size_t>(length + stereo_spread), 0.0f)});
  }
  for (int length : allpass_lengths) {
    allpasses_left_.push_back({std::vector<float>(static_cast<std::size_t>(length), 0.0f)});
    allpasses_right_.push_back({std::vector<float>(static_cast<std::size_t>(length + stereo_spread), 0.0f)});
  }
}

float Reverb::comb(Comb& c, float x) {
  const float out = c.line[c.index];
  // A one-pole lowpass on the feedback path: damp 0 passes the output unchanged, and higher values
  // darken the tail faster.
  c.store = out * (1.0f - damp_) + c.store * damp_;
  c.line[c.index] = x + c.store * feedback_;
  if (++c.index == c.line.size()) c.index = 0;
  return out;
}

float Reverb::allpass(Allpass& a, float x) {
  const float buffered = a.line[a.index];
  a.line[a.index] = x + buffered * 0.5f;
  if (++a.index == a.line.size()) a.index = 0;
  return buffered - x;
}

void Reverb::process(float in_left, float in_right, float& out_left, float& out_right, float wet) {
  const float input = (in_left + in_right) * 0.015f;
  float l = 0.0f;
  float r = 0.0f;
  for (auto& c : combs_left_) l += comb(c, input);
  for (auto& c : combs_right_) r += comb(c, input);
  for (auto& a : allpasses_left_) l = allpass(a, l);
  for (auto& a : allpasses_right_) r = allpass(a, r);
  // Adds to the outputs, so the caller must set them first, to the dry signal or to zero.
  out_left += l * wet;
  out_right += r * wet;
}

Mono with_reverb(const Mono& dry, float room, float damp, float wet, float tail_seconds) {
  Reverb reverb(room, damp);
  Mono out(dry.size() + samples_for(tail_seconds), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = i < dry.size() ? dry[i] : 0.0f;
    float l = x;
    float r = x;
    reverb.process(x, x, l, r, wet);
    out[i] = 0.5f * (l + r);
  }
  // The fade is no longer than the tail, so it leaves the dry part untouched while avoiding a
  // click at the cut.
  fade_out(out, std::min(tail_seconds, 0.3f));
  return out;
}

// Dividing by drive keeps quiet samples near their level and limits peaks to 1/drive, 0.5 for
// drive 2. Drive must not be 0.
float saturate(float x, float drive) { return std::tanh(x * drive) / drive; }

}  // namespace audiogen
