// Texts that drive the step rule down each of its paths, at any length,
// for measuring how its cost grows.

#ifndef RANGE_REPORT_BENCH_LONG_TEXTS_H_
#define RANGE_REPORT_BENCH_LONG_TEXTS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class Shape {
  kNines,          // 99...9: no pivot, a '1' goes in front
  kOneZeros,       // 100...0: pivot at the front, the leading zero goes
  kNegativeNines,  // -99...9: negative, a '1' goes after the sign
  kOneEights,      // 188...8: the pivot search walks almost the whole text
};

inline constexpr Shape kShapes[] = {Shape::kNines, Shape::kOneZeros,
                                    Shape::kNegativeNines, Shape::kOneEights};

inline std::string_view shape_name(Shape shape) {
  switch (shape) {
    case Shape::kNines:
      return "nines";
    case Shape::kOneZeros:
      return "one-zeros";
    case Shape::kNegativeNines:
      return "negative-nines";
    case Shape::kOneEights:
      return "one-eights";
  }
  return "";
}

inline std::optional<Shape> shape_named(std::string_view name) {
  for (Shape shape : kShapes) {
    if (shape_name(shape) == name) return shape;
  }
  return std::nullopt;
}

// A decimal text of the given shape with `digits` digits.
// REQUIRES: digits >= 2.
inline std::string long_text(Shape shape, std::size_t digits) {
  switch (shape) {
    case Shape::kNines:
      return std::string(digits, '9');
    case Shape::kOneZeros:
      return std::string(1, '1').append(digits - 1, '0');
    case Shape::kNegativeNines:
      return std::string(1, '-').append(digits, '9');
    case Shape::kOneEights:
      return std::string(1, '1').append(digits - 1, '8');
  }
  return std::string();
}

#endif  // RANGE_REPORT_BENCH_LONG_TEXTS_H_
