// The tool's JSON writer: every figure reads back as the very double, and what JSON cannot hold reads as null.
#include "cli/json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(JsonWriter, NumbersReadBackExactlyAndNonFiniteOnesAsNull)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        bool finite;
    } rows[] = {
        {0.0, true},
        {0.1, true},
        {1.0 / 3.0, true},
        {-0.5547, true},
        {std::numeric_limits<double>::denorm_min(), true},
        {std::numeric_limits<double>::max(), true},
        {-std::numeric_limits<double>::max(), true},
        {kNaN, false},
        {-kNaN, false},
        {kInfinity, false},
        {-kInfinity, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        JsonObject inner;
        inner.number("v", row.value);
        const std::string line =
            JsonObject().text("name", "a \"b\"").number("x", row.value).raw("in", inner.str()).str();
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_EQ(o.value("name").toString().toStdString(), "a \"b\"");
        for (const QJsonValue& v : {o.value("x"), o.value("in").toObject().value("v")}) {
            if (row.finite) {
                ASSERT_TRUE(v.isDouble()) << line;
                EXPECT_EQ(v.toDouble(), row.value) << line;
            } else {
                EXPECT_TRUE(v.isNull()) << line;
            }
        }
    }
}

TEST(JsonWriter, AnEmptyObjectAndKeysInTheirOrder)
{
    EXPECT_EQ(JsonObject().str(), "{}");
    EXPECT_EQ(JsonObject().raw("b", "true").number("a", 2.0).text("c", "x").str(), R"({"b":true,"a":2,"c":"x"})");
}

TEST(JsonWriter, IntegersBooleansAndObjects)
{
    const std::string line = JsonObject()
                                 .integer("big", 9007199254740993)
                                 .integer("low", -2147483648LL)
                                 .boolean("yes", true)
                                 .boolean("no", false)
                                 .object("in", JsonObject().integer("zero", 0))
                                 .str();
    EXPECT_EQ(line, R"({"big":9007199254740993,"low":-2147483648,"yes":true,"no":false,"in":{"zero":0}})");
}

// Names are bytes: two names that differ only in bytes that are not UTF-8 must not read alike.
TEST(JsonWriter, AFileNameThatIsNotUtf8KeepsItsBytes)
{
    const struct
    {
        std::string name;
        std::string expected;
    } rows[] = {
        {"photo.png", R"({"image":"photo.png"})"},
        {"Grüße.png", R"({"image":"Grüße.png"})"},
        {"new\nline.png", R"({"image":"new\nline.png"})"},
        {"bad\xff.png", R"({"image":"bad\ufffd.png","image_bytes":"YmFk/y5wbmc="})"},
        {"bad\xfe.png", R"({"image":"bad\ufffd.png","image_bytes":"YmFk/i5wbmc="})"},
        {"\xc3(", R"({"image":"\ufffd(","image_bytes":"wyg="})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = JsonObject().fileName("image", row.name).str();
        EXPECT_EQ(line, row.expected);
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const QByteArray bytes = o.contains("image_bytes")
                                     ? QByteArray::fromBase64(o.value("image_bytes").toString().toLatin1())
                                     : o.value("image").toString().toUtf8();
        EXPECT_EQ(bytes.toStdString(), row.name);
    }
}
