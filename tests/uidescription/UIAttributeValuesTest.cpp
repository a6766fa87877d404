// The attribute readers against the value texts panels use and the ones a
// broken or hostile description could hold.
#include "vstgui/uidescription/UIAttributeValues.h"

#include <gtest/gtest.h>

#include <string>

using namespace VSTGUI;

namespace {

// One row of the number table: the text given to parseNumber, the status expected back, and the
// value, which is compared only when that status is ok.
struct NumberCase
{
    const char* text;
    UIValueStatus status;
    double value;
};

// Text cases cover whitespace, signs and exponents on the accepting side. On the refusing side
// they separate blank texts (empty), hex, comma decimals and doubled signs (malformed), nan and
// infinity spellings (notFinite), and values too large (outOfRange). The 2e9 case shows the
// default range is narrower than what a double can hold.
TEST(UIAttributeValues, NumbersAcceptDecimalTextsAndRejectWhatIsNotAFiniteSaneNumber)
{
    const NumberCase cases[] = {
        {"0.5", UIValueStatus::ok, 0.5},
        {" 270 ", UIValueStatus::ok, 270.0},
        {"-1", UIValueStatus::ok, -1.0},
        {"+3", UIValueStatus::ok, 3.0},
        {"1e-3", UIValueStatus::ok, 0.001},
        {"", UIValueStatus::empty, 0.0},
        {"   ", UIValueStatus::empty, 0.0},
        {"abc", UIValueStatus::malformed, 0.0},
        {"1.5x", UIValueStatus::malformed, 0.0},
        {"0x10", UIValueStatus::malformed, 0.0},
        {"+-1", UIValueStatus::malformed, 0.0},
        {"1,5", UIValueStatus::malformed, 0.0},
        {"nan", UIValueStatus::notFinite, 0.0},
        {"-inf", UIValueStatus::notFinite, 0.0},
        {"infinity", UIValueStatus::notFinite, 0.0},
        {"1e400", UIValueStatus::outOfRange, 0.0},
        {"2e9", UIValueStatus::outOfRange, 0.0},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseNumber(c.text);
        // The streamed text names the failing row, which the loop alone would not show.
        EXPECT_EQ(parsed.status, c.status) << '"' << c.text << '"';
        // Rows that are not ok carry 0.0 only to fill the field, so their value is never compared.
        if (c.status == UIValueStatus::ok)
        {
            EXPECT_DOUBLE_EQ(parsed.value, c.value) << '"' << c.text << '"';
        }
    }
    // The two extra arguments narrow the accepted range, so 11 is outOfRange against an upper end
    // of 10 even though it is a valid number.
    EXPECT_EQ(parseNumber("11", 0.0, 10.0).status, UIValueStatus::outOfRange);
    // valueOr yields its fallback whenever the status is not ok, here 7.0 for nan.
    EXPECT_EQ(parseNumber("nan").valueOr(7.0), 7.0);
}

// 2147483647 passes and one more is outOfRange, as is a far longer digit run. Fractions and
// exponents are malformed rather than rounded. With 0 as the second argument, -1 is outOfRange.
TEST(UIAttributeValues, IntegersAreWholeBase10NumbersWithinTheirRange)
{
    EXPECT_EQ(parseInteger("42").value, 42);
    EXPECT_EQ(parseInteger(" -7 ").value, -7);
    EXPECT_EQ(parseInteger("65567").value, 65567);
    EXPECT_EQ(parseInteger("2147483647").value, 2147483647);
    EXPECT_EQ(parseInteger("2147483648").status, UIValueStatus::outOfRange);
    EXPECT_EQ(parseInteger("99999999999999999999999").status, UIValueStatus::outOfRange);
    EXPECT_EQ(parseInteger("4.5").status, UIValueStatus::malformed);
    EXPECT_EQ(parseInteger("1e3").status, UIValueStatus::malformed);
    EXPECT_EQ(parseInteger("12abc").status, UIValueStatus::malformed);
    EXPECT_EQ(parseInteger("").status, UIValueStatus::empty);
    EXPECT_EQ(parseInteger("-1", 0).status, UIValueStatus::outOfRange);
}

// Spaces may sit on either side of the comma. A missing half, a third number, a non-finite half or
// a coordinate past the limit is refused. -32768 failing while -32767 and 32767 pass pins the
// limit as symmetric.
TEST(UIAttributeValues, PointsAreTwoNumbersAroundACommaWithinTheCoordinateLimit)
{
    const auto origin = parsePoint("20 ,15");
    // The result converts to true only when ok; ASSERT ends the test before .value of a failed
    // parse is read.
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin.value.x, 20.0);
    EXPECT_EQ(origin.value.y, 15.0);
    const auto offset = parsePoint("-1, 0");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset.value.x, -1.0);
    EXPECT_EQ(parsePoint("0.5,1.25").value.y, 1.25);

    EXPECT_EQ(parsePoint("").status, UIValueStatus::empty);
    EXPECT_EQ(parsePoint("20").status, UIValueStatus::malformed);
    EXPECT_EQ(parsePoint("20,").status, UIValueStatus::malformed);
    EXPECT_EQ(parsePoint(",20").status, UIValueStatus::malformed);
    EXPECT_EQ(parsePoint("1, 2, 3").status, UIValueStatus::malformed);
    EXPECT_EQ(parsePoint("nan, 3").status, UIValueStatus::notFinite);
    EXPECT_EQ(parsePoint("3, inf").status, UIValueStatus::notFinite);
    EXPECT_EQ(parsePoint("99999999, 99999999").status, UIValueStatus::outOfRange);
    EXPECT_EQ(parsePoint("-32768, 0").status, UIValueStatus::outOfRange);
    EXPECT_TRUE(parsePoint("-32767, 32767"));
}

// Sizes use the point format but refuse a negative component; 100000 is refused because it is past
// the coordinate limit, not because of its sign.
TEST(UIAttributeValues, SizesMayNotBeNegative)
{
    const auto size = parseSize("855, 325");
    ASSERT_TRUE(size);
    EXPECT_EQ(size.value.x, 855.0);
    EXPECT_EQ(size.value.y, 325.0);
    EXPECT_TRUE(parseSize("0, 0"));
    EXPECT_EQ(parseSize("-1, 10").status, UIValueStatus::outOfRange);
    EXPECT_EQ(parseSize("100000, 10").status, UIValueStatus::outOfRange);
}

// Only lowercase true and false are accepted. ok() is what tells a successfully read false apart
// from a failed read, since value is false in both.
TEST(UIAttributeValues, BooleansAreExactlyTrueOrFalse)
{
    EXPECT_TRUE(parseBool("true").value);
    EXPECT_TRUE(parseBool("false").ok());
    EXPECT_FALSE(parseBool("false").value);
    EXPECT_EQ(parseBool("TRUE").status, UIValueStatus::malformed);
    EXPECT_EQ(parseBool("1").status, UIValueStatus::malformed);
    EXPECT_EQ(parseBool("").status, UIValueStatus::empty);
}

// Six digits give alpha 0xFF, and eight take the last pair as alpha. The mixed-case "#8E601Cff"
// shows hex digits are read in either case.
TEST(UIAttributeValues, ColourLiteralsReadSixOrEightHexDigits)
{
    const auto brown = parseColorLiteral("#8E601Cff");
    ASSERT_TRUE(brown);
    EXPECT_EQ(brown.value, (UIColorValue{0x8E, 0x60, 0x1C, 0xFF}));
    const auto opaque = parseColorLiteral("#102030");
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque.value, (UIColorValue{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(parseColorLiteral("#00000080").value.alpha, 0x80);

    // Refused are a missing "#", five, seven or nine digits, non-hex letters, and names. The
    // literal reader does not look names up, so a built-in or table colour name fails here.
    for (const char* bad : {"8E601Cff", "#8E601", "#8E601Cf", "#8E601Cfff", "#GG0000", "~ BlackCColor", "Brown"})
        EXPECT_EQ(parseColorLiteral(bad).status, UIValueStatus::malformed) << bad;
    EXPECT_EQ(parseColorLiteral("").status, UIValueStatus::empty);
}

} // namespace
