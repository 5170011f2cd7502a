#include "textfile/ByteScan.h"

namespace textfile::ByteScan {

namespace {

// Small enough that a byte counter cannot overflow within a block.
constexpr std::size_t kBlock = 128;

} // namespace

std::size_t CountLf(const char* bytes, std::size_t size) noexcept {
    std::size_t total = 0;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned char inBlock = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
            inBlock = static_cast<unsigned char>(inBlock + (bytes[i + j] == '\n'));
        total += inBlock;
    }
    for (; i < size; ++i)
        total += bytes[i] == '\n';
    return total;
}

bool HasLoneCr(const char* bytes, std::size_t size) noexcept {
    std::size_t i = 0;
    // Each block looks one byte past its end, so full blocks stop short of the last byte.
    for (; i + kBlock < size; i += kBlock) {
        unsigned char lone = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
            lone |= static_cast<unsigned char>((bytes[i + j] == '\r') & (bytes[i + j + 1] != '\n'));
        if (lone != 0)
            return true;
    }
    for (; i < size; ++i)
        if (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n'))
            return true;
    return false;
}

} // namespace textfile::ByteScan
