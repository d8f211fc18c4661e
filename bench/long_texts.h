// Texts that drive the step rule down each of its paths, at any length,
// for measuring how its cost grows.

#ifndef RANGE_REPORT_BENCH_LONG_TEXTS_H_
#define RANGE_REPORT_BENCH_LONG_TEXTS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Each shape but the last makes one of the rule's walks span the whole text,
// so that its cost grows with the walk and not only with the check and the
// copy of the text, which the last one shows alone.
enum class Shape {
  kNines,               // 99...9: no pivot in a search of every position,
                        // then a scan of every digit for one below '9'; a
                        // '1' goes in front
  kEightNines,          // 899...9: the same search, then a scan that ends
                        // at the front digit, which takes the raise
  kOneZeros,            // 100...0: the search passes every zero and stops
                        // at the front; the leading zero goes
  kNegativeNines,       // -99...9: negative, a scan of every digit; a '1'
                        // goes after the sign
  kNegativeEightNines,  // -899...9: negative, a scan that ends at the front
                        // digit, which takes the raise
  kOneEights,           // 188...8: the reference, whose walks all stop
                        // within three digits of the end: the pivot is the
                        // third digit from the end, so that what spans the
                        // text is only its validation and its copy
};

inline constexpr Shape kShapes[] = {
    Shape::kNines,         Shape::kEightNines,         Shape::kOneZeros,
    Shape::kNegativeNines, Shape::kNegativeEightNines, Shape::kOneEights};

inline std::string_view shape_name(Shape shape) {
  switch (shape) {
    case Shape::kNines:
      return "nines";
    case Shape::kEightNines:
      return "eight-nines";
    case Shape::kOneZeros:
      return "one-zeros";
    case Shape::kNegativeNines:
      return "negative-nines";
    case Shape::kNegativeEightNines:
      return "negative-eight-nines";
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
    case Shape::kEightNines:
      return std::string(1, '8').append(digits - 1, '9');
    case Shape::kOneZeros:
      return std::string(1, '1').append(digits - 1, '0');
    case Shape::kNegativeNines:
      return std::string(1, '-').append(digits, '9');
    case Shape::kNegativeEightNines:
      return std::string("-8").append(digits - 1, '9');
    case Shape::kOneEights:
      return std::string(1, '1').append(digits - 1, '8');
  }
  return std::string();
}

#endif  // RANGE_REPORT_BENCH_LONG_TEXTS_H_
