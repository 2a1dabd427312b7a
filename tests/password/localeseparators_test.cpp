#include "password/localeseparators.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(DateSeparatorFromFormat, CharacterAfterTheFirstField)
{
    const struct
    {
        const char* format;
        char separator;
    } cases[] = {
        {"%m/%d/%y", '/'},    {"%d.%m.%Y", '.'}, {"%Y-%m-%d", '-'},   {"%d/%m/%Y", '/'},
        {"%Y. %m. %d.", '.'}, {"%e-%b-%Y", '-'}, {"%-d.%-m.%Y", '.'}, {"%Ey/%m/%d", '/'},
        {"%d %m %Y", ' '},    {"%F", '-'},       {"%D", '/'},         {"%Y\xE5\xB9\xB4%m", '/'},
        {"%d%m%Y", '/'},      {"%d", '/'},       {"", '/'},           {"dd.mm", '/'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateSeparatorFromFormat(c.format), c.separator) << "'" << c.format << "'";
    EXPECT_EQ(DateSeparatorFromFormat(nullptr), '/');
}

TEST(LocaleSeparators, CLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(LocaleDateSeparator(), '/');
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    std::setlocale(LC_ALL, saved.c_str());
}
