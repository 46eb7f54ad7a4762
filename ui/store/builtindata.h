#pragma once

#include <array>
#include <QList>
#include <QString>
#include <QStringView>

namespace mirvo::store {

struct BuiltinWord
{
    QString en;
    QString ru;
    QString tr; // IPA between slashes
};

struct BuiltinLibrary
{
    QString level; // "A1" ... "C2"
    QString name; // "A1: Beginner" ...
    QList<BuiltinWord> words;
};

struct LevelInfo
{
    const char16_t* level;
    const char16_t* name;
    const char16_t* color;
};

// The six graded libraries in seeding order, with their level names and card colours.
inline constexpr std::array<LevelInfo, 6> LEVELS{{
    {u"A1", u"Beginner", u"#3FB950"},
    {u"A2", u"Elementary", u"#3FB950"},
    {u"B1", u"Intermediate", u"#D29922"},
    {u"B2", u"Upper Intermediate", u"#D29922"},
    {u"C1", u"Advanced", u"#F85149"},
    {u"C2", u"Proficiency", u"#F85149"},
}};

inline constexpr char16_t customLibraryColor[] = u"#58A6FF";
inline constexpr char16_t customLibraryLabel[] = u"Custom library";

// LEVEL_NAMES and LEVEL_COLORS: the name and colour of a level code, empty when unknown.
[[nodiscard]] QString levelName(QStringView level);
[[nodiscard]] QString levelColor(QStringView level);

// BUILTIN_LIBRARIES: parsed from the compiled-in data files on first use, then shared.
[[nodiscard]] const QList<BuiltinLibrary>& builtinLibraries();

// Parses one library file (header "en<TAB>ru<TAB>tr", one entry per line).
[[nodiscard]] QList<BuiltinWord> parseLibraryFile(const QByteArray& utf8);

} // namespace mirvo::store
