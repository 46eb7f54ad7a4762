#pragma once

#include "store/databasebridge.h"
#include "store/pacing.h"

#include <optional>
#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace mirvo::store {

// Libraries up to this size are drawn from in one query; larger ones by random position,
// keeping the draw uniform over the unlearned words.
inline constexpr qint64 overlayDirectDrawLimit = 2000;
inline constexpr int overlayPositionTries = 8;

// The overlay card's next word: one random word of `library` that is not learned in
// `language` (its columns by name), or none.
QCoro::Task<std::optional<QVariantMap>> fetchOverlayWord(
    DatabaseBridge& db, qint64 library, QString language, Random random);

} // namespace mirvo::store
