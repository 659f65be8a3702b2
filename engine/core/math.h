#pragma once
// Math conventions of the engine: a left-handed world (+x right, +y up, +z forward),
// Euler angles in degrees applied z, then x, then y, positive turns by the left-hand rule.

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // Parses "#rrggbb" or "#rrggbbaa"; false when the text is not such a colour.
  static bool FromHex(std::string_view hex, Color& out);
  Vec4 ToVec4() const { return {r, g, b, a}; }
};

Color Lerp(const Color& a, const Color& b, float t);

// A half-line from origin along direction (kept normalised by whoever makes it).
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};

Quat Identity();
// Rotation from Euler angles in degrees: z first, then x, then y.
Quat Euler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation (the inverse of Euler()).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation whose forward (+z) is `forward` and whose up leans to `up`. Identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0, 1]
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);  // degrees

float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
bool Approximately(float a, float b);

// Translation, rotation and scale composed as T * R * S.
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math
}  // namespace engine
