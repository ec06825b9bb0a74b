// MD5 digest and the "$1$" MD5-crypt password hash used by the Protect and
// EnableDebugger tags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sw {

std::array<uint8_t, 16> Md5Digest(std::string_view data);

// "$1$" + salt + "$" + 22 characters; the salt is cut to 8 characters and
// ends at the first '$'. A salt given with its "$1$" prefix is accepted.
std::string Md5Crypt(std::string_view password, std::string_view salt);

// Two characters drawn from the crypt alphabet by the system's random source.
std::string RandomCryptSalt(size_t length = 2);

}  // namespace sw
