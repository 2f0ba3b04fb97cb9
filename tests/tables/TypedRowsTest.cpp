/*
 * Checks how table text becomes typed values: whole rows as objects in lists and maps through
 * ReadDataFromCsv, and single cells as numbers, vectors, bools, text and enums through DataTable.
 * The row readers get their text from asset(), which drops the first line as a header; the cell
 * getters get theirs from table(), where the first line is row 0. Getters take a row, a column
 * and, in some calls, a default for an empty cell. Number parsing follows the current culture,
 * which the tests share, so a test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/Culture.h"
#include "engine/base/Errors.h"
#include "tables/ReadDataFromCsv.h"
#include "tests/support/TestEnv.h"

namespace {

engine::TextAsset asset(const std::string& text) {
    return engine::TextAsset("table", std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The text's first line stays row 0 of the table, so the tests below address their cells without
// counting a header.
tdx::DataTable table(const std::string& text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return tdx::CsvFileReader::ReadAll(bytes, engine::TextEncoding::utf8(), 0);
}

struct ItemRow : BaseDataContent {
    std::string name;
    void GetFromTxtData(const std::vector<std::string>& row) override {
        // The base goes first: it fills ID and Index from the first cell and throws
        // engine::OutOfRangeError on a row without cells, before at(1) could throw
        // std::out_of_range.
        BaseDataContent::GetFromTxtData(row);
        name = row.at(1);
    }
};

// Sets the invariant culture on leaving, not the one that was current before, so scopes must not
// be nested. The destructor also runs when a fatal assertion returns early.
struct CultureScope {
    explicit CultureScope(const engine::Culture& c) { engine::Culture::setCurrent(c); }
    ~CultureScope() { engine::Culture::setCurrent(engine::Culture::invariant()); }
};

// The int map files a row under 0 when its first cell is no number, so "x" is found at key 0,
// while the text map keeps "x" as the key and gives the row Index 0.
TEST(ReadDataFromCsv, KeysOfIntAndTextMaps) {
    const auto a = asset("id\tname\r\n1\tone\r\n2\ttwo\r\nx\tex\r\n");
    const auto byInt = ReadDataFromCsv::ReadDateTableToDicByInt<ItemRow>(&a);
    ASSERT_EQ(byInt.size(), 3u);
    EXPECT_EQ(byInt.at(1).name, "one");
    EXPECT_EQ(byInt.at(2).name, "two");
    EXPECT_EQ(byInt.at(0).name, "ex");
    const auto byText = ReadDataFromCsv::ReadDateTableToDicByString<ItemRow>(&a);
    ASSERT_EQ(byText.size(), 3u);
    EXPECT_EQ(byText.at("x").Index, 0);
    EXPECT_EQ(byText.at("2").name, "two");
    const auto list = ReadDataFromCsv::ReadDateTableToList<ItemRow>(&a);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].ID, "x");
}

TEST(ReadDataFromCsv, DuplicateKey) {
    const auto a = asset("id\tname\n7\tfirst\n7\tsecond\n");
    // Must exist before the read, whose message it is to catch.
    quilltest::LogCapture log;
    const auto byText = ReadDataFromCsv::ReadDateTableToDicByString<ItemRow>(&a);
    ASSERT_EQ(byText.size(), 1u);
    EXPECT_EQ(byText.at("7").name, "first");
    EXPECT_EQ(log.texts(engine::LogLevel::Info), std::vector<std::string>{"Has same key 7"});
    // The same two rows part the three readers: the text map keeps the first and logs, the int map
    // throws, the list keeps both.
    EXPECT_THROW(ReadDataFromCsv::ReadDateTableToDicByInt<ItemRow>(&a), engine::ArgumentError);
    EXPECT_EQ(ReadDataFromCsv::ReadDateTableToList<ItemRow>(&a).size(), 2u);
}

TEST(ReadDataFromCsv, ShapesOfTheText) {
    const auto withEnd = asset("h\n1\n2\n");
    const auto withoutEnd = asset("h\n1\n2");
    EXPECT_EQ(ReadDataFromCsv::ReadDateTableToList<BaseDataContent>(&withEnd).size(), 2u);
    EXPECT_EQ(ReadDataFromCsv::ReadDateTableToList<BaseDataContent>(&withoutEnd).size(), 2u);

    // A blank line between rows is not skipped. It counts as a row without cells and fails like
    // the empty row in IndexOfFirstCell.
    const auto gap = asset("h\n1\n\n2\n");
    EXPECT_THROW(ReadDataFromCsv::ReadDateTableToList<BaseDataContent>(&gap),
                 engine::OutOfRangeError);
    EXPECT_THROW(ReadDataFromCsv::ReadDateTableToDicByString<BaseDataContent>(&gap),
                 engine::OutOfRangeError);

    const auto header = asset("id\tname\r\n");
    EXPECT_TRUE(ReadDataFromCsv::ReadDateTableToList<ItemRow>(&header).empty());
    EXPECT_TRUE(ReadDataFromCsv::ReadDateTableToDicByInt<ItemRow>(&header).empty());

    // The lone cell satisfies the base, so the error comes from ItemRow's at(1) and is the
    // standard library's type, not the engine's.
    const auto shortRow = asset("id\tname\n1\n");
    EXPECT_THROW(ReadDataFromCsv::ReadDateTableToList<ItemRow>(&shortRow), std::out_of_range);
    EXPECT_THROW(ReadDataFromCsv::ReadDateTableToList<ItemRow>(nullptr),
                 engine::MissingObjectError);

    const auto bom = asset("\xEF\xBB\xBFh\n5\n");
    EXPECT_EQ(ReadDataFromCsv::ReadDateTableToList<BaseDataContent>(&bom)[0].Index, 5);
}

// White space around the number and a leading sign are accepted. A decimal point, a group
// separator, a value past 32 bits or an empty cell gives Index 0 without an error, while ID keeps
// the cell's text with its spaces.
TEST(BaseDataContent, IndexOfFirstCell) {
    const struct {
        const char* cell;
        int index;
    } cases[] = {{"12", 12},        {" -3 ", -3}, {"+4", 4},    {"4.0", 0},
                 {"2147483648", 0}, {"", 0},      {"1,000", 0}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) {
        BaseDataContent row;
        row.GetFromTxtData({c.cell, "rest"});
        EXPECT_EQ(row.Index, c.index) << c.cell;
        EXPECT_EQ(row.ID, c.cell);
    }
    BaseDataContent row;
    EXPECT_THROW(row.GetFromTxtData({}), engine::OutOfRangeError);
}

TEST(DataTable, WholeNumbers) {
    // The cells are columns 0 to 8 in the order written; column 5 is the empty one.
    const auto t =
        table("42 \t 42 \t4.0\t2147483648\t-2147483649\t\t1,000\t-0\t9223372036854775808\n");
    EXPECT_EQ(t.GetInt(0, 1), 42);
    EXPECT_EQ(t.GetInt(0, 0), 42);
    EXPECT_THROW(t.GetInt(0, 2), engine::FormatError);
    EXPECT_THROW(t.GetInt(0, 3), engine::OverflowError);
    EXPECT_EQ(t.GetLong(0, 3), 2147483648LL);
    EXPECT_THROW(t.GetInt(0, 4), engine::OverflowError);
    EXPECT_EQ(t.GetLong(0, 4), -2147483649LL);
    EXPECT_EQ(t.GetInt(0, 5, 9), 9);
    // Whole numbers refuse the group separator, though GetFloat reads "1,5" as 15.
    EXPECT_THROW(t.GetInt(0, 6), engine::FormatError);
    EXPECT_EQ(t.GetInt(0, 7), 0);
    EXPECT_THROW(t.GetLong(0, 8), engine::OverflowError);
}

// GetInt and Index hold 32 bits, GetLong 64: each limit fits, one past it overflows (Index
// gives 0 where GetInt reports the overflow).
TEST(DataTable, WholeNumbersAtTheLimitsOfTheirWidth) {
    using Whole = std::optional<std::int64_t>;  // nothing: an overflow
    // Two cells catch shortcuts in the overflow check: leading zeros make a long text whose value
    // still fits, and 2^64 * 10 wraps to exactly 0 in 64 bits, so a check on the final sum alone
    // would miss it.
    const struct {
        const char* cell;
        Whole asInt;
        Whole asLong;
    } cases[] = {
        {"2147483647", INT32_MAX, INT32_MAX},
        {"+2147483647", INT32_MAX, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MIN},
        {"2147483648", std::nullopt, 2147483648LL},
        {"-2147483649", std::nullopt, -2147483649LL},
        {"9223372036854775807", std::nullopt, INT64_MAX},
        {"-9223372036854775808", std::nullopt, INT64_MIN},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775809", std::nullopt, std::nullopt},
        {"000000000000000000002147483647", INT32_MAX, INT32_MAX},
        {"184467440737095516160", std::nullopt, std::nullopt},  // 2^64 * 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto t = table(std::string(c.cell) + "\n");
        if (c.asInt) {
            EXPECT_EQ(t.GetInt(0, 0), *c.asInt);
        } else {
            EXPECT_THROW(t.GetInt(0, 0), engine::OverflowError);
        }
        if (c.asLong) {
            EXPECT_EQ(t.GetLong(0, 0), *c.asLong);
        } else {
            EXPECT_THROW(t.GetLong(0, 0), engine::OverflowError);
        }
        BaseDataContent row;
        row.GetFromTxtData({c.cell});
        EXPECT_EQ(row.Index, c.asInt.value_or(0));
    }
}

TEST(DataTable, FloatsAndVectors) {
    const auto t =
        table("abc\t1.5\t1,5\t-2.5e3\t\t 1e-2 \tInfinity\t1e39\t1.5_2\t1_2_3\t12\t3_\ta_b\t_\n");
    // Text that is no number gives the default here, where GetInt throws.
    EXPECT_EQ(t.GetFloat(0, 0, 7.0f), 7.0f);
    EXPECT_EQ(t.GetFloat(0, 1), 1.5f);
    // In the invariant culture the comma separates groups and is dropped even where no group of
    // three follows.
    EXPECT_EQ(t.GetFloat(0, 2), 15.0f);
    EXPECT_EQ(t.GetFloat(0, 3), -2500.0f);
    EXPECT_EQ(t.GetFloat(0, 4, 3.0f), 3.0f);
    EXPECT_EQ(t.GetFloat(0, 5), 0.01f);
    EXPECT_TRUE(std::isinf(t.GetFloat(0, 6)));
    // 1e39 is past the largest float, about 3.4e38, and becomes infinity instead of an overflow
    // error.
    EXPECT_TRUE(std::isinf(t.GetFloat(0, 7)));
    EXPECT_EQ(t.GetVector2(0, 8), (engine::Vec2{1.5f, 2}));
    // A vector needs exactly two parts around one underscore. Three parts, one part or an empty
    // cell give the default vector, but two parts of which one is empty or no number throw.
    EXPECT_EQ(t.GetVector2(0, 9), (engine::Vec2{}));
    EXPECT_EQ(t.GetVector2(0, 10), (engine::Vec2{}));
    EXPECT_THROW(t.GetVector2(0, 11), engine::FormatError);
    EXPECT_THROW(t.GetVector2(0, 12), engine::FormatError);
    EXPECT_THROW(t.GetVector2(0, 13), engine::FormatError);
    EXPECT_EQ(t.GetVector2(0, 4), (engine::Vec2{}));
}

TEST(DataTable, NumbersUnderCommaDecimalCulture) {
    engine::Culture c;
    c.decimalSeparator = ",";
    c.groupSeparator = ".";
    c.negativeSign = "\xE2\x88\x92";  // minus sign
    CultureScope scope(c);
    // The literals are split after \x92 because a following 2 or 7 is a hex digit and would join
    // the escape.
    const auto t = table(
        "1.5\t1,5\t1.234,5\t\xE2\x88\x92"
        "2,5_3\t1,5,5\t\xE2\x88\x92"
        "7\t-7\n");
    // With the separators swapped, "1.5" loses its point and reads as 15, and "1.234,5" as 1234.5.
    EXPECT_EQ(t.GetFloat(0, 0), 15.0f);
    EXPECT_EQ(t.GetFloat(0, 1), 1.5f);
    EXPECT_EQ(t.GetFloat(0, 2), 1234.5f);
    EXPECT_EQ(t.GetVector2(0, 3), (engine::Vec2{-2.5f, 3}));
    // Two decimal separators make no number, so the default comes back.
    EXPECT_EQ(t.GetFloat(0, 4, -1), -1.0f);
    EXPECT_EQ(t.GetInt(0, 5), -7);
    // The culture's own minus sign replaces the ASCII hyphen for whole numbers, which is why "-7"
    // is refused here.
    EXPECT_THROW(t.GetInt(0, 6), engine::FormatError);
}

TEST(DataTable, BoolsStringsAndBounds) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs; a plain literal would end at the first one.
    const auto t = table("TRUE\t false \tTrue\t1\tyes\t\t \0True\0 \n"s);
    EXPECT_TRUE(t.GetBool(0, 0));
    // The default is true, so false can come from the cell alone.
    EXPECT_FALSE(t.GetBool(0, 1, true));
    EXPECT_TRUE(t.GetBool(0, 2));
    EXPECT_THROW(t.GetBool(0, 3), engine::FormatError);
    EXPECT_THROW(t.GetBool(0, 4), engine::FormatError);
    EXPECT_TRUE(t.GetBool(0, 5, true));
    // NULs around the word are trimmed along with the spaces.
    EXPECT_TRUE(t.GetBool(0, 6));
    EXPECT_EQ(t.GetString(0, 5), "");
    EXPECT_EQ(t.GetString(0, 5, "d"), "d");
    EXPECT_EQ(t.GetString(0, 1, "d"), " false ");
    EXPECT_THROW(t.GetString(1, 0), engine::OutOfRangeError);
    EXPECT_THROW(t.GetString(0, 7), engine::OutOfRangeError);
    EXPECT_THROW(t.GetString(-1, 0), engine::OutOfRangeError);
    // A table that was not read from anything has no rows at all, which is a different error from
    // an index out of bounds.
    EXPECT_THROW(tdx::DataTable().GetString(0, 0), engine::MissingObjectError);
    EXPECT_FALSE(tdx::DataTable().rows().has_value());
    EXPECT_FALSE(tdx::DataTable().columnNames().has_value());
}

enum class Rarity { Common = 0, Rare = 1, Epic = 5 };
enum class Plain : std::uint8_t { A, B };

}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses its template. It must also come before the first GetEnum<Rarity>, which would
// otherwise use the general template.
template <>
struct tdx::EnumNames<Rarity> {
    static constexpr std::pair<std::string_view, Rarity> names[] = {
        {"Common", Rarity::Common}, {"Rare", Rarity::Rare}, {"Epic", Rarity::Epic}};
};

namespace {

TEST(DataTable, EnumsByNameOrNumber) {
    const auto t = table(" Epic \t1\t\trare\t300\t9\n");
    EXPECT_EQ(t.GetEnum<Rarity>(0, 0), Rarity::Epic);
    EXPECT_EQ(t.GetEnum<Rarity>(0, 1), Rarity::Rare);
    EXPECT_EQ(t.GetEnum<Rarity>(0, 2, Rarity::Rare), Rarity::Rare);
    // Names are matched by case: "rare" is not "Rare".
    EXPECT_THROW(t.GetEnum<Rarity>(0, 3), engine::FormatError);
    EXPECT_EQ(t.GetEnum<Plain>(0, 1), Plain::B);
    // 300 does not fit the enum's std::uint8_t.
    EXPECT_THROW(t.GetEnum<Plain>(0, 4), engine::OverflowError);
    EXPECT_THROW(t.GetEnum<Plain>(0, 0), engine::FormatError);
    // A number need not belong to a named value; 9 is passed through as it is.
    EXPECT_EQ(static_cast<int>(t.GetEnum<Rarity>(0, 5)), 9);
}

}  // namespace
