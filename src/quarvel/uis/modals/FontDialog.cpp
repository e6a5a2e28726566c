#include "quarvel/uis/modals/FontDialog.h"

#include "cursor/ModelValues.h"
#include "quarvel/Application.h"
#include "quarvel/uis/modals/Modal.h"

#include <imgui.h>

namespace quarvel::app {

FontModal FontModal::open(docx::RPr const& run_properties, std::vector<std::string> font_names, document::DocumentHandle document)
{
    return FontModal {
        .run_properties = cursor::values::clone(run_properties),
        .initial_run_properties = cursor::values::clone(run_properties),
        .font_names = std::move(font_names),
        .document = std::move(document),
    };
}

void font_body(FontModal&, platform::InterfaceFonts const&)
{
    // The tabs' widgets come with the font dialog's own work.
}

void Modal::submit_font(Font& dialog, Application& application)
{
    auto focused = application.document_manager.focused();
    if (!focused || cursor::values::same_properties(dialog.run_properties, dialog.initial_run_properties))
        return;
    application.editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::run(cursor::values::clone(dialog.run_properties)) }));
}

}
