#pragma once
// Numeric conversions with the simulation's fixed semantics: float to integer saturates at the
// type's bounds, truncates toward zero and maps NaN to 0, so no input is undefined behaviour.
#include <cstdint>

namespace kr_sim {

std::int32_t f32_to_i32(float v);
std::uint32_t f32_to_u32(float v);
std::uint64_t f32_to_u64(float v);
std::uint8_t f32_to_u8(float v);

// Integer arithmetic that saturates instead of overflowing (gold, score, lives).
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
std::int32_t saturating_sub(std::int32_t a, std::int32_t b);
std::int32_t saturating_mul(std::int32_t a, std::int32_t b);

}  // namespace kr_sim
