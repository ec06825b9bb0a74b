#include "swf/md5_crypt.h"

#include <gtest/gtest.h>

namespace {

struct CryptCase {
  const char* password;
  const char* salt;
  const char* hash;  // from `openssl passwd -1 -salt SALT PASSWORD`
};

class Md5CryptTest : public testing::TestWithParam<CryptCase> {};

TEST_P(Md5CryptTest, MatchesOpenSSL) {
  EXPECT_EQ(sw::Md5Crypt(GetParam().password, GetParam().salt), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Md5CryptTest,
    testing::Values(CryptCase{"pw", "xx", "$1$xx$1Ey4ThDyLhNFshIiJjZVc."},
                    CryptCase{"secret", "ab", "$1$ab$dslkcXxVH.x8LwW1W/oAB/"},
                    CryptCase{"password", "saltsalt", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/"},
                    CryptCase{"x", "12345678", "$1$12345678$7y7mHQRucjgVYVF1mZqKC1"},
                    CryptCase{"a-much-longer-password-with-more-than-sixteen-chars", "Zz",
                              "$1$Zz$wGJlr4BCGdw.6sReYcrcS1"},
                    CryptCase{".", "./", "$1$./$R.z0tyAoyJPzyJuf.mnzF0"},
                    CryptCase{"", "ab", "$1$ab$rn6aQS/o7141mj179E/zA."},
                    // A full hash as salt reuses its salt.
                    CryptCase{"pw", "$1$xx$1Ey4ThDyLhNFshIiJjZVc.", "$1$xx$1Ey4ThDyLhNFshIiJjZVc."}));

TEST(Md5, KnownDigests) {
  auto hex = [](std::string_view s) {
    std::string out;
    char buf[3];
    for (uint8_t b : sw::Md5Digest(s)) {
      std::snprintf(buf, sizeof buf, "%02x", b);
      out += buf;
    }
    return out;
  };
  EXPECT_EQ(hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
}

TEST(Md5Crypt, RandomSaltUsesTheCryptAlphabet) {
  const std::string alphabet = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string salt = sw::RandomCryptSalt();
  ASSERT_EQ(salt.size(), 2u);
  for (char c : salt) EXPECT_NE(alphabet.find(c), std::string::npos);
}

}  // namespace
