#pragma once

#include "rendering/Styled.h"
#include "rendering/ListLabels.h"

namespace quarvel::rendering {

// The styled document and the list labels of its numbered body paragraphs, by block id.
struct Numbered {
    Styled styled;
    ListLabels labels;
};

}
