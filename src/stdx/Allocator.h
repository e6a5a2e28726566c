#pragma once

namespace quarvel::stdx {

// Keeps freed memory in the process instead of handing it back to the system after every
// large free: documents are read into many small records, and returning and faulting the
// pages back in on every open costs more than the reading itself.
void tune_allocator();

}
