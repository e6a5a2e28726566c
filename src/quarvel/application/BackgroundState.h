#pragma once

#include "document/DefinedTerms.h"
#include "document/OpenDocument.h"
#include "quarvel/AssistantState.h"
#include "quarvel/RedlineWork.h"
#include "quarvel/application/Pump.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quarvel::app {

class MatterDownloads;

// What the background pump and the workers it starts keep between frames: one part of the
// application.
struct BackgroundState {
    // The defined terms of the open documents, kept current by the pump.
    document::DefinedTerms defined_terms;
    AssistantState assistant;
    UpdateState update_state;
    // Redlines built on a worker, opened on the window's thread.
    RedlineWork redline_work;
    // The open-matter downloads, made by the matter dialog's first OK
    // (uis/modals/MatterDownload.h); the pump takes their results.
    std::shared_ptr<MatterDownloads> matter_downloads;
};

}
