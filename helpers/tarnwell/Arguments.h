// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace Tarnwell {

// The one argument is a byte count: plain decimal digits that fit in 64
// bits. No sign, blank, prefix or second argument is accepted, so a caller
// that got the count wrong learns it before anything is done.
std::optional<std::uint64_t> ParseByteCount(int argc, const char* const* argv);

}
