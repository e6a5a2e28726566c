#pragma once

#include "document/OpenDocument.h"
#include "document/RecoveryWriter.h"
#include "quarvel/application/ClosingQuestion.h"

#include <functional>
#include <memory>
#include <vector>

namespace quarvel::app {

// What the application keeps about unsaved edits: one part of it.
struct UnsavedWork {
    // The question about unsaved changes when the window closes.
    ClosingQuestion closing;
    // What waits for the documents saved before it (after_unsaved_question's Save).
    std::function<void()> after_saving;
    // The documents the question was about: what waits runs once none of them is unsaved.
    std::vector<document::DocumentHandle> after_saving_documents;
    // Keeps a copy of each document's unsaved edits (application/Recovery.cpp); none without
    // a recovery folder.
    std::unique_ptr<document::RecoveryWriter> recovery;
};

}
