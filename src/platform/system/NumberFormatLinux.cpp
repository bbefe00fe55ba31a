// Amounts on Linux: ICU's symbols of the environment's locale give the group separator.
#include "platform/system/NumberFormat.h"

#include <memory>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/system/NumberGrouping.h"

namespace quintaro {

namespace {
std::string g_override;
std::unique_ptr<icu::DecimalFormat> g_format;
std::string g_formatLocale;

icu::DecimalFormat* Formatter() {
  std::string want = g_override.empty() ? EnvironmentNumberLocale() : g_override;
  if (want.empty()) want = "en_US";
  if (g_format && g_formatLocale == want) return g_format.get();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc(want.c_str());
  // Latin digits everywhere (the meters' seven-segment face has no others), with the separator the
  // locale uses beside Latin digits.
  loc.setKeywordValue("numbers", "latn", status);
  status = U_ZERO_ERROR;
  auto* symbols = new icu::DecimalFormatSymbols(loc, status);
  if (U_FAILURE(status)) {
    delete symbols;
    status = U_ZERO_ERROR;
    symbols = new icu::DecimalFormatSymbols(icu::Locale("en_US"), status);
  }
  // Always groups of three, with the locale's separator: the "#,###0" form, whatever the locale's
  // own grouping habits are.
  auto fmt = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0"), symbols, status);
  if (U_FAILURE(status)) return nullptr;
  fmt->setGroupingUsed(true);
  fmt->setMinimumGroupingDigits(1);
  g_format = std::move(fmt);
  g_formatLocale = want;
  return g_format.get();
}
}  // namespace

std::string FormatAmount(std::int64_t value) {
  icu::DecimalFormat* f = Formatter();
  if (!f) return std::to_string(value);
  icu::UnicodeString u;
  f->format(static_cast<int64_t>(value), u);
  std::string out;
  u.toUTF8String(out);
  return out;
}

void SetNumberLocale(std::string_view locale) { g_override = std::string(locale); }

}  // namespace quintaro
