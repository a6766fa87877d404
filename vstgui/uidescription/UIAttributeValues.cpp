/*
 * Turns attribute texts into typed values, each reader reporting a UIValueStatus instead of
 * throwing. Every reader first trims spaces, tabs and line breaks, and a text that is then empty
 * is reported as empty, kept apart from malformed. Numbers go through std::from_chars, so the
 * locale never takes part; one leading '+' is stripped because from_chars rejects it, then the
 * whole remaining text must be consumed and the value must lie within the caller's limits. Points
 * and sizes split on the first comma and read each half as a number; colours read two hex digits
 * per channel.
 */
#include "vstgui/uidescription/UIAttributeValues.h"

#include <charconv>
#include <cmath>

namespace VSTGUI {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A sign that from_chars does not take ('+') is dropped here; a second sign
// after it stays and makes the text malformed.
std::string_view skipPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

template <typename T>
UIParsed<T> failed(UIValueStatus status)
{
    // A failed result carries a default-constructed value, so callers use valueOr or check ok()
    // first.
    UIParsed<T> result;
    result.status = status;
    return result;
}

template <typename T>
UIParsed<T> succeeded(T value)
{
    UIParsed<T> result;
    result.value = value;
    result.status = UIValueStatus::ok;
    return result;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

UIParsed<UIPointValue> parsePair(std::string_view text, double minValue, double maxValue)
{
    text = trim(text);
    if (text.empty())
        return failed<UIPointValue>(UIValueStatus::empty);
    // Splits at the first comma, so "1,2,3" leaves "2,3" as the second number, which parseNumber
    // then rejects as malformed.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return failed<UIPointValue>(UIValueStatus::malformed);
    const auto first = trim(text.substr(0, comma));
    const auto second = trim(text.substr(comma + 1));
    // An empty component is a malformed point, not a default.
    if (first.empty() || second.empty())
        return failed<UIPointValue>(UIValueStatus::malformed);
    // The first failing component's status is passed on, so "abc, 1e400" reports malformed, not
    // out of range.
    const auto x = parseNumber(first, minValue, maxValue);
    if (!x)
        return failed<UIPointValue>(x.status);
    const auto y = parseNumber(second, minValue, maxValue);
    if (!y)
        return failed<UIPointValue>(y.status);
    return succeeded(UIPointValue{x.value, y.value});
}

} // namespace

const char* toString(UIValueStatus status)
{
    switch (status)
    {
    case UIValueStatus::ok:
        return "ok";
    case UIValueStatus::empty:
        return "empty";
    case UIValueStatus::malformed:
        return "malformed";
    case UIValueStatus::notFinite:
        return "not a finite number";
    case UIValueStatus::outOfRange:
        return "out of range";
    }
    // Reached only for a value outside the enumerators, since each enumerator returns above.
    return "unknown";
}

UIParsed<double> parseNumber(std::string_view text, double minValue, double maxValue)
{
    text = trim(text);
    if (text.empty())
        return failed<double>(UIValueStatus::empty);
    const auto digits = skipPlus(text);
    // Rejects "++1" and "+-1": after one '+' is stripped no other sign may follow. A '-' is
    // allowed only when nothing was stripped, so "-1" passes.
    if (digits.empty() || digits.front() == '+' || (digits.size() != text.size() && digits.front() == '-'))
        return failed<double>(UIValueStatus::malformed);
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Checked before the error code: on text that is not a number from_chars leaves end at the
    // start, so "abc" or "1.5x" is malformed, while an overflowing number is consumed whole and
    // "1e400" reaches the range error below.
    if (end != digits.data() + digits.size())
        return failed<double>(UIValueStatus::malformed);
    if (error == std::errc::result_out_of_range)
        return failed<double>(UIValueStatus::outOfRange);
    if (error != std::errc())
        return failed<double>(UIValueStatus::malformed);
    // from_chars accepts "inf" and "nan", which only this test catches.
    if (!std::isfinite(value))
        return failed<double>(UIValueStatus::notFinite);
    if (value < minValue || value > maxValue)
        return failed<double>(UIValueStatus::outOfRange);
    return succeeded(value);
}

UIParsed<int32_t> parseInteger(std::string_view text, int32_t minValue, int32_t maxValue)
{
    text = trim(text);
    if (text.empty())
        return failed<int32_t>(UIValueStatus::empty);
    const auto digits = skipPlus(text);
    if (digits.empty() || digits.front() == '+' || (digits.size() != text.size() && digits.front() == '-'))
        return failed<int32_t>(UIValueStatus::malformed);
    // Reading into 64 bits lets a value just past int32, such as 3000000000, come back as
    // outOfRange through the limit check; only text beyond int64 raises from_chars' own range
    // error. Base 10 means "1.5" stops at the dot and is malformed.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (end != digits.data() + digits.size())
        return failed<int32_t>(UIValueStatus::malformed);
    if (error == std::errc::result_out_of_range)
        return failed<int32_t>(UIValueStatus::outOfRange);
    if (error != std::errc())
        return failed<int32_t>(UIValueStatus::malformed);
    if (value < minValue || value > maxValue)
        return failed<int32_t>(UIValueStatus::outOfRange);
    return succeeded(static_cast<int32_t>(value));
}

UIParsed<UIPointValue> parsePoint(std::string_view text, double limit)
{
    return parsePair(text, -limit, limit);
}

UIParsed<UIPointValue> parseSize(std::string_view text, double limit)
{
    return parsePair(text, 0.0, limit);
}

UIParsed<bool> parseBool(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return failed<bool>(UIValueStatus::empty);
    if (text == "true")
        return succeeded(true);
    if (text == "false")
        return succeeded(false);
    return failed<bool>(UIValueStatus::malformed);
}

UIParsed<UIColorValue> parseColorLiteral(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return failed<UIColorValue>(UIValueStatus::empty);
    // Only '#' plus 6 or 8 characters passes; with 6 the alpha channel keeps its 255.
    if (text.front() != '#' || (text.size() != 7 && text.size() != 9))
        return failed<UIColorValue>(UIValueStatus::malformed);
    uint8_t channels[4] = {0, 0, 0, 255};
    // 3 channels for 7 characters, 4 for 9: "#FF8000" gives 255, 128, 0 and alpha 255.
    const size_t count = (text.size() - 1) / 2;
    for (size_t i = 0; i < count; ++i)
    {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return failed<UIColorValue>(UIValueStatus::malformed);
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return succeeded(UIColorValue{channels[0], channels[1], channels[2], channels[3]});
}

} // namespace VSTGUI
