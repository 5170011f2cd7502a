/*
 * Checks the conversion between single bytes and Unicode characters: no byte is lost in a round
 * trip, chosen letters map as in Windows-1251, and characters without a byte are refused or
 * replaced. On Windows the conversion is also compared with the system's own ANSI code page, and
 * the tests that count on 1251 are skipped where that page is another one.
 */
#include "textfile/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using textfile::CodePage;

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        unsigned char back = 0;
        ASSERT_TRUE(CodePage::FromUnicode(CodePage::ToUnicode(byte), back)) << value;
        EXPECT_EQ(back, byte) << value;
        all += static_cast<char>(byte);
    }
    // The string begins with a zero byte and holds all 256 values, so a conversion that stopped at
    // a terminator would fail here.
    EXPECT_EQ(CodePage::Encode(CodePage::Decode(all)), all);
}

struct Letter {
    unsigned char byte;
    char32_t character;
};

class CodePageLetters : public ::testing::TestWithParam<Letter> {};

TEST_P(CodePageLetters, AreTheWindows1251Ones) {
#if defined(_WIN32)
    if (::GetACP() != 1251)
        GTEST_SKIP() << "the ANSI code page of this system is " << ::GetACP() << ", not 1251";
#endif
    EXPECT_EQ(CodePage::ToUnicode(GetParam().byte), GetParam().character);
    unsigned char byte = 0;
    ASSERT_TRUE(CodePage::FromUnicode(GetParam().character, byte));
    EXPECT_EQ(byte, GetParam().byte);
}

// Windows-1251 assigns no letter to 0x98; it is expected as the control character of the same
// number, U+0098, so that this byte too can come back.
INSTANTIATE_TEST_SUITE_P(Known, CodePageLetters,
                         ::testing::Values(Letter{0x41, U'A'}, Letter{0xC0, U'\u0410'},
                                           Letter{0xFF, U'\u044F'}, Letter{0xA8, U'\u0401'},
                                           Letter{0xB8, U'\u0451'}, Letter{0xB9, U'\u2116'},
                                           Letter{0x88, U'\u20AC'}, Letter{0x98, U'\u0098'}));

#if defined(_WIN32)
// Every byte the system converts there and back reads as the system reads it.
TEST(CodePage, IsTheSystemsAnsiCodePage) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<char>(value);
        wchar_t character = 0;
        ASSERT_EQ(::MultiByteToWideChar(CP_ACP, 0, &byte, 1, &character, 1), 1) << value;
        char back = 0;
        BOOL usedDefault = FALSE;
        // Without WC_NO_BEST_FIT_CHARS the system could answer with the byte of a look-alike. A
        // byte that does not come back as itself is left out of the comparison.
        if (::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &character, 1, &back, 1, nullptr,
                                  &usedDefault) == 1 &&
            !usedDefault && back == byte) {
            EXPECT_EQ(CodePage::ToUnicode(static_cast<unsigned char>(value)),
                      static_cast<char32_t>(character))
                << value;
        }
    }
}
#endif

TEST(CodePage, CannotEncodeWhatItHasNoByteFor) {
#if defined(_WIN32)
    if (::GetACP() != 1251)
        GTEST_SKIP() << "the ANSI code page of this system is " << ::GetACP() << ", not 1251";
#endif
    // U+00E9 would fit in eight bits and still has no byte in 1251, so a check of the range alone
    // would not do; U+1F600 does not even fit in sixteen.
    for (char32_t character : {U'\u4E2D', U'\U0001F600', U'\u00E9', U'\u0100', U'\uFFFF'}) {
        EXPECT_FALSE(CodePage::CanEncode(character)) << static_cast<unsigned>(character);
    }
    EXPECT_TRUE(CodePage::CanEncode(U'\u042F'));
    EXPECT_TRUE(CodePage::CanEncode(U'\0'));
    // U+042F gives 0xDF, U+4E2D gives a single question mark and z stays as it is: three
    // characters, three bytes.
    EXPECT_EQ(CodePage::Encode(U"\u042F\u4E2Dz"), "\xDF?z");
}

} // namespace
