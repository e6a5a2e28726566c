#include "translations/TranslationData.h"

#include <cstddef>
#include <iterator>

namespace quarvel::translations {

namespace {

constexpr TextEntry en_texts[] = {
#define KEY(key, text) TextEntry { key, text },
#include "translations/Keys.def"
};

constexpr TextEntry bg_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/bg.def"
};

constexpr TextEntry cs_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/cs.def"
};

constexpr TextEntry da_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/da.def"
};

constexpr TextEntry de_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/de.def"
};

constexpr TextEntry el_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/el.def"
};

constexpr TextEntry es_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/es.def"
};

constexpr TextEntry et_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/et.def"
};

constexpr TextEntry fi_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/fi.def"
};

constexpr TextEntry fr_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/fr.def"
};

constexpr TextEntry hi_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/hi.def"
};

constexpr TextEntry hr_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/hr.def"
};

constexpr TextEntry hu_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/hu.def"
};

constexpr TextEntry it_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/it.def"
};

constexpr TextEntry ja_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/ja.def"
};

constexpr TextEntry lt_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/lt.def"
};

constexpr TextEntry lv_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/lv.def"
};

constexpr TextEntry nl_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/nl.def"
};

constexpr TextEntry no_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/no.def"
};

constexpr TextEntry pl_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/pl.def"
};

constexpr TextEntry pt_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/pt.def"
};

constexpr TextEntry ro_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/ro.def"
};

constexpr TextEntry ru_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/ru.def"
};

constexpr TextEntry sk_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/sk.def"
};

constexpr TextEntry sl_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/sl.def"
};

constexpr TextEntry sr_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/sr.def"
};

constexpr TextEntry sv_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/sv.def"
};

constexpr TextEntry tr_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/tr.def"
};

constexpr TextEntry uk_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/uk.def"
};

constexpr TextEntry vi_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/vi.def"
};

constexpr TextEntry zh_texts[] = {
#define TR(key, text) TextEntry { key, text },
#include "translations/locales/zh.def"
};

constexpr bool keys_ascend(std::span<TextEntry const> entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!(entries[i - 1].key < entries[i].key))
            return false;
    }
    return true;
}

constexpr bool texts_present(std::span<TextEntry const> entries)
{
    for (auto const& entry : entries) {
        if (entry.key.empty() || entry.text.empty())
            return false;
    }
    return true;
}

// Both lists ascend, so one merge walk tells whether every key is an English key.
constexpr bool keys_within_english(std::span<TextEntry const> entries)
{
    std::span<TextEntry const> english { en_texts };
    std::size_t e = 0;
    for (auto const& entry : entries) {
        while (e < english.size() && english[e].key < entry.key)
            ++e;
        if (e == english.size() || english[e].key != entry.key)
            return false;
    }
    return true;
}

constexpr bool is_valid_locale(std::span<TextEntry const> entries)
{
    return keys_ascend(entries) && texts_present(entries) && keys_within_english(entries);
}

static_assert(keys_ascend(en_texts) && texts_present(en_texts), "Keys.def: keys must ascend byte-wise");
static_assert(std::size(en_texts) == 291);
static_assert(is_valid_locale(bg_texts), "locales/bg.def: keys must ascend and be English keys");
static_assert(is_valid_locale(cs_texts), "locales/cs.def: keys must ascend and be English keys");
static_assert(is_valid_locale(da_texts), "locales/da.def: keys must ascend and be English keys");
static_assert(is_valid_locale(de_texts), "locales/de.def: keys must ascend and be English keys");
static_assert(is_valid_locale(el_texts), "locales/el.def: keys must ascend and be English keys");
static_assert(is_valid_locale(es_texts), "locales/es.def: keys must ascend and be English keys");
static_assert(is_valid_locale(et_texts), "locales/et.def: keys must ascend and be English keys");
static_assert(is_valid_locale(fi_texts), "locales/fi.def: keys must ascend and be English keys");
static_assert(is_valid_locale(fr_texts), "locales/fr.def: keys must ascend and be English keys");
static_assert(is_valid_locale(hi_texts), "locales/hi.def: keys must ascend and be English keys");
static_assert(is_valid_locale(hr_texts), "locales/hr.def: keys must ascend and be English keys");
static_assert(is_valid_locale(hu_texts), "locales/hu.def: keys must ascend and be English keys");
static_assert(is_valid_locale(it_texts), "locales/it.def: keys must ascend and be English keys");
static_assert(is_valid_locale(ja_texts), "locales/ja.def: keys must ascend and be English keys");
static_assert(is_valid_locale(lt_texts), "locales/lt.def: keys must ascend and be English keys");
static_assert(is_valid_locale(lv_texts), "locales/lv.def: keys must ascend and be English keys");
static_assert(is_valid_locale(nl_texts), "locales/nl.def: keys must ascend and be English keys");
static_assert(is_valid_locale(no_texts), "locales/no.def: keys must ascend and be English keys");
static_assert(is_valid_locale(pl_texts), "locales/pl.def: keys must ascend and be English keys");
static_assert(is_valid_locale(pt_texts), "locales/pt.def: keys must ascend and be English keys");
static_assert(is_valid_locale(ro_texts), "locales/ro.def: keys must ascend and be English keys");
static_assert(is_valid_locale(ru_texts), "locales/ru.def: keys must ascend and be English keys");
static_assert(is_valid_locale(sk_texts), "locales/sk.def: keys must ascend and be English keys");
static_assert(is_valid_locale(sl_texts), "locales/sl.def: keys must ascend and be English keys");
static_assert(is_valid_locale(sr_texts), "locales/sr.def: keys must ascend and be English keys");
static_assert(is_valid_locale(sv_texts), "locales/sv.def: keys must ascend and be English keys");
static_assert(is_valid_locale(tr_texts), "locales/tr.def: keys must ascend and be English keys");
static_assert(is_valid_locale(uk_texts), "locales/uk.def: keys must ascend and be English keys");
static_assert(is_valid_locale(vi_texts), "locales/vi.def: keys must ascend and be English keys");
static_assert(is_valid_locale(zh_texts), "locales/zh.def: keys must ascend and be English keys");

constexpr LocaleTexts locales[] = {
#define LOCALE(code, language, offered) LocaleTexts { #code, language, offered, code##_texts },
#include "translations/Locales.def"
};

static_assert(std::size(locales) == 31);

}

std::span<TextEntry const> english_texts()
{
    return en_texts;
}

std::span<LocaleTexts const> locale_texts()
{
    return locales;
}

LocaleTexts const* find_locale_texts(std::string_view code)
{
    for (auto const& locale : locales) {
        if (locale.code == code)
            return &locale;
    }
    return nullptr;
}

}
