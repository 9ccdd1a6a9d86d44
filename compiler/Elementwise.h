// Element-wise representations: quoted literals that spell a bit pattern as characters ("8" or
// no format character), hexadecimal digits ("4") or binary digits ("1"). Standing alone one is a
// 64-bit set; after "стр1", "стр4" or "стр8" it is an array, built by
// CVMArray(representation, width) (vm/CVMArray.h, defined with these). Refusals are EGrammar.
#pragma once

#include <string_view>

#include "vm/CValue.h"

// The Set64 value of a set literal, read most significant digit first: the last character has
// position 0. At most 8 characters, 16 hexadecimal or 64 binary digits fit.
CValue FromElementwise(std::string_view representation);
