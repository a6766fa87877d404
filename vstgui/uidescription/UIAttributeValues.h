// Reading the texts of UI description attributes: numbers, integers,
// "x, y" points and sizes, booleans and "#RRGGBB[AA]" colour literals.
// Every reader rejects what it cannot represent safely (NaN, infinity,
// values far beyond anything a panel can use) and says why, so the view
// factory can keep its default instead of building a view from garbage.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace VSTGUI {

enum class UIValueStatus
{
    ok,
    empty,      // nothing but white space: the attribute says "use the default"
    malformed,  // not a number, wrong count of components, bad hex digits ...
    notFinite,  // NaN or infinity
    outOfRange, // finite, but beyond the limits the caller gave
};

const char* toString(UIValueStatus status);

template <typename T>
struct UIParsed
{
    T value{};
    UIValueStatus status = UIValueStatus::empty;

    bool ok() const { return status == UIValueStatus::ok; }
    explicit operator bool() const { return ok(); }
    T valueOr(T fallback) const { return ok() ? value : fallback; }
};

struct UIPointValue
{
    double x = 0.0;
    double y = 0.0;
};

struct UIColorValue
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    bool operator==(const UIColorValue& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const UIColorValue& o) const { return !(*this == o); }
};

// The largest coordinate or extent a view may have: cairo image surfaces
// and X11 windows both stop at 32767 pixels a side, so anything larger
// could only come from a broken or hostile description.
constexpr double kUIMaxCoordinate = 32767.0;
// Plain numbers (value ranges, angles, zoom factors, step sizes) get a much
// wider but still finite window.
constexpr double kUIMaxNumber = 1.0e9;

// A decimal number ("0.5", "-1", "+3", "1e-3"), white space around it
// allowed; the locale never matters.
UIParsed<double> parseNumber(std::string_view text, double minValue = -kUIMaxNumber,
                             double maxValue = kUIMaxNumber);

// A base-10 integer without fraction or exponent.
UIParsed<int32_t> parseInteger(std::string_view text,
                               int32_t minValue = std::numeric_limits<int32_t>::min(),
                               int32_t maxValue = std::numeric_limits<int32_t>::max());

// "x, y" with white space allowed around either number ("20 ,15").
// Each coordinate must lie within -limit..limit.
UIParsed<UIPointValue> parsePoint(std::string_view text, double limit = kUIMaxCoordinate);

// A point whose two components must lie within 0..limit (a view's size).
UIParsed<UIPointValue> parseSize(std::string_view text, double limit = kUIMaxCoordinate);

// "true" or "false" exactly; anything else is malformed.
UIParsed<bool> parseBool(std::string_view text);

// "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case.
UIParsed<UIColorValue> parseColorLiteral(std::string_view text);

} // namespace VSTGUI
