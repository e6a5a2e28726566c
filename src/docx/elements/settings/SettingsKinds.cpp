// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/settings/ProtectionSetting.h"
#include "docx/elements/settings/Settings.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(WriteProtection)
QUARVEL_KIND_OPS(DocumentProtection)
QUARVEL_KIND_OPS(Settings)

}
