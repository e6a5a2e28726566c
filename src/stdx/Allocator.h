#pragma once

namespace quarvel::stdx {

// Keeps freed memory in the process instead of handing it back to the system after every
// large free: documents are read into many small records, and returning and faulting the
// pages back in on every open costs more than the reading itself.
void tune_allocator();

// Hands the memory that lies free in the heap back to the system: after a document closed,
// whose blocks the tuning above would otherwise keep.
void give_back_memory();

}
