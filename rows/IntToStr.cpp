#include "rows/IntToStr.h"

#include <charconv>

namespace vcl {

void TIntText::FormatAny(int value) noexcept {
    // Eleven characters always fit.
    const auto written = std::to_chars(digits_, digits_ + sizeof digits_, value);
    size_ = static_cast<std::uint8_t>(written.ptr - digits_);
}

} // namespace vcl
