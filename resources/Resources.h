#pragma once
// Pictures compiled into the program.
#include <cstddef>

namespace tracinor {

// The report templates' logo: the product-name banner, 433 x 66, JPEG.
extern const unsigned char kRpImage4JpegData[];
extern const std::size_t kRpImage4JpegSize;

} // namespace tracinor
