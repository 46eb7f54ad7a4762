/*
 * Keeps the application's name and window title in one place.
 */
#pragma once

namespace mirvo::host {

inline constexpr char productName[] = "Mirvo";
inline constexpr char windowTitle[] = "Mirvo - Learn English Words";

} // namespace mirvo::host
