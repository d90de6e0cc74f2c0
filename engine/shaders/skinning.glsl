// Skinning for the vertex stages. The frame's palettes lie one after another in JointPalettes;
// an instance's palette starts at i_normal1.w and holds i_normal2.w matrices.
layout(location = 5) in uvec4 a_joints;
layout(location = 6) in vec4 a_weights;
layout(std430, binding = 2) readonly buffer JointPalettes { mat4 joint_matrices[]; };

mat4 skin_matrix(float first, float count) {
  uint base = uint(first);
  uint last = uint(max(count, 1.0)) - 1u;
  float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
  // Weights that do not sum to one are normalised; a vertex without any stays at rest.
  if (total <= 0.0) return mat4(1.0);
  vec4 w = a_weights / total;
  return w.x * joint_matrices[base + min(a_joints.x, last)] + w.y * joint_matrices[base + min(a_joints.y, last)] +
         w.z * joint_matrices[base + min(a_joints.z, last)] + w.w * joint_matrices[base + min(a_joints.w, last)];
}
