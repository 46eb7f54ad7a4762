#pragma once

#include <optional>
#include <QStringView>

namespace mirvo::store {

// The leading decimal integer of a text, as a settings value is read: "250px" -> 250,
// " -3" -> -3; none when the text does not start with one.
[[nodiscard]] std::optional<int> leadingInteger(QStringView text);

} // namespace mirvo::store
