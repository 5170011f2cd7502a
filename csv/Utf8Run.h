#pragma once

#include "csv/FieldScan.h"

#include <cstddef>

namespace csv {

// Turns a stretch of a UTF-8 field into the code page: ASCII as it is, characters of two bytes
// and those of three that begin with E2 (the code page's punctuation) by table. It ends at a
// byte that stops the field, at the end of the bytes, or where a character is of another kind,
// cut short, no UTF-8 or not in the code page, for the reader to take or refuse one at a time.
class Utf8Run {
public:
    struct Done {
        std::size_t read;
        std::size_t written;
    };

    // Sixteen bytes classified at once: ASCII copied, runs of two-byte characters (Cyrillic's
    // D0 and D1 lead bytes, the common case) converted whole by table. out has room for size
    // plus FieldScan::kBlock bytes.
    [[nodiscard]] static Done Vector(const FieldScan& scan, const unsigned char* at,
                                     std::size_t size, char* out) noexcept;

    // The same, a character at a time: the rule the vector path must always agree with. out has
    // room for size bytes.
    [[nodiscard]] static Done Plain(const FieldScan& scan, const unsigned char* at,
                                    std::size_t size, char* out) noexcept;
};

} // namespace csv
