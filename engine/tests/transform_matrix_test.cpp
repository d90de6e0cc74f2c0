/*
 * Compares the engine's matrix product and equality with glm's behaviour, using inputs where
 * floating point shortcuts show. Products are compared byte by byte, whereas same_values has to
 * follow the rules of ==, under which the two zeros are equal and NaN differs from itself.
 */
#include "engine/transform/matrix.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using engine::transform::mul;
using engine::transform::same_values;

// Scale applies to a point first, then the turn, then the translation.
glm::mat4 placed(float a, glm::vec3 t, glm::vec3 s) {
  return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), t), a, glm::normalize(glm::vec3(0.3f, 1.0f, -0.7f))),
                    s);
}

// The product must keep glm's bits exactly: palettes and world transforms are compared with
// and kept against matrices glm computed.
TEST(TransformMatrix, ProductHoldsTheBitsOfGlmsProduct) {
  const float inf = std::numeric_limits<float>::infinity();
  // Adding 0.0 to -0.0 gives 0.0, so a sum that starts from zero or gains a term can lose the
  // sign.
  glm::mat4 signed_zeros(1.0f);
  signed_zeros[0] = glm::vec4(-0.0f, 1.0f, -0.0f, -0.0f);
  signed_zeros[3] = glm::vec4(-2.0f, -0.0f, 3.0f, 1.0f);
  glm::mat4 projective = glm::perspective(0.8f, 1.7f, 0.1f, 300.0f);
  // 1e-20 x 1e-20 = 1e-40 lies below the smallest normal float, so flushing such values to zero
  // would show.
  glm::mat4 tiny = placed(0.2f, glm::vec3(1e-30f), glm::vec3(1e-20f));
  // Infinity times zero is NaN, so a product that skips zero terms would differ here.
  glm::mat4 with_inf = placed(1.0f, glm::vec3(inf, 0, 0), glm::vec3(1));
  struct Row {
    const char* name;
    glm::mat4 a, b;
  };
  const Row rows[] = {
      {"two placements", placed(0.7f, {1, -2, 3}, {1, 2, 0.5f}), placed(-2.1f, {0.3f, 0.1f, -9}, glm::vec3(1.7f))},
      {"far from the origin", placed(3.0f, {4096.3f, 12.7f, -8191.1f}, glm::vec3(1)), placed(0.01f, {0.001f, 0, 0}, glm::vec3(1))},
      {"signed zeros on both sides", signed_zeros, signed_zeros},
      {"a projection", projective, placed(0.4f, {0, 0, -5}, glm::vec3(1))},
      {"subnormal products", tiny, tiny},
      {"an infinity", with_inf, placed(0.5f, {1, 1, 1}, glm::vec3(2))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [a, b] : {std::pair{row.a, row.b}, std::pair{row.b, row.a}}) {
      const glm::mat4 ours = mul(a, b);
      const glm::mat4 theirs = a * b;
      // == would accept zeros of opposite sign and reject matching NaNs, so the bytes are
      // compared.
      EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0);
    }
  }
}

TEST(TransformMatrix, SameValuesComparesAsEqualityDoes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const glm::mat4 m = placed(0.7f, {1, -2, 3}, {1, 2, 0.5f});
  glm::mat4 negative_zero = m;
  negative_zero[3][3] = 0.0f;
  // Copied while the element is still 0.0; only the original is then made negative.
  glm::mat4 positive_zero = negative_zero;
  negative_zero[3][3] = -0.0f;
  glm::mat4 with_nan = m;
  with_nan[1][2] = nan;
  EXPECT_TRUE(same_values(m, m));
  EXPECT_TRUE(same_values(negative_zero, positive_zero));
  // Comparing a matrix with itself rules out shortcuts by address or by bytes, which would answer
  // true.
  EXPECT_FALSE(same_values(with_nan, with_nan));
  // Changing one element at a time shows that each of the sixteen takes part in the comparison.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      glm::mat4 other = m;
      other[c][r] += 1.0f;
      EXPECT_FALSE(same_values(m, other)) << c << "," << r;
    }
}

}  // namespace
