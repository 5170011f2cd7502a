#include "textfile/CodePage.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(CodePage::Encode(CodePage::Decode(all)), all);
}

struct Letter {
    unsigned char byte;
    char32_t character;
};

class CodePageLetters : public ::testing::TestWithParam<Letter> {};

TEST_P(CodePageLetters, AreTheWindows1251Ones) {
    EXPECT_EQ(CodePage::ToUnicode(GetParam().byte), GetParam().character);
    unsigned char byte = 0;
    ASSERT_TRUE(CodePage::FromUnicode(GetParam().character, byte));
    EXPECT_EQ(byte, GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Known, CodePageLetters,
                         ::testing::Values(Letter{0x41, U'A'}, Letter{0xC0, U'\u0410'},
                                           Letter{0xFF, U'\u044F'}, Letter{0xA8, U'\u0401'},
                                           Letter{0xB8, U'\u0451'}, Letter{0xB9, U'\u2116'},
                                           Letter{0x88, U'\u20AC'}, Letter{0x98, U'\u0098'}));

TEST(CodePage, CannotEncodeWhatItHasNoByteFor) {
    for (char32_t character : {U'\u4E2D', U'\U0001F600', U'\u00E9', U'\u0100', U'\uFFFF'}) {
        EXPECT_FALSE(CodePage::CanEncode(character)) << static_cast<unsigned>(character);
    }
    EXPECT_TRUE(CodePage::CanEncode(U'\u042F'));
    EXPECT_TRUE(CodePage::CanEncode(U'\0'));
    EXPECT_EQ(CodePage::Encode(U"\u042F\u4E2Dz"), "\xDF?z");
}

} // namespace
