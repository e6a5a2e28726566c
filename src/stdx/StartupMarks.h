#pragma once

#include <string_view>

// The phases of start-up for developers: with QUARVEL_DEBUG set, each phase's first mark is
// written as "start-up: PHASE at N ms", counted from the program's entry (the first mark).
// Any thread may mark; a phase marked again later is not written again, and nothing is after
// the phase "whole document shown".
namespace quarvel::stdx {

void startup_mark(std::string_view phase);

}
