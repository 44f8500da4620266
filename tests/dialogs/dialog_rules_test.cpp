// Winsock before windows.h.
#include <winsock2.h>

#include "app/dialogs/dialog_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Converts to std::wstring, which gtest prints as readable text when a comparison fails.
std::wstring W(const CString& s) { return s.GetString(); }

TEST(TypedText, ReadsTheLeadingNumberAndZeroOtherwise) {
    EXPECT_EQ(ParseIntText(L"12abc"), 12);
    EXPECT_EQ(ParseIntText(L"abc"), 0);
    EXPECT_EQ(ParseIntText(L""), 0);
    EXPECT_EQ(ParseIntText(L"-7"), -7);
    EXPECT_FLOAT_EQ(ParseFloatText(L"1.5x"), 1.5f);
    EXPECT_FLOAT_EQ(ParseFloatText(L"x"), 0.0f);
    // Never infinity: a clamp afterwards must still see a number.
    EXPECT_TRUE(std::isfinite(ParseFloatText(L"1e999")));
    EXPECT_TRUE(std::isfinite(ParseFloatText(L"-1e999")));
}

TEST(IsoTrackMode, ConvertsEndsThroughTheDisplayRange) {
    // Type 0 is a band, 1 is open upwards and 2 open downwards. Mode 1 fills the levels from the
    // temperatures and mode 0 the temperatures from the levels; the pair converted from must come
    // out unchanged, out-of-range values included, so all four fields are compared.
    struct Case {
        const char* name;
        int type, mode;
        IsoEnds in;
        TrackRange range;
        IsoEnds expect;
    };
    // The displayed image's range comes first, then the camera's. On 20 to 40 degrees, 25 becomes
    // (25 - 20) / 20 * 255 = 63.75, cut to 63, and 30 becomes 127.5, cut to 127. Back again, level
    // 63 gives 20 + 63 * 20 / 255 = 24.941.
    const TrackRange normal{20.0f, 40.0f, -20.0f, 120.0f};
    // When the image has no span the camera range steps in: 50 on -20 to 120 is 70 / 140 * 255 =
    // 127.5, so 127. When neither has a span there is nothing to divide by, and the levels become
    // the full 0 to 255.
    const Case cases[] = {
        {"band to levels truncates", 0, 1, {25.0f, 30.0f, 0, 0}, normal, {25.0f, 30.0f, 63, 127}},
        {"open upwards pins 255", 1, 1, {25.0f, 30.0f, 0, 0}, normal, {25.0f, 30.0f, 63, 255}},
        {"open downwards pins 0", 2, 1, {25.0f, 30.0f, 0, 0}, normal, {25.0f, 30.0f, 0, 127}},
        {"band below the range keeps its order", 0, 1, {0.0f, 10.0f, 0, 0}, normal, {0.0f, 10.0f, 0, 0}},
        {"band above the range", 0, 1, {50.0f, 60.0f, 0, 0}, normal, {50.0f, 60.0f, 255, 255}},
        {"uniform image uses the camera range",
         0,
         1,
         {50.0f, 50.0f, 0, 0},
         {30.0f, 30.0f, -20.0f, 120.0f},
         {50.0f, 50.0f, 127, 127}},
        {"no span at all", 0, 1, {5.0f, 6.0f, 9, 9}, {0.0f, 0.0f, 0.0f, 0.0f}, {5.0f, 6.0f, 0, 255}},
        {"levels to temperatures", 0, 0, {0.0f, 0.0f, 63, 127}, normal, {24.941177f, 29.960785f, 63, 127}},
        {"open upwards takes the camera top", 1, 0, {0.0f, 0.0f, 63, 127}, normal, {24.941177f, 120.0f, 63, 127}},
        {"open downwards takes the camera bottom", 2, 0, {0.0f, 0.0f, 63, 127}, normal, {-20.0f, 29.960785f, 63, 127}},
        {"levels out of byte range are clamped first", 0, 0, {0.0f, 0.0f, -40, 900}, normal, {20.0f, 40.0f, -40, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsoEnds e = c.in;
        SwitchIsoTrackMode(e, c.type, c.mode, c.range);
        EXPECT_EQ(e.levelMin, c.expect.levelMin);
        EXPECT_EQ(e.levelMax, c.expect.levelMax);
        EXPECT_NEAR(e.tempMin, c.expect.tempMin, 1e-4);
        EXPECT_NEAR(e.tempMax, c.expect.tempMax, 1e-4);
    }
    // Shown with one decimal after the round trip: truncation to whole levels is not undone.
    IsoEnds e{25.0f, 30.0f, 0, 0};
    // 25.0 goes to level 63 and returns as 24.94, shown as 24.9; 30.0 goes to 127 and returns as
    // 29.96, which one decimal rounds to 30.0 again.
    SwitchIsoTrackMode(e, 0, 1, normal);
    SwitchIsoTrackMode(e, 0, 0, normal);
    EXPECT_EQ(W(FormatTemp1(0, e.tempMax)), L"30.0");
    EXPECT_EQ(W(FormatTemp1(0, e.tempMin)), L"24.9");
}

TEST(IsoTrackMode, OrderIsCheckedStrictly) {
    EXPECT_FALSE(IsoEndsOrdered(1, {0.0f, 0.0f, 100, 100}));
    EXPECT_TRUE(IsoEndsOrdered(1, {0.0f, 0.0f, 99, 100}));
    // Only the pair in use counts: in mode 0 the temperatures decide, though the levels 200 and
    // 100 are reversed. Equal ends are refused in both modes.
    EXPECT_TRUE(IsoEndsOrdered(0, {30.0f, 31.0f, 200, 100}));
    EXPECT_FALSE(IsoEndsOrdered(0, {31.0f, 31.0f, 0, 255}));
}

TEST(IsoEndCaption, GreyLevelsNeverReadAsTemperatures) {
    // Tracking by level drops the whole " (%s)" part, the space before it included; tracking by
    // temperature puts the unit in its place.
    EXPECT_EQ(IsoEndCaption(L"Max (%s)", 1, L"\u00b0C"), L"Max");
    EXPECT_EQ(IsoEndCaption(L"\ucd5c\uc18c (%s)", 1, L"\u00b0F"), L"\ucd5c\uc18c");
    EXPECT_EQ(IsoEndCaption(L"Max (%s)", 0, L"\u00b0C"), L"Max (\u00b0C)");
    EXPECT_EQ(IsoEndCaption(L"Min (%s)", 0, L"\u00b0F"), L"Min (\u00b0F)");
}

TEST(IsoTypedEnd, ClampsLevelsAndTemperatures) {
    struct Case {
        const wchar_t* text;
        int track, format;
        int level;
        float celsius;
        const wchar_t* shown;
    };
    // With track 1 the text is a level held to 0 to 255. With track 0 it is read in the display
    // unit, converted to Celsius and held to the -20 to 150 passed below: 212 in format 1 is (212
    // - 32) * 5 / 9 = 100. The shown text is the accepted value, so a typed 300 reads 150.0.
    const Case cases[] = {
        {L"999", 1, 0, 255, 0.0f, L"255"},   {L"-5", 1, 0, 0, 0.0f, L"0"},         {L"abc", 1, 0, 0, 0.0f, L"0"},
        {L"300", 0, 0, 0, 150.0f, L"150.0"}, {L"-300", 0, 0, 0, -20.0f, L"-20.0"}, {L"212", 0, 1, 0, 100.0f, L"212.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " fmt " << c.format << " value " << c.level);
        TypedEnd t = AcceptIsoEnd(c.text, c.track, c.format, -20.0f, 150.0f);
        if (c.track) {
            EXPECT_EQ(t.level, c.level);
        } else {
            EXPECT_NEAR(t.celsius, c.celsius, 1e-3);
        }
        EXPECT_EQ(W(t.shown), c.shown);
    }
}

TEST(Alpha, WholePercentSurvivesFloatRepresentation) {
    // 0.29f lies slightly below 0.29, so plain truncation of its exact hundredfold would give 28,
    // while 0.567 must give 56 and not round up to 57. Values outside 0 to 1 are held to 0 and 100
    // percent.
    const std::pair<float, int> cases[] = {{0.567f, 56}, {0.53f, 53}, {0.59f, 59}, {1.0f, 100},
                                           {0.0f, 0},    {1.5f, 100}, {-0.1f, 0},  {0.29f, 29}};
    for (auto [alpha, percent] : cases) EXPECT_EQ(AlphaToPercent(alpha), percent) << alpha;
}

TEST(CorrectionEdit, ClampsAndConvertsByField) {
    struct Case {
        CorrectionField field;
        int format;
        const wchar_t* typed;
        float stored;
        const wchar_t* shown;
    };
    // A zero offset is a difference, so format 1 scales it without the 32: 50 * 5 / 9 = 27.8, held
    // to 20 and shown as 36.0. An atmosphere temperature is a reading, so 68 becomes (68 - 32) * 5
    // / 9 = 20, and 900 passes unclamped. A format other than 0 and 1 gives 0.
    const Case cases[] = {
        {CorrectionField::Emissivity, 0, L"1.5", 1.0f, L"1.00"},
        {CorrectionField::Emissivity, 0, L"-3", 0.0f, L"0.00"},
        {CorrectionField::Transmission, 0, L"x", 0.0f, L"0.00"},
        {CorrectionField::ZeroOffset, 1, L"50", 20.0f, L"36.0"},
        {CorrectionField::ZeroOffset, 0, L"-25", -20.0f, L"-20.0"},
        {CorrectionField::AtmosphereTemp, 1, L"68", 20.0f, L"68.0"},
        {CorrectionField::AtmosphereTemp, 0, L"900", 900.0f, L"900.0"},
        {CorrectionField::AtmosphereTemp, 2, L"68", 0.0f, L"0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.field) << " fmt " << c.format);
        TypedCorrection t = AcceptCorrection(c.field, c.typed, c.format);
        EXPECT_NEAR(t.value, c.stored, 1e-4);
        EXPECT_EQ(W(t.shown), c.shown);
    }
}

TEST(CorrectionEdit, ZeroOffsetLabelShowsTheRangeInTheUnit) {
    EXPECT_EQ(W(ZeroOffsetLabel(L"Zero", L"\u00B0C", 0)), L"Zero (\u00B0C)\r\n(-20 ~ 20)");
    EXPECT_EQ(W(ZeroOffsetLabel(L"Zero", L"\u00B0F", 1)), L"Zero (\u00B0F)\r\n(-36 ~ 36)");
    EXPECT_EQ(W(ZeroOffsetLabel(L"Zero", L"", 7)), L"Zero ()\r\n(0 ~ 0)");
}

TEST(EnvironmentEdit, ClampsEachTarget) {
    struct Case {
        int target, typed, expect;
    };
    // Target 1 is held to 3 to 30, target 2 to 1000 to 5000 and target 3 to 100 to 1000, while 123
    // for target 4 passes unchanged.
    const Case cases[] = {{1, 1, 3},       {1, 99, 30},     {1, 14, 14}, {2, 0, 1000},    {2, 9000, 5000}, {3, 50, 100},
                          {3, 2000, 1000}, {5, 6000, 5000}, {6, -1, 0},  {7, 2000, 2000}, {4, 123, 123}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampEnvironmentValue(c.target, c.typed), c.expect) << c.target << " " << c.typed;
    // An emptied field parses as 0, which target 5 accepts.
    EXPECT_EQ(ClampEnvironmentValue(5, ParseIntText(L"")), 0);
}

TEST(Palettes, NamesByIndex) {
    // The position in this list is the palette's index, so a name inserted in the middle would
    // shift the ones after it. The indexes just outside, -1 and 13, give an empty name.
    const wchar_t* names[] = {L"Glowbow",  L"Grey",    L"Grey10", L"GreyRed", L"Iron",    L"Iron10", L"Medical",
                              L"MidGreen", L"MidGrey", L"Rain10", L"Rain900", L"Rainbow", L"Yellow"};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(W(GetPaletteName(i)), names[i]) << i;
    EXPECT_TRUE(GetPaletteName(-1).IsEmpty());
    EXPECT_TRUE(GetPaletteName(13).IsEmpty());
}

}  // namespace
