/*
 * Checks that values written through SecurePrefs come back unchanged, and that an entry failing
 * its check reads as the default without being altered. Most tests drive a SecurePrefs over an
 * in-memory store and compare two views: the typed getters, and the raw text found under the
 * hashed key name. A value travels as text with its MD5 tag appended, then AES-CBC, then Base64;
 * reading undoes these steps and checks the tag. The rejection table spoils that chain at
 * different stages. The last tests cover the layers above: number parsing, and the key table that
 * supplies defaults and allowed ranges.
 */
#include "game/SecurePrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <variant>

#include "game/PrefKeys.h"
#include "platform/system/BuildSettings.h"

namespace quintaro {
namespace {

using crypto::Bytes;

// An MD5 digest in hex is 32 characters. The ranges are spelled out because std::isxdigit would
// also accept upper case, which a stored key name must not contain.
bool IsLowerHex32(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty store.
class SecurePrefsTest : public testing::Test {
 protected:
  MemoryStore store;
  // Must stay below store: members are initialised in declaration order and destroyed in reverse,
  // so the store is alive for as long as prefs is.
  SecurePrefs prefs{store};

  // Looks the entry up by its hashed name and returns the stored text still encrypted, so tests
  // can compare or copy entries without going through a check.
  std::string Raw(std::string_view key) { return store.GetString(SecurePrefs::StoreKey(key)); }
  // Writes text as it stands under the hashed name, with no encryption or tag added. This is how
  // unsound entries get into the store.
  void PutRaw(std::string_view key, const std::string& stored) { store.SetString(SecurePrefs::StoreKey(key), stored); }
};

// --- Round trips ------------------------------------------------------------------------

using Value = std::variant<std::int32_t, std::int64_t, float, std::string>;
// The alternative held by the variant decides which setter and getter are exercised, so an int32
// and an int64 of equal value are different cases.
struct RoundTrip {
  const char* name;
  Value value;
};
// GoogleTest uses this to print the parameter, so a failure shows the case name.
std::ostream& operator<<(std::ostream& os, const RoundTrip& c) { return os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class RoundTrips : public SecurePrefsTest, public testing::WithParamInterface<RoundTrip> {};

// The cases sit at the edges of each type: 5'000'000'000 is past 2^32, and 3.4e38 is just below
// the largest float. StringLooksLikeATag is 32 hex letters, so its plain text is 64 hex characters
// and only the last 32 may be taken as the tag. Case names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Types, RoundTrips,
    testing::Values(RoundTrip{"IntZero", std::int32_t{0}}, RoundTrip{"IntNegative", std::int32_t{-17}},
                    RoundTrip{"IntMin", std::numeric_limits<std::int32_t>::min()},
                    RoundTrip{"IntMax", std::numeric_limits<std::int32_t>::max()},
                    RoundTrip{"LongAbove32Bits", std::int64_t{5'000'000'000}},
                    RoundTrip{"LongMin", std::numeric_limits<std::int64_t>::min()},
                    RoundTrip{"LongMax", std::numeric_limits<std::int64_t>::max()},
                    RoundTrip{"FloatTenth", 0.1f}, RoundTrip{"FloatNegative", -3.75f}, RoundTrip{"FloatHuge", 3.4e38f},
                    RoundTrip{"FloatTiny", std::numeric_limits<float>::denorm_min()},
                    RoundTrip{"FloatInfinity", std::numeric_limits<float>::infinity()},
                    RoundTrip{"StringTruth", std::string("True")}, RoundTrip{"StringReels", std::string("6|16|4")},
                    RoundTrip{"StringDateTime", std::string("2026-12-23 10:00:00")},
                    RoundTrip{"StringEmoji", std::string("\xf0\x9f\x98\x80 lucky \xc3\xa9")},
                    RoundTrip{"StringLong", std::string(1000, 'z')},
                    RoundTrip{"StringLooksLikeATag", std::string(32, 'a')}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(RoundTrips, ReadsBackWhatWasWritten) {
  const Value& v = GetParam().value;
  if (auto* i = std::get_if<std::int32_t>(&v)) {
    ASSERT_TRUE(prefs.SetInt("k", *i));
    // The default 12345 is not among the tabled values, so a read that silently fell back to it
    // would fail here.
    EXPECT_EQ(prefs.GetInt("k", 12345), *i);
    // An int is stored as plain decimal text, so the long getter can read it as well.
    EXPECT_EQ(prefs.GetLong("k", 12345), *i);
  } else if (auto* l = std::get_if<std::int64_t>(&v)) {
    ASSERT_TRUE(prefs.SetLong("k", *l));
    EXPECT_EQ(prefs.GetLong("k", 12345), *l);
  } else if (auto* f = std::get_if<float>(&v)) {
    ASSERT_TRUE(prefs.SetFloat("k", *f));
    // Exact comparison is intended: the text form has to parse back to the very same float, down
    // to the smallest denormal.
    EXPECT_EQ(prefs.GetFloat("k", 12345.f), *f);
  } else {
    const auto& s = std::get<std::string>(v);
    ASSERT_TRUE(prefs.SetString("k", s));
    EXPECT_EQ(prefs.GetString("k", "default"), s);
  }
}

// Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ would fail even on a
// correct read. The default of 1 makes a fallback visible.
TEST_F(SecurePrefsTest, NotANumberRoundTripsToo) {
  prefs.SetFloat("k", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(prefs.GetFloat("k", 1.f)));
}

// --- The stored form --------------------------------------------------------------------

TEST_F(SecurePrefsTest, AnEntryIsAHexKeyAndBase64TextOfValuePlusTag) {
  // Reading before the write matters: if the miss were remembered, the read after SetInt would
  // still give 0.
  EXPECT_EQ(prefs.GetInt("SpinCount", 0), 0);
  prefs.SetInt("SpinCount", 7);
  EXPECT_EQ(prefs.GetInt("SpinCount", 0), 7);

  const auto entries = store.AllEntries();
  ASSERT_EQ(entries.size(), 1u);
  const auto& [key, value] = entries[0];
  EXPECT_TRUE(IsLowerHex32(key)) << key;
  const auto cipher = crypto::Base64Decode(value);
  ASSERT_TRUE(cipher) << value;
  // CBC output comes in 16-byte blocks. Here "7" plus a 32-character tag is 33 bytes, which
  // padding brings to 48.
  EXPECT_EQ(cipher->size() % 16, 0u);
  // Decrypt hands back the value with the tag still attached; separating and checking them is left
  // to the reading side.
  EXPECT_EQ(SecurePrefs::Decrypt(value), "7" + SecurePrefs::MakeHash("7"));
}

TEST_F(SecurePrefsTest, FollowsTheDerivationRulesOfTheBuildSettings) {
  // Rebuild key name, AES key and IV from the settings by the rules, independently of the
  // class, and read its entry with them. Nothing here is printed.
  const Bytes salt = crypto::HexDecode(settings::PrefsSaltHex()).value();
  const std::string saltForKey =
      crypto::Base64Encode(crypto::Pbkdf2HmacSha1(crypto::AsBytes(settings::PrefsKeyPhrase()), salt, 1000, 16));
  // 16 bytes make five full groups of three and one byte over, so Base64 gives 6 * 4 = 24
  // characters ending in "==". That padding is part of the text hashed into key names, so dropping
  // it would rename every entry.
  ASSERT_EQ(saltForKey.size(), 24u);
  EXPECT_EQ(saltForKey.substr(22), "==");
  // One 48-byte derivation supplies both secrets: the first 32 bytes are the AES-256 key and the
  // last 16 the IV. Swapping the order or deriving them separately would make existing entries
  // unreadable.
  const Bytes stream = crypto::Pbkdf2HmacSha1(crypto::AsBytes(settings::PrefsValuePhrase()), salt, 1000, 48);
  const Bytes key(stream.begin(), stream.begin() + 32), iv(stream.begin() + 32, stream.end());

  prefs.SetString("Reel1", "6|16|4");
  // The salt text goes after the key name; the reverse order would give a different hash and miss
  // the entry.
  const std::string storeKey = crypto::Md5Hex("Reel1" + saltForKey);
  EXPECT_EQ(SecurePrefs::StoreKey("Reel1"), storeKey);
  const auto plain = crypto::Aes256CbcDecrypt(key, iv, crypto::Base64Decode(store.GetString(storeKey)).value());
  ASSERT_TRUE(plain);
  EXPECT_EQ(crypto::AsText(*plain), "6|16|4" + crypto::Md5Hex("6|16|4"));
}

TEST_F(SecurePrefsTest, EqualValuesGiveEqualStoredTextAndKeysAreCaseSensitive) {
  prefs.SetInt("Bet", 3);
  prefs.SetInt("bet", 3);
  prefs.SetInt("BET", 1);
  EXPECT_EQ(store.AllEntries().size(), 3u);
  // The key name plays no part in the encrypted text, so only the value decides it. A random IV
  // for each write would break this equality.
  EXPECT_EQ(Raw("Bet"), Raw("bet"));
  EXPECT_NE(Raw("Bet"), Raw("BET"));
  EXPECT_EQ(prefs.GetInt("Bet", 0), 3);
  EXPECT_EQ(prefs.GetInt("BET", 0), 1);
}

// --- What the game's reads of it see ----------------------------------------------------

TEST_F(SecurePrefsTest, ACreditAbove32BitsSurvivesTheStartUpRule) {
  // Takes the larger of two reads of one entry. With no entry they give 0 and 300, so the result
  // is 300; with a stored 0 both give 0, so the 300 does not come back.
  const auto startUpCredit = [&] { return std::max(prefs.GetLong("Credit", 0), std::int64_t{prefs.GetInt("Credit", 300)}); };
  EXPECT_EQ(startUpCredit(), 300);
  // 2147483647 + 1000 = 2147484647, which no int32 can hold. The int read therefore falls back to
  // 300, and the long read wins the max.
  const std::int64_t n = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1000;
  prefs.SetLong("Credit", n);
  EXPECT_EQ(prefs.GetLong("Credit", 0), n);
  EXPECT_EQ(prefs.GetInt("Credit", 300), 300);
  EXPECT_EQ(startUpCredit(), n);
  prefs.SetLong("Credit", 0);
  EXPECT_EQ(startUpCredit(), 0) << "a stored 0 stays 0";
}

// The entry exists and passes its check, so LookUp says Found, yet the getters return their
// defaults. Code that must tell empty from absent has to use LookUp.
TEST_F(SecurePrefsTest, AnEmptyValueReadsAsMissing) {
  prefs.SetString("banner", "");
  EXPECT_EQ(prefs.GetString("banner", "x"), "x");
  EXPECT_EQ(prefs.GetInt("banner", 4), 4);
  EXPECT_EQ(prefs.LookUp("banner").status, SecurePrefs::Status::Found);
}

TEST_F(SecurePrefsTest, TextThatIsNotTheTypeReadsAsTheDefault) {
  prefs.SetString("Bet", "three");
  EXPECT_EQ(prefs.GetInt("Bet", 3), 3);
  // The entry itself is sound; only the parse decides. "1.5" is refused as an int rather than cut
  // to 1, while the float getter accepts the same text.
  prefs.SetString("Bet", "1.5");
  EXPECT_EQ(prefs.GetInt("Bet", 3), 3);
  EXPECT_EQ(prefs.GetFloat("Bet", 0.f), 1.5f);
}

// The bytes 0xff and 0xfe cannot occur in UTF-8. Reading rejects such text even with a correct
// tag, so the setter has to return false and leave the store untouched.
TEST_F(SecurePrefsTest, AValueThatIsNotUtf8IsRefusedNotWrittenUnreadable) {
  EXPECT_FALSE(prefs.SetString("k", "\xff\xfe"));
  EXPECT_TRUE(store.AllEntries().empty());
}

TEST_F(SecurePrefsTest, DeleteKeyRemovesOnlyItsEntry) {
  prefs.SetInt("Bet", 2);
  prefs.SetInt("OpenCount", 9);
  // Written under a plain name, not a hashed one, to show that DeleteAll clears the whole store
  // and not just entries made through prefs.
  store.SetString("not ours", "kept until DeleteAll");
  prefs.DeleteKey("Bet");
  EXPECT_EQ(prefs.GetInt("Bet", 3), 3);
  EXPECT_EQ(prefs.GetInt("OpenCount", 0), 9);
  prefs.DeleteAll();
  EXPECT_TRUE(store.AllEntries().empty());
}

// --- Entries that fail their check ------------------------------------------------------

std::string WithBadPadding(const std::string& stored) {
  Bytes c = crypto::Base64Decode(stored).value();
  // In CBC, each ciphertext byte is XORed into the same position of the next block's plain text.
  // The byte 17 from the end therefore lands on the last padding byte: for Good(), 0x0f becomes
  // 0xf0, more than a 16-byte block allows. This needs at least two blocks, which any tagged value
  // has.
  c[c.size() - 17] ^= 0xff;  // flips the final padding byte to 0xe0 or above
  return crypto::Base64Encode(c);
}

// Swaps one Base64 letter for another, so the text still decodes to the same length. Only the
// first cipher block changes; Good() has three, so its padding survives and a later check has to
// catch the damage.
std::string Tampered(std::string stored) {
  stored[4] = stored[4] == 'A' ? 'B' : 'A';
  return stored;
}

// Encrypts raw bytes directly, because SetString refuses text that is not UTF-8 and could not
// produce such an entry.
std::string EncryptBytes(const std::string& bytes) { return crypto::Base64Encode(SecurePrefs::Encrypt(crypto::AsBytes(bytes))); }

// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct Rejection {
  const char* name;
  // A function rather than a string, so the encryption runs inside the test and not while the
  // table is being registered.
  std::function<std::string()> stored;  // what is put under the key "Bet" in the platform store
  SecurePrefs::Status status = SecurePrefs::Status::Rejected;
};
std::ostream& operator<<(std::ostream& os, const Rejection& c) { return os << c.name; }

// A sound entry for "Bet" = 1; the cases below spoil it or build their own.
const std::string& Good() {
  // Built once, in a store of its own, so the test's store stays untouched. The result works in
  // any other store because the key and IV come from the build settings.
  static const std::string good = [] {
    MemoryStore s;
    SecurePrefs p(s);
    p.SetInt("Bet", 1);
    return s.GetString(SecurePrefs::StoreKey("Bet"));
  }();
  return good;
}

class Rejections : public SecurePrefsTest, public testing::WithParamInterface<Rejection> {};

// Each case is meant to fail for one reason. NotUtf8 carries the correct tag for its byte, so only
// the encoding is at fault, and UpperCaseTag differs from a sound entry only in letter case.
// Twenty bytes are not a multiple of 16, and "short" has no room for a 32-character tag. Empty
// text counts as Missing, not Rejected.
INSTANTIATE_TEST_SUITE_P(
    Entries, Rejections,
    testing::Values(
        Rejection{"Empty", [] { return std::string(); }, SecurePrefs::Status::Missing},
        Rejection{"TamperedCipherText", [] { return Tampered(Good()); }},
        Rejection{"GarbledBase64", [] { return std::string("not*base64!"); }},
        Rejection{"Base64WithLineBreak", [] { return Good().substr(0, 20) + "\n" + Good().substr(20); }},
        Rejection{"NotWholeBlocks", [] { return crypto::Base64Encode(Bytes(20, 0x42)); }},
        Rejection{"BadPadding", [] { return WithBadPadding(Good()); }},
        Rejection{"ShortText", [] { return SecurePrefs::Encrypt(std::string_view("short")); }},
        Rejection{"TagOnlyButWrong", [] { return SecurePrefs::Encrypt(std::string_view(std::string(32, 'f'))); }},
        Rejection{"WrongTag", [] { return SecurePrefs::Encrypt(std::string_view("1" + SecurePrefs::MakeHash("2"))); }},
        Rejection{"UpperCaseTag", [] { return SecurePrefs::Encrypt(std::string_view("1" + Upper(SecurePrefs::MakeHash("1")))); }},
        Rejection{"NotUtf8", [] { return EncryptBytes("\xff" + crypto::Md5Hex(std::string_view("\xff"))); }},
        Rejection{"OtherSecrets", [] {
                    // The value and tag are right but the key and IV are not, so decryption yields
                    // garbage. Whether the padding or a later check catches it, the status is the
                    // same.
                    const auto c = crypto::Aes256CbcEncrypt(Bytes(32, 1), Bytes(16, 2),
                                                            crypto::AsBytes("1" + SecurePrefs::MakeHash("1")));
                    return crypto::Base64Encode(*c);
                  }}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(Rejections, ReadsAsTheDefaultAndStaysInTheStore) {
  const std::string stored = GetParam().stored();
  PutRaw("Bet", stored);
  // The sound entry holds 1 and the default is 3, so a spoiled entry that slipped through could
  // not pass for the default.
  EXPECT_EQ(prefs.GetInt("Bet", 3), 3);
  EXPECT_EQ(prefs.GetString("Bet", "d"), "d");
  EXPECT_EQ(prefs.GetSecurityValue("Bet"), "");
  EXPECT_EQ(prefs.LookUp("Bet").status, GetParam().status);
  EXPECT_EQ(Raw("Bet"), stored) << "a read never rewrites or removes the entry";
}

// Guards the table above: if Good() were itself unsound, the cases that spoil it would be rejected
// for the wrong reason and still pass.
TEST_F(SecurePrefsTest, TheGoodEntryOfTheRejectionTableIsGood) {
  PutRaw("Bet", Good());
  EXPECT_EQ(prefs.GetInt("Bet", 3), 1);
}

TEST_F(SecurePrefsTest, AnEntryCopiedUnderAnotherKeyReadsThere) {
  // The tag covers the value only and the IV is fixed, so a copied entry is exactly what
  // writing the same value under the other key would have stored: it cannot be told apart.
  prefs.SetLong("WinAll", 99999);
  PutRaw("Credit", Raw("WinAll"));
  EXPECT_EQ(prefs.GetLong("Credit", 300), 99999);
}

// --- Number text forms ------------------------------------------------------------------

TEST(PrefText, IntegerParseTakesSpaceAndSignAndNothingElse) {
  // An empty optional means the text is refused. The limits are tested on both sides: 2147483647
  // parses and 2147483648 does not, so overflow neither wraps nor clamps.
  const std::pair<std::string_view, std::optional<std::int32_t>> ints[] = {
      {"42", 42},         {" \t42\r\n", 42},   {"+7", 7},         {"-0", 0},
      {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", {}}, {"-2147483649", {}}, {"", {}},          {"  ", {}},
      {"+", {}},          {"+-1", {}},         {"--1", {}},       {"1.0", {}},
      {"0x10", {}},       {"1 2", {}},         {"1e3", {}},       {"\xd9\xa3", {}} /* Arabic-Indic three */,
  };
  for (const auto& [text, want] : ints) EXPECT_EQ(preftext::ParseInt(text), want) << '"' << text << '"';
  EXPECT_EQ(preftext::ParseLong("5000000000"), 5'000'000'000);
  EXPECT_EQ(preftext::ParseLong("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(preftext::ParseLong("9223372036854775808"), std::nullopt);
}

TEST(PrefText, FloatTextIsShortestAndParsesBack) {
  // 0.1f is really about 0.10000000149, but "0.1" is enough to parse back to the same float, so no
  // further digits are written.
  EXPECT_EQ(preftext::FromFloat(0.1f), "0.1");
  EXPECT_EQ(preftext::FromFloat(-2.5f), "-2.5");
  EXPECT_EQ(preftext::FromFloat(300.f), "300");
  // "inf" has to parse because an infinite float is stored that way. "1e50" is beyond the float
  // range and is refused rather than turned into infinity.
  const std::pair<std::string_view, std::optional<float>> floats[] = {
      {"0.1", 0.1f}, {" -2.5e3 ", -2500.f}, {"+1", 1.f}, {".5", 0.5f}, {"inf", std::numeric_limits<float>::infinity()},
      {"1e50", {}},  {"abc", {}},           {"1,5", {}}, {"", {}},     {"+-1", {}},
      {"0x1p3", {}},
  };
  for (const auto& [text, want] : floats) EXPECT_EQ(preftext::ParseFloat(text), want) << '"' << text << '"';
}

TEST(PrefKeys, TheTableHoldsEachKeyOnce) {
  const auto keys = GamePrefKeys();
  EXPECT_EQ(keys.size(), 14u);
  // Compares addresses, not contents. If a name appeared twice, the lookup could return only one
  // of the two rows and the other would fail. The loop variable must stay a reference for this to
  // work.
  for (const auto& k : keys) EXPECT_EQ(FindGamePrefKey(k.name), &k) << k.name;
  EXPECT_EQ(FindGamePrefKey("Credit")->type, PrefType::Long);
  EXPECT_EQ(FindGamePrefKey("credit"), nullptr);
  EXPECT_EQ(FindGamePrefKey("PendingSpin")->type, PrefType::String);
}

TEST(PrefKeys, KeyedReadsTakeTheTablesDefaultAndRange) {
  MemoryStore store;
  SecurePrefs prefs(store);
  struct Case {
    const char* stored;  // nullptr: no entry
    std::int32_t bet;
  };
  // A value outside 1..3 reads as the default and is not moved to the nearest bound: "0" gives 3,
  // where clamping would give 1.
  const Case cases[] = {{nullptr, 3}, {"2", 2}, {"1", 1}, {"0", 3}, {"4", 3}, {"-1", 3}, {"two", 3}};
  // The cases share one store, so each either overwrites the last entry or deletes it; the missing
  // case then holds wherever it stands in the list.
  for (const Case& c : cases) {
    if (c.stored) prefs.SetString(prefkey::BET, c.stored);
    else prefs.DeleteKey(prefkey::BET);
    EXPECT_EQ(prefs.GetInt(prefkey::BET), c.bet) << (c.stored ? c.stored : "missing");
  }
  EXPECT_EQ(prefs.GetLong(prefkey::CREDIT), 300);
  EXPECT_EQ(prefs.GetString(prefkey::IS_SOUND), "True");
  EXPECT_EQ(prefs.GetString(prefkey::PENDING_SPIN), "");
  // Money and counts are never negative; a balance beyond 32 bits is read whole.
  prefs.SetLong(prefkey::CREDIT, -5);
  EXPECT_EQ(prefs.GetLong(prefkey::CREDIT), 300);
  // Zero lies inside the allowed range, so a player who has run out keeps 0, while -5 above reads
  // as the default 300.
  prefs.SetLong(prefkey::CREDIT, 0);
  EXPECT_EQ(prefs.GetLong(prefkey::CREDIT), 0);
  prefs.SetLong(prefkey::CREDIT, 5'000'000'000);
  EXPECT_EQ(prefs.GetLong(prefkey::CREDIT), 5'000'000'000);
  prefs.SetInt(prefkey::SPIN_COUNT, -7);
  EXPECT_EQ(prefs.GetInt(prefkey::SPIN_COUNT), 0);
}

TEST(PrefKeys, DefaultsReadForPeople) {
  // The pair holds a reference, so DefaultReading is given the table's own key objects and not
  // copies.
  const std::pair<const PrefKey&, const char*> cases[] = {
      {prefkey::BET, "3"},
      {prefkey::IS_SOUND, "\"True\""},
      {prefkey::BANNER, "empty text"},
      {prefkey::AD, "current UTC time"},
      {prefkey::HOURLY, "current UTC time plus 10 minutes"},
      {prefkey::DAILY, "current UTC time plus 1 hour"},
      {prefkey::AUTHENTICATED, "nothing: the game never reads it"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(DefaultReading(key), text) << key.name;
}

}  // namespace
}  // namespace quintaro
