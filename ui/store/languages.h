#pragma once

#include <array>

namespace mirvo::store {

struct Language
{
    const char16_t* code;
    const char16_t* name;
};

// The learner languages in the order the language picker lists them. Ukrainian is "ua".
inline constexpr std::array<Language, 14> LANGUAGES{{
    {u"ru", u"Russian"},
    {u"ua", u"Ukrainian"},
    {u"pl", u"Polish"},
    {u"de", u"German"},
    {u"fr", u"French"},
    {u"es", u"Spanish"},
    {u"pt", u"Portuguese"},
    {u"it", u"Italian"},
    {u"tr", u"Turkish"},
    {u"ar", u"Arabic"},
    {u"zh", u"Chinese"},
    {u"ja", u"Japanese"},
    {u"ko", u"Korean"},
    {u"vi", u"Vietnamese"},
}};

} // namespace mirvo::store
