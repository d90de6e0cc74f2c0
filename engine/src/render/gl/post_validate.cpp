// Effects with settings no pass can use (not finite numbers) are dropped with a warning, so
// one bad value turns one effect off instead of filling the image with NaN.
#include "render/gl/post_chain.hpp"

#include "engine/log.hpp"

#include <cmath>
#include <initializer_list>

namespace engine::render::gl {

namespace {

bool finite(std::initializer_list<float> values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

template <class T>
void check(std::optional<T>& effect, bool ok, const char* name, std::set<std::string>& warned) {
  if (!effect || ok) return;
  effect.reset();
  if (warned.insert(name).second) {
    log::get("engine::render")->warn("{} has a setting that is not a finite number; it is off", name);
  }
}

}  // namespace

void drop_invalid_effects(PostEffects& e, std::set<std::string>& warned) {
  if (e.bloom) {
    const Bloom& b = *e.bloom;
    check(e.bloom,
          finite({b.intensity, b.low_frequency_boost, b.low_frequency_boost_curvature, b.high_pass_frequency,
                  b.prefilter_threshold, b.prefilter_threshold_softness, b.scale.x, b.scale.y}),
          "bloom", warned);
  }
  if (e.motion_blur) check(e.motion_blur, finite({e.motion_blur->shutter_angle}), "motion blur", warned);
  if (e.sharpening) check(e.sharpening, finite({e.sharpening->sharpening_strength}), "sharpening", warned);
  if (e.ambient_occlusion) {
    const ScreenSpaceAmbientOcclusion& a = *e.ambient_occlusion;
    check(e.ambient_occlusion, finite({a.radius, a.thickness}), "ambient occlusion", warned);
  }
  if (e.contact_shadows) {
    const ContactShadows& c = *e.contact_shadows;
    check(e.contact_shadows, finite({c.thickness, c.length}), "contact shadows", warned);
  }
}

}  // namespace engine::render::gl
