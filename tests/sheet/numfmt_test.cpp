// Number formats against texts Excel produced. Sources of the expected texts:
// - poi__GeneralFormatTests.xlsx, poi__DateFormatTests.xlsx, poi__ElapsedFormatTests.xlsx
//   in the corpus: cached results of Excel's TEXT(value, code) (1904 date system);
// - sheetjs__number_format.xls: Mac Excel 2011's VBA Format of 12345.6789 for the
//   built-in codes whose letters mean the same there;
// - Microsoft's "Basic number format codes" examples;
// - Python's datetime for serial -> calendar date above 1900-03-01.
#include <gtest/gtest.h>

#include "sheet/numfmt/number_format.h"

namespace tandorel::sheet {
namespace {

struct Case {
    double value;
    const char* code;
    const char* expected;
};

void expectAll(const std::vector<Case>& cases, bool date1904 = false) {
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(Value::num(c.value), c.code, date1904), c.expected)
            << c.value << " with " << c.code;
}

TEST(GeneralFormat, ElevenCharactersThenScientificAsExcelShows) {
    const std::vector<std::pair<double, const char*>> cases = {
        {1, "1"},
        {12345, "12345"},
        {1.2345678899999999, "1.23456789"},
        {1.2345678912, "1.234567891"},
        {1.2345678919, "1.234567892"},
        {10000000000, "10000000000"},
        {12345678901, "12345678901"},
        {100000000000, "1E+11"},
        {110000000000, "1.1E+11"},
        {112345100000, "1.12345E+11"},
        {112345900000, "1.12346E+11"},
        {123456789012, "1.23457E+11"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {1.0000000000000001E-9, "0.000000001"},
        {1E-10, "1E-10"},
        {1.0999999999999999E-10, "1.1E-10"},
        {1.1234509999999999E-10, "1.12345E-10"},
        {1.123459E-10, "1.12346E-10"},
        {0.0000123456789, "1.23457E-05"},
        {0, "0"},
        {-1.2345678912, "-1.234567891"},
        {-112345900000, "-1.12346E+11"},
        {-1.0000000000000001E-9, "-0.000000001"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(formatGeneral(value), expected) << value;
        EXPECT_EQ(formatValue(Value::num(value), "General"), expected) << value;
    }
}

TEST(GeneralFormat, NarrowBudgetDropsDecimalsThenGoesScientificThenHashes) {
    EXPECT_EQ(formatGeneral(123.456, 6), "123.46");
    EXPECT_EQ(formatGeneral(123.456, 3), "123");
    EXPECT_EQ(formatGeneral(123456789, 6), "1E+08");
    EXPECT_EQ(formatGeneral(6901234567890, 8), "6.9E+12");
    EXPECT_EQ(formatGeneral(123456789, 4), "####");
    EXPECT_EQ(formatGeneral(99999.96, 6), "100000");
}

TEST(NumberFormat, PlaceholdersAsMicrosoftDocumentsThem) {
    expectAll({
        {1234.59, "####.#", "1234.6"},
        {8.9, "#.000", "8.900"},
        {.631, "0.#", "0.6"},
        {12, "#.0#", "12.0"},
        {1234.568, "#.0#", "1234.57"},
        {44.398, "???.???", " 44.398"},
        {102.65, "???.???", "102.65 "},
        {2.8, "???.???", "  2.8  "},
        {5.25, "# ??\?/???", "5   1/4  "},
        {5.3, "# ??\?/???", "5   3/10 "},
        {12000, "#,###", "12,000"},
        {12000, "#,", "12"},
        {12200000, "0.0,,", "12.2"},
    });
}

TEST(NumberFormat, BuiltInCodesAsMacExcelFormats12345_6789) {
    expectAll({
        {12345.6789, "0", "12346"},
        {12345.6789, "0.00", "12345.68"},
        {12345.6789, "#,##0", "12,346"},
        {12345.6789, "#,##0.00", "12,345.68"},
        {12345.6789, "0%", "1234568%"},
        {12345.6789, "0.00%", "1234567.89%"},
        {12345.6789, "0.00E+00", "1.23E+04"},
        {12345.6789, "m/d/yy", "10/18/33"},
        {12345.6789, "d-mmm-yy", "18-Oct-33"},
        {12345.6789, "d-mmm", "18-Oct"},
        {12345.6789, "mmm-yy", "Oct-33"},
        {12345.6789, "h:mm AM/PM", "4:17 PM"},
        {12345.6789, "h:mm:ss AM/PM", "4:17:37 PM"},
        {12345.6789, "h:mm", "16:17"},
        {12345.6789, "h:mm:ss", "16:17:37"},
        {12345.6789, "m/d/yy\\ h:mm", "10/18/33 16:17"},
        {12345.6789, "#,##0\\ ;\\(#,##0\\)", "12,346 "},
        {-12345.6789, "#,##0\\ ;\\(#,##0\\)", "(12,346)"},
        {12345.6789, "#,##0\\ ;[Red]\\(#,##0\\)", "12,346 "},
        {-12345.6789, "#,##0\\ ;[Red]\\(#,##0\\)", "(12,346)"},
        {-12345.6789, "#,##0.00;\\(#,##0.00\\)", "(12,345.68)"},
        {-12345.6789, "#,##0.00;[Red]\\(#,##0.00\\)", "(12,345.68)"},
        {12345.6789, "@", "12345.6789"},
    });
}

TEST(NumberFormat, RoundsHalfAwayFromZeroAfterFifteenDigits) {
    expectAll({
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {6901234567890, "0", "6901234567890"},
        {1e20, "0", "100000000000000000000"},
        {999.995, "#,##0.00", "1,000.00"},
    });
}

TEST(NumberFormat, ScientificAndEngineering) {
    expectAll({
        {103434343, "0.00E+00", "1.03E+08"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {99999, "0.00E+00", "1.00E+05"},
        {0, "0.00E+00", "0.00E+00"},
        {12345.6789, "##0.0E+0", "12.3E+3"},
        {0.001, "##0.0E+0", "1.0E-3"},
    });
}

TEST(NumberFormat, SectionsLiteralsEscapesSpacesAndFills) {
    expectAll({
        {5, "0;-0;\"zero\"", "5"},
        {-5, "0;(0)", "(5)"},
        {0, "0;-0;\"zero\"", "zero"},
        {-5, "0;;", ""},
        {-0.4, "0", "-0"},
        {100, "\"￥\"#,##0.00;\"￥\"\\-#,##0.00", "￥100.00"},
        {-100, "\"￥\"#,##0.00;\"￥\"\\-#,##0.00", "￥-100.00"},
        {1, "#,##0.000_ ", "1.000 "},
        {198, "_-\\$* #,##0.0_ ;_-\\$* \\-#,##0.0\\ ;_-\\$* \"-\"?_ ;_-@_ ", " $198.0 "},
        {0.1, "0.00%", "10.00%"},
        {1234, "[$¥-804]#,##0.00", "¥1,234.00"},
        {12323, "[DBNum1][$-804]General", "12323"},
        {-12.5, "[Red]General", "-12.5"},
        {5551234, "000-0000", "555-1234"},
        {3, "0 \"件\"", "3 件"},
    });
}

TEST(NumberFormat, ConditionsChooseTheSection) {
    const char* code = "[Red][<=100]0;[Blue][>100]0.00";
    expectAll({
        {50, code, "50"},
        {150, code, "150.00"},
        {12345, "[>=1000]#,##0,\"K\";0", "12K"},
        {5, "[>=1000]#,##0,\"K\";0", "5"},
        {-5, "[>=1000]#,##0,\"K\";0", "-5"},
        {50, "[>100]\"big\";[<0]\"negative\";\"small\"", "small"},
        {150, "[>100]\"big\";[<0]\"negative\";\"small\"", "big"},
    });
}

TEST(NumberFormat, TextBooleansErrorsAndEmpty) {
    EXPECT_EQ(formatValue(Value::str("abc"), "0;-0;0;\"[\"@\"]\""), "[abc]");
    EXPECT_EQ(formatValue(Value::str("abc"), "0.00"), "abc");
    EXPECT_EQ(formatValue(Value::str("00123"), "@"), "00123");
    EXPECT_EQ(formatValue(Value::str("x"), "h\"时\"mm\"分\"ss\"秒\";@"), "x");
    EXPECT_EQ(formatValue(Value::boolean_(true), "0.00"), "TRUE");
    EXPECT_EQ(formatValue(Value::boolean_(false), "General"), "FALSE");
    EXPECT_EQ(formatValue(Value::err(ErrorCode::NA), "0"), "#N/A");
    EXPECT_EQ(formatValue(Value{}, "0.00"), "");
}

// Serials: 1900 system; 60 is Excel's 1900-02-29.
TEST(DateFormat, CalendarOfTheSerials) {
    expectAll({
        {1, "yyyy-mm-dd", "1900-01-01"},
        {59, "yyyy-mm-dd", "1900-02-28"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {36526, "yyyy-mm-dd", "2000-01-01"},
        {45415, "yyyy-mm-dd", "2024-05-03"},
        {45415, "m/d/yyyy", "5/3/2024"},
        {45415, "yyyy\"年\"m\"月\"d\"日\"", "2024年5月3日"},
        {45415.5, "yyyy-mm-dd hh:mm", "2024-05-03 12:00"},
        {45658.75, "yyyy/m/d h:mm AM/PM", "2025/1/1 6:00 PM"},
        {45658.75, "上午/下午h\"时\"mm\"分\"", "下午6时00分"},
        {45658.25, "上午/下午h\"时\"mm\"分\"", "上午6时00分"},
        {45415, "dddd aaaa", "Friday 星期五"},
        {0.5555671296296296, "h\"时\"mm\"分\"ss\"秒\";@", "13时20分01秒"},
        {40258, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "Sunday, March 21, 2010"},
    });
    // 1904 system: serial 0 is 1904-01-01.
    EXPECT_EQ(formatValue(Value::num(0), "yyyy-mm-dd", true), "1904-01-01");
    EXPECT_EQ(formatValue(Value::num(44196), "dd-mm-yyyy", true), "01-01-2025");
}

TEST(DateFormat, MatchesExcelTextOnDatesAndTimes1904) {
    const double a = 17816.607951388887;  // 1952-10-11 14:35:27
    const double b = 36191.170208437499;  // 2003-02-01 04:05:06.009
    expectAll(
        {
            {a, "d-m-y", "11-10-52"},
            {a, "ddd-mmm-yyy", "Sat-Oct-1952"},
            {a, "DDDD-MMMM-YYYY", "Saturday-October-1952"},
            {a, "hh:mm:ss a/p", "02:35:27 p"},
            {a, "h:m:s.000 A/P", "2:35:27.000 P"},
            {a, "hh:mm:ss.000 am/pm", "02:35:27.000 PM"},
            {a, "d-m-y h:m:s", "11-10-52 14:35:27"},
            {a, "H:M:S.00 a/p", "2:35:27.00 p"},
            {a, "dddd-mmmm-yyyy H:M:S am/pm", "Saturday-October-1952 2:35:27 PM"},
            {a, "h:m", "14:35"},
            {a, "d \\d\\a\\y\\s h", "11 days 14"},
            {a, "d \"days\" h am/pm", "11 days 2 PM"},
            {b, "d-m-y", "1-2-03"},
            {b, "dd-mm-yy", "01-02-03"},
            {b, "h:m:s", "4:5:6"},
            {b, "hh:mm:ss a/p", "04:05:06 a"},
            {b, "h:m:s.00 A/P", "4:5:6.01 A"},
            {b, "hh:mm:ss.000 am/pm", "04:05:06.009 AM"},
            {b, "h:m:s.00", "4:5:6.01"},
        },
        true);
}

TEST(DateFormat, MatchesExcelTextOnElapsedTimes) {
    const double t = 3.1415899999999999;
    const double u = 8.5462962962962963E-2;
    expectAll({
        {t, "[h]:m:s.000", "75:23:53.376"},
        {t, "[m]:s.000", "4523:53.376"},
        {t, "[s].000", "271433.376"},
        {t, "[hh]:mm:ss.0", "75:23:53.4"},
        {t, "[mm]:ss.0", "4523:53.4"},
        {t, "s:m\" @ hour \"[hh]", "53:23 @ hour 75"},
        {t, "\"It was \"[h]\" [yes, \"h\"] hours and \"mm:ss",
         "It was 75 [yes, 75] hours and 23:53"},
        {t, "[s]\" [yes, \"ss\"] seconds\"", "271433 [yes, 271433] seconds"},
        {u, "[hh]:mm:ss.0", "02:03:04.0"},
        {u, "s:m\" @ hour \"[hh]", "4:3 @ hour 02"},
        {0, "[ss].000", "00.000"},
        {0, "[s]\" [yes, \"ss\"] seconds\"", "0 [yes, 00] seconds"},
        {-u, "[h]:m:s.000", "-2:3:4.000"},
        {-u, "\"It was \"[h]\" [yes, \"h\"] hours and \"mm:ss",
         "-It was 2 [yes, 2] hours and 03:04"},
        {-t, "[mm]:ss.0", "-4523:53.4"},
    });
}

TEST(DateFormat, DatesExcelCannotShowFillWithHashes) {
    EXPECT_FALSE(formatNumber(-1, "yyyy-mm-dd").has_value());
    EXPECT_FALSE(formatNumber(-0.5, "h:mm").has_value());
    EXPECT_FALSE(formatNumber(2958466, "yyyy-mm-dd").has_value());
    EXPECT_EQ(formatNumber(2958465, "yyyy-mm-dd"), "9999-12-31");
    EXPECT_EQ(formatValue(Value::num(-1), "m/d/yyyy"), "#######");
    // A negative section of its own shows the magnitude.
    EXPECT_EQ(formatNumber(-1, "yyyy-mm-dd;\"-\"yyyy-mm-dd"), "-1900-01-01");
}

TEST(BuiltinFormats, IdsAndCodes) {
    EXPECT_EQ(builtinFormat(0), "General");
    EXPECT_EQ(builtinFormat(4), "#,##0.00");
    EXPECT_EQ(builtinFormat(46), "[h]:mm:ss");
    EXPECT_EQ(builtinFormat(49), "@");
    EXPECT_EQ(builtinFormat(23), "");
    EXPECT_EQ(builtinFormat(164), "");
    EXPECT_EQ(builtinFormatId("0.00"), 2);
    EXPECT_EQ(builtinFormatId("GENERAL"), 0);
    EXPECT_EQ(builtinFormatId("m\"月\"d\"日\""), 28);
    EXPECT_EQ(builtinFormatId("yyyy/m/d"), 14);
    EXPECT_EQ(builtinFormatId("yyyy-mm-dd"), std::nullopt);
    // A writer may use only the ids that every Excel language shows alike.
    EXPECT_EQ(portableBuiltinFormatId("0.00"), 2);
    EXPECT_EQ(portableBuiltinFormatId("h:mm"), 20);
    EXPECT_EQ(portableBuiltinFormatId("yyyy/m/d"), std::nullopt);
    EXPECT_EQ(portableBuiltinFormatId(builtinFormat(7)), std::nullopt);
}

// What a Chinese Excel shows under its language-dependent ids, for 2024-05-03 18:00
// (serial 45415.75) and for 1234.5 / -1234.5.
TEST(BuiltinFormats, LanguageDependentIdsShowAsInChineseExcel) {
    const struct {
        int id;
        double value;
        const char* shown;
    } cases[] = {
        {14, 45415.75, "2024/5/3"},    {22, 45415.75, "2024/5/3 18:00"},
        {27, 45415.75, "2024年5月"},   {28, 45415.75, "5月3日"},
        {30, 45415.75, "5-3-24"},      {31, 45415.75, "2024年5月3日"},
        {32, 45415.75, "18时00分"},    {33, 45415.75, "18时00分00秒"},
        {34, 45415.75, "下午6时00分"}, {35, 45415.75, "下午6时00分00秒"},
        {36, 45415.75, "2024年5月"},   {50, 45415.75, "2024年5月"},
        {54, 45415.75, "5月3日"},      {55, 45415.75, "下午6时00分"},
        {57, 45415.75, "2024年5月"},   {58, 45415.75, "5月3日"},
        {5, 1234.5, "¥1,235"},         {5, -1234.5, "¥-1,235"},
        {6, -1234.5, "¥-1,235"},       {7, 1234.5, "¥1,234.50"},
        {8, -1234.5, "¥-1,234.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(Value::num(c.value), builtinFormat(c.id)), c.shown) << "id " << c.id;
}

TEST(BuiltinFormats, DateIdsAreDatesAndOthersAreNot) {
    for (int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33,
                   34, 35, 36, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58})
        EXPECT_TRUE(isDateFormat(builtinFormat(id))) << id;
    for (int id : {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 37, 41, 44, 48, 49})
        EXPECT_FALSE(isDateFormat(builtinFormat(id))) << id;
    EXPECT_TRUE(isDateFormat("yyyy-mm-dd"));
    EXPECT_TRUE(isDateFormat("[$-409]d\\-mmm;@"));
    EXPECT_FALSE(isDateFormat("[Red]0.00"));
    EXPECT_FALSE(isDateFormat("\"y\"0"));
    EXPECT_TRUE(isTextFormat("@"));
    EXPECT_FALSE(isTextFormat("0;@"));
    EXPECT_FALSE(isTextFormat("General"));
}

}  // namespace
}  // namespace tandorel::sheet
