#include "md5_crypt.h"

#include <cstring>
#include <stdexcept>
#include <sys/random.h>

namespace sw {
namespace {

class Md5 {
 public:
  void Update(const void* data, size_t len) {
    auto* p = static_cast<const uint8_t*>(data);
    size_t have = static_cast<size_t>(length_ % 64);
    length_ += len;
    while (len > 0) {
      size_t take = std::min(len, 64 - have);
      std::memcpy(buffer_ + have, p, take);
      have += take;
      p += take;
      len -= take;
      if (have == 64) {
        Block(buffer_);
        have = 0;
      }
    }
  }
  void Update(std::string_view s) { Update(s.data(), s.size()); }

  std::array<uint8_t, 16> Final() {
    uint64_t bits = length_ * 8;
    uint8_t pad = 0x80;
    Update(&pad, 1);
    uint8_t zero = 0;
    while (length_ % 64 != 56) Update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(len, 8);
    std::array<uint8_t, 16> out;
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(h_[i] >> (8 * k));
    }
    return out;
  }

 private:
  static uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

  void Block(const uint8_t* b) {
    static constexpr uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
      m[i] = b[i * 4] | (b[i * 4 + 1] << 8) | (b[i * 4 + 2] << 16) | (static_cast<uint32_t>(b[i * 4 + 3]) << 24);
    }
    uint32_t a = h_[0], bb = h_[1], c = h_[2], d = h_[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (bb & c) | (~bb & d);
        g = i;
      } else if (i < 32) {
        f = (d & bb) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = bb ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (bb | ~d);
        g = (7 * i) % 16;
      }
      uint32_t tmp = d;
      d = c;
      c = bb;
      bb = bb + Rotl(a + f + K[i] + m[g], S[i]);
      a = tmp;
    }
    h_[0] += a;
    h_[1] += bb;
    h_[2] += c;
    h_[3] += d;
  }

  uint32_t h_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint8_t buffer_[64] = {};
  uint64_t length_ = 0;
};

constexpr char kCryptAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void To64(std::string& out, uint32_t v, int n) {
  while (n-- > 0) {
    out.push_back(kCryptAlphabet[v & 0x3F]);
    v >>= 6;
  }
}

}  // namespace

std::array<uint8_t, 16> Md5Digest(std::string_view data) {
  Md5 md;
  md.Update(data);
  return md.Final();
}

std::string Md5Crypt(std::string_view password, std::string_view salt) {
  constexpr std::string_view kMagic = "$1$";
  if (salt.substr(0, 3) == kMagic) salt.remove_prefix(3);
  salt = salt.substr(0, std::min<size_t>(8, salt.find('$')));

  Md5 alt;
  alt.Update(password);
  alt.Update(salt);
  alt.Update(password);
  auto altSum = alt.Final();

  Md5 ctx;
  ctx.Update(password);
  ctx.Update(kMagic);
  ctx.Update(salt);
  for (size_t left = password.size(); left > 0; left -= std::min<size_t>(left, 16)) {
    ctx.Update(altSum.data(), std::min<size_t>(left, 16));
  }
  for (size_t i = password.size(); i != 0; i >>= 1) {
    if (i & 1) {
      uint8_t zero = 0;
      ctx.Update(&zero, 1);
    } else {
      ctx.Update(password.data(), password.empty() ? 0 : 1);
    }
  }
  auto sum = ctx.Final();

  for (int i = 0; i < 1000; ++i) {
    Md5 round;
    if (i & 1) round.Update(password); else round.Update(sum.data(), 16);
    if (i % 3) round.Update(salt);
    if (i % 7) round.Update(password);
    if (i & 1) round.Update(sum.data(), 16); else round.Update(password);
    sum = round.Final();
  }

  std::string out(kMagic);
  out += salt;
  out += '$';
  To64(out, (sum[0] << 16) | (sum[6] << 8) | sum[12], 4);
  To64(out, (sum[1] << 16) | (sum[7] << 8) | sum[13], 4);
  To64(out, (sum[2] << 16) | (sum[8] << 8) | sum[14], 4);
  To64(out, (sum[3] << 16) | (sum[9] << 8) | sum[15], 4);
  To64(out, (sum[4] << 16) | (sum[10] << 8) | sum[5], 4);
  To64(out, sum[11], 2);
  return out;
}

std::string RandomCryptSalt(size_t length) {
  std::string salt;
  while (salt.size() < length) {
    uint8_t b[16];
    ssize_t got = ::getrandom(b, sizeof b, 0);
    if (got <= 0) throw std::runtime_error("No random source for the password salt");
    for (ssize_t i = 0; i < got && salt.size() < length; ++i) {
      // 256 = 4 * 64: taking the low six bits keeps the draw uniform.
      salt.push_back(kCryptAlphabet[b[i] & 0x3F]);
    }
  }
  return salt;
}

}  // namespace sw
