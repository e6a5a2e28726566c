#pragma once

#include "stdx/ByteReader.h"

namespace quarvel::doc {

// The streams of a .doc file are read through the one bounded reader.
using stdx::ByteReader;
using stdx::ByteSpan;

}
