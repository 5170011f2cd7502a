#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace test_support {

// What tells one file from another on its volume: device and inode, or on Windows the volume's
// serial number and the file's index. Another file by the same name has another identity.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
// Raises std::runtime_error when the file cannot be asked about.
FileIdentity IdentityOf(const std::string& path);

} // namespace test_support
