#include "platform/store/Crypto.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quintaro::crypto {
namespace {

std::string Hex(ByteView b) {
  static constexpr char D[] = "0123456789abcdef";
  std::string s;
  for (auto c : b) {
    s += D[c >> 4];
    s += D[c & 15];
  }
  return s;
}

Bytes FromHex(std::string_view h) { return HexDecode(h).value(); }

// RFC 1321, appendix A.5.
TEST(Crypto, Md5MatchesTheReferenceSuite) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [in, digest] : cases) EXPECT_EQ(Md5Hex(in), digest) << '"' << in << '"';
}

struct Pbkdf2Case {
  std::string_view password, salt;
  int iterations;
  std::string_view derived;
};
std::ostream& operator<<(std::ostream& os, const Pbkdf2Case& c) {
  return os << "P=" << c.password.size() << " bytes, c=" << c.iterations << ", dkLen=" << c.derived.size() / 2;
}

class Pbkdf2 : public testing::TestWithParam<Pbkdf2Case> {};

// RFC 6070 (the 16 777 216-iteration case is left out to keep the suite fast).
INSTANTIATE_TEST_SUITE_P(
    Rfc6070, Pbkdf2,
    testing::Values(Pbkdf2Case{"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
                    Pbkdf2Case{"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
                    Pbkdf2Case{"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
                    Pbkdf2Case{"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
                               "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
                    Pbkdf2Case{std::string_view("pass\0word", 9), std::string_view("sa\0lt", 5), 4096,
                               "56fa6aa75548099dcc37d7f03425e0c3"}));

TEST_P(Pbkdf2, MatchesTheRfcVector) {
  const auto& c = GetParam();
  EXPECT_EQ(Hex(Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, c.derived.size() / 2)), c.derived);
}

TEST(Crypto, Pbkdf2OutputIsOneStream) {
  // The store draws its key and IV one after the other from one 48-byte derivation; a shorter
  // request must be a prefix of a longer one for that to be the same as two draws.
  const auto salt = FromHex("0011223344556677");
  const auto long_ = Pbkdf2HmacSha1(AsBytes("phrase"), salt, 1000, 48);
  const auto short_ = Pbkdf2HmacSha1(AsBytes("phrase"), salt, 1000, 32);
  ASSERT_EQ(long_.size(), 48u);
  EXPECT_TRUE(std::equal(short_.begin(), short_.end(), long_.begin()));
}

// NIST SP 800-38A, F.2.5 / F.2.6 (CBC-AES256). Our cipher pads with PKCS#7, so a whole-block
// message gains one block of sixteen 0x10 bytes after the reference ciphertext.
TEST(Crypto, Aes256CbcMatchesTheNistVectorAndPads) {
  const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const auto plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string reference =
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
  const auto cipher = Aes256CbcEncrypt(key, iv, plain);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), plain.size() + AES_BLOCK_BYTES);
  EXPECT_EQ(Hex(ByteView(*cipher).first(plain.size())), reference);
  EXPECT_EQ(Aes256CbcDecrypt(key, iv, *cipher), plain);

  // Padding for every remainder, including the empty message (one whole block of padding).
  for (std::size_t n = 0; n <= 2 * AES_BLOCK_BYTES; ++n) {
    const Bytes msg(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
    const auto c = Aes256CbcEncrypt(key, iv, msg);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), (n / AES_BLOCK_BYTES + 1) * AES_BLOCK_BYTES) << n;
    EXPECT_EQ(Aes256CbcDecrypt(key, iv, *c), msg) << n;
  }
}

TEST(Crypto, AesRefusesWhatItCannotUse) {
  const Bytes key(32, 7), iv(16, 9);
  const auto good = Aes256CbcEncrypt(key, iv, AsBytes("some text that spans two blocks"));
  ASSERT_TRUE(good);

  Bytes badPadding = *good;
  // CBC: flipping the penultimate block's last byte flips the final plain byte, which is a
  // padding byte; xor with 0xff makes it at least 0xe0, never a valid pad length.
  badPadding[badPadding.size() - AES_BLOCK_BYTES - 1] ^= 0xff;
  Bytes truncated(good->begin(), good->end() - 1);

  EXPECT_FALSE(Aes256CbcDecrypt(key, iv, badPadding));
  EXPECT_FALSE(Aes256CbcDecrypt(key, iv, truncated));
  EXPECT_FALSE(Aes256CbcDecrypt(key, iv, Bytes{}));
  EXPECT_FALSE(Aes256CbcDecrypt(Bytes(31, 7), iv, *good));
  EXPECT_FALSE(Aes256CbcDecrypt(key, Bytes(15, 9), *good));
  EXPECT_FALSE(Aes256CbcEncrypt(Bytes(16, 7), iv, AsBytes("x")));
}

// RFC 4648, section 10.
TEST(Crypto, Base64MatchesTheRfcVectorsBothWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
    const auto decoded = Base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    // The "=" padding is not data, whatever EVP_DecodeBlock's count says.
    EXPECT_EQ(AsText(*decoded), plain) << encoded;
  }
  const Bytes all = [] {
    Bytes b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
  }();
  const std::string text = Base64Encode(all);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Base64Decode(text), all);
}

TEST(Crypto, Base64RejectsAnythingButCanonicalText) {
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", " Zm9v", "Zm 9v", "Zm9v====", "Zg==Zg==",
                               "Zm-v", "Zm_v", "Zm9\xc3\xa9"})
    EXPECT_FALSE(Base64Decode(bad)) << '"' << bad << '"';
}

TEST(Crypto, Utf8CheckRejectsIllFormedText) {
  EXPECT_TRUE(IsUtf8(std::string_view("")));
  EXPECT_TRUE(IsUtf8(std::string_view("plain ascii")));
  EXPECT_TRUE(IsUtf8(std::string_view("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80")));  // "été 😀"
  for (std::string_view bad : {"\xff", "\xc3", "\xc0\xaf" /* overlong '/' */, "\xed\xa0\x80" /* surrogate */,
                               "\xf4\x90\x80\x80" /* above U+10FFFF */, "ok\x80"})
    EXPECT_FALSE(IsUtf8(bad)) << Hex(AsBytes(bad));
}

TEST(Crypto, HexDecodeTakesEitherCaseAndNothingElse) {
  EXPECT_EQ(HexDecode("5A17c3"), (Bytes{0x5a, 0x17, 0xc3}));
  EXPECT_FALSE(HexDecode("5a1"));
  EXPECT_FALSE(HexDecode("5g"));
}

}  // namespace
}  // namespace quintaro::crypto
