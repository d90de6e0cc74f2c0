/*
 * Hashes the four corners of the wrapped lattice cell and blends them: the uncached result that
 * NoiseCache has to match bit for bit.
 */
#include "visuals/textures/noise.hpp"

namespace kestrune::visuals::textures {

float value_noise(float x, float y, std::uint32_t period, std::uint32_t seed) {
  const detail::Cell c = detail::noise_cell(x, y, period);
  return detail::blend_cell(c, lattice_value(c.x0, c.y0, seed), lattice_value(c.x1, c.y0, seed),
                            lattice_value(c.x0, c.y1, seed), lattice_value(c.x1, c.y1, seed));
}

}  // namespace kestrune::visuals::textures
