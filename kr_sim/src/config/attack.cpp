/*
 * Reads an AttackKind from a tagged JSON object: the tag selects projectile, beam or support, and
 * the chosen row says which other members the object must have.
 */
#include "kr_sim/config/attack.hpp"

#include "reading.hpp"

namespace kr_sim::config {
namespace {

using A = AttackKind;

constexpr FieldInfo beam_fields[] = {required_field<&A::Beam::ramp>("ramp"),
                                     required_field<&A::Beam::max_mult>("max_mult")};
constexpr FieldInfo support_fields[] = {required_field<&A::Support::damage_mult>("damage_mult"),
                                        required_field<&A::Support::range_mult>("range_mult"),
                                        required_field<&A::Support::fire_rate_mult>("fire_rate_mult")};

constexpr LongArray seq = LongArray::in_sequence;
// A projectile has no settings of its own, so its field list is the empty {}; C++ has no
// zero-length array that could be named there. Beam and support must give all their fields.
constexpr VariantInfo variants[] = {
    {"projectile", {"struct variant AttackKind::Projectile", {}, seq}, &emplace_variant<A, A::Projectile>},
    {"beam", {"struct variant AttackKind::Beam", beam_fields, seq}, &emplace_variant<A, A::Beam>},
    {"support", {"struct variant AttackKind::Support", support_fields, seq}, &emplace_variant<A, A::Support>},
};

}  // namespace

void read_value(Reader& r, AttackKind& out) {
  read_tagged(r, TaggedInfo{"internally tagged enum AttackKind", variants}, &out);
}

}  // namespace kr_sim::config
