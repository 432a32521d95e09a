#include "codec/epdc_text_encoding.hpp"

#include <algorithm>
#include <iterator>

namespace {

struct Language_Name {
  uint16_t id;
  const char *name;
};

// The name of each primary language (its sublanguages not listed below).
constexpr Language_Name primary_names[] = {
    {0x01, "ar_AA"}, {0x02, "bg_BG"}, {0x03, "ca_ES"}, {0x04, "zh_CN"}, {0x05, "cs_CZ"},
    {0x06, "da_DK"}, {0x07, "de_DE"}, {0x08, "el_GR"}, {0x09, "en_US"}, {0x0A, "es_ES"},
    {0x0B, "fi_FI"}, {0x0C, "fr_FR"}, {0x0D, "he_IL"}, {0x0E, "hu_HU"}, {0x0F, "is_IS"},
    {0x10, "it_IT"}, {0x11, "ja_JP"}, {0x12, "ko_KR"}, {0x13, "nl_NL"}, {0x14, "no_NO"},
    {0x15, "pl_PL"}, {0x16, "pt_BR"}, {0x18, "ro_RO"}, {0x19, "ru_RU"}, {0x1A, "hr_HR"},
    {0x1B, "sk_SK"}, {0x1C, "sq_AL"}, {0x1D, "sv_SE"}, {0x1E, "th_TH"}, {0x1F, "tr_TR"},
    {0x21, "id_ID"}, {0x22, "uk_UA"}, {0x24, "sl_SI"}, {0x25, "et_EE"}, {0x26, "lv_LV"},
    {0x27, "lt_LT"}, {0x2D, "eu_AD"}, {0x36, "af_ZA"}, {0x38, "fo_FO"},
};

// Full identifiers with a name of their own, ascending.
constexpr Language_Name sublanguage_names[] = {
    {0x0801, "ar_IQ"}, {0x0C01, "ar_EG"}, {0x1001, "ar_LY"}, {0x1401, "ar_DZ"}, {0x1801, "ar_MA"},
    {0x1C01, "ar_TN"}, {0x2001, "ar_OM"}, {0x2401, "ar_YE"}, {0x4001, "ar_SY"}, {0x4401, "ar_JO"},
    {0x4801, "ar_LB"}, {0x4C01, "ar_KW"}, {0x5001, "ar_AE"}, {0x5401, "ar_BH"}, {0x5801, "ar_QA"},
    {0x0404, "zh_TW"}, {0x0C04, "zh_HK"}, {0x1004, "zh_SG"}, {0x0807, "de_CH"}, {0x0C07, "de_AT"},
    {0x1007, "de_LU"}, {0x1407, "de_LI"}, {0x0809, "en_GB"}, {0x0C09, "en_AU"}, {0x1009, "en_CA"},
    {0x1409, "en_NZ"}, {0x1809, "en_IE"}, {0x1C09, "en_ZA"}, {0x2009, "en_JM"}, {0x080A, "es_MX"},
    {0x100A, "es_GT"}, {0x140A, "es_CR"}, {0x180A, "es_PA"}, {0x1C0A, "es_DO"}, {0x200A, "es_VE"},
    {0x240A, "es_CO"}, {0x400A, "es_PE"}, {0x440A, "es_AR"}, {0x480A, "es_EC"}, {0x4C0A, "es_CL"},
    {0x500A, "es_UY"}, {0x540A, "es_PY"}, {0x580A, "es_BO"}, {0x080C, "fr_BE"}, {0x0C0C, "fr_CA"},
    {0x100C, "fr_CH"}, {0x140C, "fr_LU"}, {0x0810, "it_CH"}, {0x0813, "nl_BE"}, {0x0816, "pt_PT"},
};

template <size_t N> const char *find_name(const Language_Name (&table)[N], uint16_t id) {
  auto it = std::find_if(std::begin(table), std::end(table),
                         [id](const Language_Name &n) { return n.id == id; });
  return it == std::end(table) ? nullptr : it->name;
}

} // namespace

const char *locale_name_for_langid(uint16_t langid) {
  const char *primary = find_name(primary_names, uint16_t(langid & 0x3FF));
  if (primary == nullptr)
    return "C";
  const char *full = find_name(sublanguage_names, langid);
  return full ? full : primary;
}

const char *locale_name_for_langids(uint16_t user, uint16_t system) {
  return locale_name_for_langid(user != 0 ? user : system);
}
